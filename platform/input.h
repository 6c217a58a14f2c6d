#pragma once

// Input as the game reads it: the primary pointer (mouse or first touch) and keys pressed this frame.
// Positions are window pixels with the origin at the bottom-left. The window backend and the
// --input timeline both feed the same Input, so rendered and headless runs take the same path.

#include "platform/math.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace bg {

struct InputEvent {
    enum class Kind { Down, Move, Up, Key };
    int64_t frame = 0;
    Kind kind = Kind::Down;
    Vec2 position{0, 0};
    std::string key;
};

// Parses a timeline: one event a line, '#' starts a comment.
//   <frame> down|move|up <x> <y>
//   <frame> key <name>
// Returns nullopt and sets *error to "<line>: <what>" on the first malformed line.
std::optional<std::vector<InputEvent>> ParseInputTimeline(const std::string& text, std::string* error);

class Input {
public:
    // Called once at the start of every frame, before any event of that frame is applied.
    void BeginFrame();
    void Apply(const InputEvent& e);

    bool PointerDown() const { return down_; }          // went down this frame
    bool PointerHeld() const { return held_; }          // is down now
    bool PointerReleased() const { return released_; }  // went up this frame
    Vec2 PointerPosition() const { return position_; }
    // A press taken by the UI this frame; game input ignores it.
    void ConsumePointer() { consumed_ = true; }
    bool PointerConsumed() const { return consumed_; }

    bool KeyPressed(std::string_view name) const;
    const std::vector<std::string>& KeysPressed() const { return keys_; }

    // The screen, in pixels, as the frontend reports it; requestResolution asks for a full-screen mode.
    Vec2 screenSize{720, 1280};
    float dpi = 160;
    std::function<void(int width, int height)> requestResolution;

private:
    bool down_ = false, held_ = false, released_ = false, consumed_ = false;
    Vec2 position_{0, 0};
    std::vector<std::string> keys_;
};

Input& GameInput();

}  // namespace bg
