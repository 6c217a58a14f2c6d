/*
 * Turns SDL controller events into pad events for Input, and passes rumble requests to the
 * controller that is driving. Handle keeps the open controllers in the order they connected and
 * drops button and stick events from any but gActive. held_ and the stick values mirror what Input
 * was last told, so repeats are filtered out and LetGo can undo them when the driving controller
 * changes. gActive is shared with RumbleGamepad, and only Handle and the destructor change it.
 */
#include "platform/gamepad.h"

#include "platform/input.h"
#include "platform/log.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace bg {

namespace {

// The controller that drives the game, for the haptics service.
SDL_GameController* gActive = nullptr;

const char* ButtonName(Uint8 button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A: return "a";
        case SDL_CONTROLLER_BUTTON_B: return "b";
        case SDL_CONTROLLER_BUTTON_X: return "x";
        case SDL_CONTROLLER_BUTTON_Y: return "y";
        case SDL_CONTROLLER_BUTTON_BACK: return "back";
        case SDL_CONTROLLER_BUTTON_START: return "start";
        case SDL_CONTROLLER_BUTTON_DPAD_UP: return "dpup";
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return "dpdown";
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return "dpleft";
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return "dpright";
        default: return nullptr;
    }
}

// Stick values in thousandths: enough for steering, and a record does not fill with noise.
float Axis(Sint16 value) {
    // Sint16 reaches -32768, which divides to just below -1. The clamp keeps the result within -1
    // to 1, the range ParseInputTimeline accepts for a stick.
    const float v = std::clamp(static_cast<float>(value) / 32767.0f, -1.0f, 1.0f);
    return std::round(v * 1000.0f) / 1000.0f;
}

}  // namespace

Gamepads::Gamepads() {
    available_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (!available_) BG_LOG_INFO("pad", "no game controller support: %s", SDL_GetError());
}

Gamepads::~Gamepads() {
    // Controllers are closed while the subsystem still runs; the quit below balances the
    // constructor's init, so it is skipped when that failed.
    for (Pad& p : pads_) SDL_GameControllerClose(p.controller);
    pads_.clear();
    gActive = nullptr;
    if (available_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// Sends Input a release for each button in held_ and, when the stick is off centre, one stick
// event with the default position, then resets its own copies.
void Gamepads::LetGo(Input& input) {
    for (const std::string& b : held_) {
        InputEvent e;
        e.kind = InputEvent::Kind::PadButton;
        e.key = b;
        e.pressed = false;
        input.Apply(e);
    }
    held_.clear();
    if (stickX_ != 0 || stickY_ != 0) {
        InputEvent e;
        e.kind = InputEvent::Kind::PadStick;
        input.Apply(e);
        stickX_ = stickY_ = 0;
    }
}

bool Gamepads::Handle(const SDL_Event& e, Input& input) {
    switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED: {
            SDL_GameController* c = SDL_GameControllerOpen(e.cdevice.which);
            if (!c) {
                BG_LOG_WARN("pad", "cannot open controller %d: %s", e.cdevice.which, SDL_GetError());
                return true;
            }
            // The added event carries a device index, while the later events carry the instance
            // id, so the id is looked up here and stored for matching.
            const int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
            for (const Pad& p : pads_) {
                if (p.id == id) {  // SDL reports controllers present at start-up once more
                    // Opening a controller twice gives the same handle with a higher reference
                    // count; this close drops only the extra reference.
                    SDL_GameControllerClose(c);
                    return true;
                }
            }
            const char* name = SDL_GameControllerName(c);
            pads_.push_back({c, id, name ? name : "controller"});
            // Must come before new events are accepted: the previous controller's button releases
            // are ignored from now on, so its held buttons would stay down in Input.
            LetGo(input);
            gActive = c;
            BG_LOG_INFO("pad", "%s connected", pads_.back().name.c_str());
            return true;
        }
        case SDL_CONTROLLERDEVICEREMOVED: {
            auto it = std::find_if(pads_.begin(), pads_.end(), [&](const Pad& p) { return p.id == e.cdevice.which; });
            if (it == pads_.end()) return true;
            BG_LOG_INFO("pad", "%s disconnected", it->name.c_str());
            // Read before the close and the erase, after which the iterator is no longer valid.
            const bool wasActive = it->controller == gActive;
            SDL_GameControllerClose(it->controller);
            pads_.erase(it);
            if (wasActive) {
                LetGo(input);
                // The latest of the remaining controllers takes over: with A, B and C connected in
                // that order, removing C hands control to B.
                gActive = pads_.empty() ? nullptr : pads_.back().controller;
            }
            return true;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            if (!gActive || e.cbutton.which != SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(gActive)))
                return true;
            const char* name = ButtonName(e.cbutton.button);
            if (!name) return true;
            const bool down = e.type == SDL_CONTROLLERBUTTONDOWN;
            const auto at = std::find(held_.begin(), held_.end(), name);
            // Drops a press of a button already held and a release of one that is not, such as the
            // late release of a button LetGo has already let go.
            if (down == (at != held_.end())) return true;
            if (down)
                held_.push_back(name);
            else
                held_.erase(at);
            InputEvent ev;
            ev.kind = InputEvent::Kind::PadButton;
            ev.key = name;
            ev.pressed = down;
            input.Apply(ev);
            return true;
        }
        case SDL_CONTROLLERAXISMOTION: {
            if (!gActive || e.caxis.which != SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(gActive)))
                return true;
            // An SDL event carries one axis, so the other keeps its last sent value.
            float x = stickX_, y = stickY_;
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
                x = Axis(e.caxis.value);
            else if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
                y = -Axis(e.caxis.value);  // SDL's y grows downwards; the game's stick points up
            else
                return true;
            // Compared after rounding, so tiny movements send nothing: raw 12345 and 12350 both
            // become 0.377.
            if (x == stickX_ && y == stickY_) return true;
            stickX_ = x;
            stickY_ = y;
            InputEvent ev;
            ev.kind = InputEvent::Kind::PadStick;
            ev.position = {x, y};
            input.Apply(ev);
            return true;
        }
        default:
            return false;
    }
}

bool RumbleGamepad(float strength, float seconds) {
    if (!gActive) return false;
    // Clamped before the cast, since converting an out-of-range float to an integer is undefined.
    // Strength 0.5 gives level 32767 and 0.25 seconds gives 250 ms; longer requests stop at 5000
    // ms.
    const auto level = static_cast<uint16_t>(std::clamp(strength, 0.0f, 1.0f) * 0xffff);
    const auto ms = static_cast<uint32_t>(std::clamp(seconds, 0.0f, 5.0f) * 1000);
    return SDL_GameControllerRumble(gActive, level, level, ms) == 0;
}

}  // namespace bg
