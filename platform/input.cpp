/*
 * Converts input timelines to and from text and keeps the input state the game queries.
 * ParseInputTimeline and FormatInputEvent are two directions of one line format. Input::Apply
 * folds events into state that lasts, such as held keys and the stick, and into marks for a single
 * frame, which BeginFrame clears before the next frame's events. PointerEvents sits in front of
 * Apply and holds events back when a press and a release would otherwise fall into the same frame.
 */
#include "platform/input.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace bg {

namespace {

constexpr float kMaxPointerPixels = 1e6f;

// strtod rather than floating-point from_chars, which some standard libraries still lack; the program
// never changes the C locale, so the decimal point is always '.'. Infinities and NaN parse here and are
// refused by the callers' ranges.
bool ParseNumber(const std::string& s, float* out) {
    // Without this check an empty string would pass as 0, because strtod would stop at its start,
    // which is also its end.
    if (s.empty()) return false;
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    // strtod stops at the first character it cannot use, so "12px" ends early and is refused.
    if (end != s.c_str() + s.size()) return false;
    *out = static_cast<float>(v);
    return true;
}

bool IsPadButton(const std::string& name) {
    for (const char* b : kPadButtons)
        if (name == b) return true;
    return false;
}

bool Contains(const std::vector<std::string>& list, std::string_view name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

// Removes every copy, which matters for keys_, where one key can appear several times in a frame.
void Remove(std::vector<std::string>& list, const std::string& name) {
    list.erase(std::remove(list.begin(), list.end(), name), list.end());
}

}  // namespace

// Stops at the first bad line, returning nullopt with the line number in *error. Text with no
// events gives an empty list, which is a success.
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
        // Cuts at the first '#' wherever it stands, so a key name cannot contain one.
        if (auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string t; words >> t;) w.push_back(t);
        if (w.empty()) continue;
        InputEvent e;
        {
            // The whole word has to be digits: "12x" leaves p short of the end, and a number too
            // large for the field sets ec.
            const auto [p, ec] = std::from_chars(w[0].data(), w[0].data() + w[0].size(), e.frame);
            if (ec != std::errc() || p != w[0].data() + w[0].size() || e.frame < 0)
                return fail("expected a frame number, got \"" + w[0] + "\"");
        }
        // Equal frames are allowed and keep their written order: 10, 10, 12 passes, while 10, 9
        // fails.
        if (e.frame < lastFrame) return fail("frames must not go backwards");
        lastFrame = e.frame;
        if (w.size() < 2) return fail("missing event kind");
        const std::string& kind = w[1];
        if (kind == "key" || kind == "keyup") {
            if (w.size() != 3) return fail("expected: <frame> " + kind + " <name>");
            e.kind = kind == "key" ? InputEvent::Kind::Key : InputEvent::Kind::KeyUp;
            e.key = w[2];
        } else if (kind == "pad") {
            if (w.size() != 4 || (w[3] != "down" && w[3] != "up")) return fail("expected: <frame> pad <button> down|up");
            if (!IsPadButton(w[2]))
                return fail("unknown pad button \"" + w[2] + "\" (a, b, x, y, back, start, dpup, dpdown, dpleft, dpright)");
            e.kind = InputEvent::Kind::PadButton;
            e.key = w[2];
            e.pressed = w[3] == "down";
        } else if (kind == "stick") {
            if (w.size() != 4) return fail("expected: <frame> stick <x> <y>");
            e.kind = InputEvent::Kind::PadStick;
            for (size_t i = 2; i < 4; ++i) {
                float& v = e.position[static_cast<int>(i - 2)];
                // Written as a negated range so that NaN, for which both comparisons are false, is
                // refused too.
                if (!ParseNumber(w[i], &v) || !(v >= -1 && v <= 1))
                    return fail("expected a stick value from -1 to 1, got \"" + w[i] + "\"");
            }
        } else {
            if (kind == "down")
                e.kind = InputEvent::Kind::Down;
            else if (kind == "move")
                e.kind = InputEvent::Kind::Move;
            else if (kind == "up")
                e.kind = InputEvent::Kind::Up;
            else
                return fail("unknown event \"" + kind + "\" (down, move, up, key, keyup, pad or stick)");
            if (w.size() != 4) return fail("expected: <frame> " + kind + " <x> <y>");
            for (size_t i = 2; i < 4; ++i) {
                float& v = e.position[static_cast<int>(i - 2)];
                if (!ParseNumber(w[i], &v)) return fail("expected a number, got \"" + w[i] + "\"");
                // Pixels of a window: anything beyond this is a broken timeline, and infinities would reach
                // the physics through the joystick.
                if (!std::isfinite(v) || std::fabs(v) > kMaxPointerPixels)
                    return fail("expected a pixel position within +-1000000, got \"" + w[i] + "\"");
            }
        }
        events.push_back(std::move(e));
    }
    return events;
}

std::string FormatInputEvent(const InputEvent& e) {
    // %.9g keeps every float exact, so a replay applies the very positions that were recorded.
    char numbers[64];
    // A stick value of 0.377 is written as 0.377000004. Two numbers of this form, with sign and
    // exponent, fit well within the buffer.
    std::snprintf(numbers, sizeof numbers, "%.9g %.9g", static_cast<double>(e.position.x),
                  static_cast<double>(e.position.y));
    std::string line = std::to_string(e.frame) + " ";
    switch (e.kind) {
        case InputEvent::Kind::Down:
            return line + "down " + numbers;
        case InputEvent::Kind::Move:
            return line + "move " + numbers;
        case InputEvent::Kind::Up:
            return line + "up " + numbers;
        case InputEvent::Kind::Key:
            return line + "key " + e.key;
        case InputEvent::Kind::KeyUp:
            return line + "keyup " + e.key;
        case InputEvent::Kind::PadButton:
            return line + "pad " + e.key + (e.pressed ? " down" : " up");
        case InputEvent::Kind::PadStick:
            return line + "stick " + numbers;
    }
    return line;
}

// Clears only what belongs to one frame. The pointer's held state and position, the held keys and
// buttons, and the stick carry over.
void Input::BeginFrame() {
    down_ = released_ = consumed_ = false;
    keys_.clear();
    padPressed_.clear();
}

void Input::Apply(const InputEvent& e) {
    // Runs before the state changes and for each event, including those that then change nothing,
    // such as a press of a pad button already held.
    if (onApply) onApply(e);
    switch (e.kind) {
        case InputEvent::Kind::Down:
            // Only a change from up to down counts as a press; a second Down while held just moves
            // the position.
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
            // A repeated Key event marks the key as pressed again in a later frame even while it
            // is held, unlike a pad button, which has to be released first.
            keys_.push_back(e.key);
            if (!Contains(keysHeld_, e.key)) keysHeld_.push_back(e.key);
            break;
        case InputEvent::Kind::KeyUp:
            Remove(keysHeld_, e.key);
            break;
        case InputEvent::Kind::PadButton:
            if (e.pressed) {
                if (!Contains(padHeld_, e.key)) {
                    padHeld_.push_back(e.key);
                    padPressed_.push_back(e.key);
                }
            } else {
                // padPressed_ is left alone, so a button pressed and released within one frame is
                // still seen as pressed.
                Remove(padHeld_, e.key);
            }
            break;
        case InputEvent::Kind::PadStick:
            stick_ = e.position;
            break;
    }
}

bool Input::KeyPressed(std::string_view name) const { return Contains(keys_, name); }
void Input::ConsumeKey(std::string_view name) { Remove(keys_, std::string(name)); }
void Input::ConsumePad(std::string_view button) { Remove(padPressed_, std::string(button)); }
bool Input::KeyHeld(std::string_view name) const { return Contains(keysHeld_, name); }
bool Input::PadPressed(std::string_view button) const { return Contains(padPressed_, button); }
bool Input::PadHeld(std::string_view button) const { return Contains(padHeld_, button); }

void PointerEvents::Feed(Input& input, const InputEvent& e) {
    // An Up after a press in this frame, or a Down after a release, has to wait. Once one event
    // waits, all later ones queue behind it, moves included, so their order is kept. For down, up,
    // move in one frame, only the down is applied at once.
    const bool second = (e.kind == InputEvent::Kind::Up && input.PointerDown()) ||
                        (e.kind == InputEvent::Kind::Down && input.PointerReleased());
    if (second || !waiting_.empty()) {
        waiting_.push_back(e);
        return;
    }
    input.Apply(e);
}

// Meant to run after BeginFrame, since marks still set would send the same events back to the
// queue. The swap empties waiting_ first; otherwise Feed would queue everything again and grow the
// list being walked. A waiting up, down, up takes three frames: the first up is applied, then the
// down, then the last up.
void PointerEvents::Flush(Input& input) {
    std::vector<InputEvent> kept;
    kept.swap(waiting_);
    for (const InputEvent& e : kept) Feed(input, e);
}

Input& GameInput() {
    // Built on the first call, so it is ready even for code that runs during static
    // initialisation.
    static Input input;
    return input;
}

}  // namespace bg
