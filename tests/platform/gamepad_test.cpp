#include "platform/gamepad.h"

#include "platform/input.h"

#include <SDL.h>
#include <gtest/gtest.h>

// A controller plugged in, played and pulled out while the game runs, through SDL's virtual joystick: its
// buttons and stick reach Input as pad events, and pulling it out lets go of what it held.

namespace {

class GamepadTest : public ::testing::Test {
protected:
    void SetUp() override {
        pads = std::make_unique<bg::Gamepads>();
        if (!pads->Available()) GTEST_SKIP() << "no game controller subsystem";
    }
    void TearDown() override {
        pads.reset();
        bg::GameInput() = bg::Input{};
    }
    // One frame's events, as the window's event pump hands them over.
    void Pump() {
        input.BeginFrame();
        SDL_PumpEvents();
        SDL_Event e;
        while (SDL_PollEvent(&e)) pads->Handle(e, input);
    }

    std::unique_ptr<bg::Gamepads> pads;
    bg::Input input;
};

TEST_F(GamepadTest, HotPlugButtonsStickAndLettingGo) {
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(index, 0) << SDL_GetError();
    Pump();
    ASSERT_EQ(pads->Connected(), 1);
    SDL_Joystick* stick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
    ASSERT_NE(stick, nullptr);

    struct Case {
        SDL_GameControllerButton button;
        const char* name;
    };
    const Case cases[] = {{SDL_CONTROLLER_BUTTON_A, "a"},          {SDL_CONTROLLER_BUTTON_B, "b"},
                          {SDL_CONTROLLER_BUTTON_START, "start"},  {SDL_CONTROLLER_BUTTON_DPAD_UP, "dpup"},
                          {SDL_CONTROLLER_BUTTON_DPAD_LEFT, "dpleft"}};
    for (const Case& c : cases) {
        SDL_JoystickSetVirtualButton(stick, c.button, 1);
        Pump();
        EXPECT_TRUE(input.PadPressed(c.name)) << c.name;
        EXPECT_TRUE(input.PadHeld(c.name)) << c.name;
        SDL_JoystickSetVirtualButton(stick, c.button, 0);
        Pump();
        EXPECT_FALSE(input.PadHeld(c.name)) << c.name;
    }

    // Right and fully up (SDL's y grows downwards).
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, 32767);
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTY, -32767);
    Pump();
    EXPECT_EQ(input.PadStick(), bg::Vec2(1, 1));

    // Pulled out while A is held and the stick is pushed: everything is let go.
    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 1);
    Pump();
    ASSERT_TRUE(input.PadHeld("a"));
    ASSERT_EQ(SDL_JoystickDetachVirtual(index), 0) << SDL_GetError();
    Pump();
    EXPECT_EQ(pads->Connected(), 0);
    EXPECT_FALSE(input.PadHeld("a"));
    EXPECT_EQ(input.PadStick(), bg::Vec2(0, 0));
    EXPECT_FALSE(bg::RumbleGamepad(0.5f, 0.1f)) << "no controller left to rumble";
}

}  // namespace
