#pragma once

// Input as the game reads it: the primary pointer (mouse or first touch), the keyboard and one game
// controller. Positions are window pixels with the origin at the bottom-left. The window backend, the
// --input timeline and the autoplay bot all feed the same Input, so every run takes the same path and a
// record of the applied events replays it.

#include "platform/math.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace bg {

struct InputEvent {
    // Key: a key went down and stays held until its KeyUp. PadButton: `pressed` says down or up.
    // PadStick: the left stick's raw deflection, each axis in [-1, 1], in `position` (x right, y up).
    enum class Kind { Down, Move, Up, Key, KeyUp, PadButton, PadStick };
    int64_t frame = 0;
    Kind kind = Kind::Down;
    Vec2 position{0, 0};
    std::string key;  // key name (spaces written as '_') or pad button name
    bool pressed = false;
};

// Game controller buttons by the names timelines use.
inline constexpr const char* kPadButtons[] = {"a", "b", "x", "y", "back", "start",
                                              "dpup", "dpdown", "dpleft", "dpright"};

// Parses a timeline: one event a line, '#' starts a comment.
//   <frame> down|move|up <x> <y>
//   <frame> key <name>            a key goes down (and stays held until keyup)
//   <frame> keyup <name>
//   <frame> pad <button> down|up  a, b, x, y, back, start, dpup, dpdown, dpleft, dpright
//   <frame> stick <x> <y>         the left stick, each axis in [-1, 1]
// Returns nullopt and sets *error to "line <n>: <what>" on the first malformed line.
std::optional<std::vector<InputEvent>> ParseInputTimeline(const std::string& text, std::string* error);
// One event as a timeline line (with its frame, without a newline); ParseInputTimeline reads it back.
std::string FormatInputEvent(const InputEvent& e);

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

    bool KeyPressed(std::string_view name) const;  // went down this frame
    // A key or pad press taken by the UI this frame; game input no longer sees it pressed.
    void ConsumeKey(std::string_view name);
    void ConsumePad(std::string_view button);
    bool KeyHeld(std::string_view name) const;
    const std::vector<std::string>& KeysPressed() const { return keys_; }

    bool PadPressed(std::string_view button) const;  // went down this frame
    bool PadHeld(std::string_view button) const;
    Vec2 PadStick() const { return stick_; }

    // Sees every event as it is applied (a recording of the run).
    std::function<void(const InputEvent&)> onApply;

    // The screen, in pixels, as the frontend reports it; requestResolution asks for a full-screen mode.
    Vec2 screenSize{720, 1280};
    float dpi = 160;
    std::function<void(int width, int height)> requestResolution;

private:
    bool down_ = false, held_ = false, released_ = false, consumed_ = false;
    Vec2 position_{0, 0};
    std::vector<std::string> keys_, keysHeld_;
    std::vector<std::string> padPressed_, padHeld_;
    Vec2 stick_{0, 0};
};

// A press and its release seen in one frame would leave the game neither a held pointer nor a tap: a quick
// mouse click, or any tap during a slow frame, would be lost. The window backend feeds its pointer events
// through this, which holds back a release that follows its press (and a press that follows its release)
// to the next frame, with every pointer event after it, so each frame sees at most one change and the
// order stays as it came. Timelines apply their events as written.
class PointerEvents {
public:
    // Applies e to input now, or keeps it for the next frame.
    void Feed(Input& input, const InputEvent& e);
    // At the start of a frame, after Input::BeginFrame: applies what was kept, by the same rule.
    void Flush(Input& input);
    bool Waiting() const { return !waiting_.empty(); }

private:
    std::vector<InputEvent> waiting_;
};

Input& GameInput();

}  // namespace bg
