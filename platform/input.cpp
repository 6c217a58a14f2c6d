#include "platform/input.h"

#include <charconv>
#include <cmath>
#include <sstream>

namespace bg {

constexpr float kMaxPointerPixels = 1e6f;

std::optional<std::vector<InputEvent>> ParseInputTimeline(const std::string& text, std::string* error) {
    std::vector<InputEvent> events;
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    int64_t lastFrame = 0;
    auto fail = [&](const std::string& what) {
        *error = "line " + std::to_string(lineNo) + ": " + what;
        return std::nullopt;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string t; words >> t;) w.push_back(t);
        if (w.empty()) continue;
        InputEvent e;
        {
            const auto [p, ec] = std::from_chars(w[0].data(), w[0].data() + w[0].size(), e.frame);
            if (ec != std::errc() || p != w[0].data() + w[0].size() || e.frame < 0)
                return fail("expected a frame number, got \"" + w[0] + "\"");
        }
        if (e.frame < lastFrame) return fail("frames must not go backwards");
        lastFrame = e.frame;
        if (w.size() < 2) return fail("missing event kind");
        if (w[1] == "key") {
            if (w.size() != 3) return fail("expected: <frame> key <name>");
            e.kind = InputEvent::Kind::Key;
            e.key = w[2];
        } else {
            if (w[1] == "down")
                e.kind = InputEvent::Kind::Down;
            else if (w[1] == "move")
                e.kind = InputEvent::Kind::Move;
            else if (w[1] == "up")
                e.kind = InputEvent::Kind::Up;
            else
                return fail("unknown event \"" + w[1] + "\" (down, move, up or key)");
            if (w.size() != 4) return fail("expected: <frame> " + w[1] + " <x> <y>");
            for (int i = 0; i < 2; ++i) {
                const std::string& s = w[2 + static_cast<size_t>(i)];
                float v = 0;
                const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
                if (ec != std::errc() || p != s.data() + s.size()) return fail("expected a number, got \"" + s + "\"");
                // Pixels of a window: anything beyond this is a broken timeline, and infinities would reach
                // the physics through the joystick.
                if (!std::isfinite(v) || std::fabs(v) > kMaxPointerPixels)
                    return fail("expected a pixel position within +-1000000, got \"" + s + "\"");
                e.position[i] = v;
            }
        }
        events.push_back(std::move(e));
    }
    return events;
}

void Input::BeginFrame() {
    down_ = released_ = consumed_ = false;
    keys_.clear();
}

void Input::Apply(const InputEvent& e) {
    switch (e.kind) {
        case InputEvent::Kind::Down:
            if (!held_) down_ = true;
            held_ = true;
            position_ = e.position;
            break;
        case InputEvent::Kind::Move:
            position_ = e.position;
            break;
        case InputEvent::Kind::Up:
            if (held_) released_ = true;
            held_ = false;
            position_ = e.position;
            break;
        case InputEvent::Kind::Key:
            keys_.push_back(e.key);
            break;
    }
}

bool Input::KeyPressed(std::string_view name) const {
    for (const auto& k : keys_)
        if (k == name) return true;
    return false;
}

Input& GameInput() {
    static Input input;
    return input;
}

}  // namespace bg
