#pragma once

// Game controllers through SDL's game controller API. They may be plugged in and out while the game runs
// (one log line each); the one connected last drives the game. Its buttons and its left stick reach Input
// as pad events, so they are recorded and replayed like any other input. A controller that goes away lets
// go of everything it held.

#include <string>
#include <vector>

union SDL_Event;
struct _SDL_GameController;

namespace bg {

class Input;

class Gamepads {
public:
    Gamepads();  // starts SDL's game controller subsystem; Available() says whether it could
    ~Gamepads();
    Gamepads(const Gamepads&) = delete;
    Gamepads& operator=(const Gamepads&) = delete;

    bool Available() const { return available_; }
    // Takes one SDL event; true when it was a controller's.
    bool Handle(const SDL_Event& e, Input& input);
    int Connected() const { return static_cast<int>(pads_.size()); }

private:
    void LetGo(Input& input);

    struct Pad {
        _SDL_GameController* controller = nullptr;
        int id = -1;  // SDL's joystick instance id
        std::string name;
    };
    std::vector<Pad> pads_;
    std::vector<std::string> held_;
    float stickX_ = 0, stickY_ = 0;
    bool available_ = false;
};

// A rumble on the controller that drives the game; false when there is none (or it cannot rumble).
bool RumbleGamepad(float strength, float seconds);

}  // namespace bg
