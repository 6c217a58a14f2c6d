/*
 * Drives the on-screen joystick with simulated events and checks the input state, steering
 * direction and heading it leaves in Variable. Build makes a fresh scene with one joystick and has
 * to run first in a test. Frame then applies events to the global input and advances the scene by
 * a sixtieth of a second, so an effect is read after the frame that carried its event. Pointer,
 * keyboard and pad events all take this route, and the expected pixel distances depend on the
 * width given to Build.
 */
#include "flow/virtual_input.h"

#include "platform/input.h"
#include "platform/math.h"
#include "platform/time.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using IS = Variable::InputState;

// A canvas with the joystick resting at the bottom centre, on a screen of the given width (9:16).
class JoystickTest : public ::testing::Test {
protected:
    void Build(float width) {
        Variable::ResetToStartValues();
        bg::GameTime() = bg::Time{};
        input = bg::Input{};
        input.screenSize = {width, width * 16 / 9};
        // Events are applied to this global input, not to the input member, which just supplies
        // the starting screen size.
        bg::GameInput() = input;
        scene = std::make_unique<bg::Scene>();
        scene->MakeCurrent();
        bg::Object* canvas = scene->CreateObject("Canvas");
        canvas->Add<bg::UiCanvas>();
        bg::Object* analog = scene->CreateObject("Analog", canvas);
        // Kept inactive while it is assembled, so that the activation that starts the reveal comes
        // after the base and knob references are filled in.
        analog->SetActive(false);
        auto* rect = analog->Add<bg::UiRect>();
        rect->anchorMin = rect->anchorMax = {0.5f, 0};
        rect->anchoredPosition = {0, 250};
        bg::Object* base = scene->CreateObject("Base", analog);
        bg::Object* knob = scene->CreateObject("Knob", analog);
        joystick = analog->Add<ScrVirtualInput>();
        joystick->Analog = analog;
        joystick->BackgroundTransform = base->Add<bg::UiRect>();
        joystick->ForegroundTransform = knob->Add<bg::UiRect>();
        analog->SetActive(true);
        Frame();
    }
    // One frame with the given pointer events applied first, as the app does.
    void Frame(std::initializer_list<bg::InputEvent> events = {}) {
        bg::Input& in = bg::GameInput();
        in.BeginFrame();
        for (const auto& e : events) in.Apply(e);
        scene->RunFrame(1.0 / 60.0);
    }
    // The fields after the first are kind, position and key; a pointer event has no key, and the
    // trailing pressed flag is left out.
    static bg::InputEvent Down(float x, float y) { return {0, bg::InputEvent::Kind::Down, {x, y}, ""}; }
    static bg::InputEvent Move(float x, float y) { return {0, bg::InputEvent::Kind::Move, {x, y}, ""}; }
    static bg::InputEvent Up(float x, float y) { return {0, bg::InputEvent::Kind::Up, {x, y}, ""}; }

    bg::Input input;
    std::unique_ptr<bg::Scene> scene;
    ScrVirtualInput* joystick = nullptr;
};

TEST_F(JoystickTest, DistancesScaleWithTheScreenWidth) {
    Build(1080);
    EXPECT_FLOAT_EQ(joystick->KnobMaxDistance, 96);
    EXPECT_FLOAT_EQ(joystick->DeadzoneMinDistance, 48);
    EXPECT_FLOAT_EQ(joystick->InputHeight, 1080);
    Frame({Down(500, 1080)});  // exactly at the input height: ignored
    EXPECT_EQ(Variable::InputStateIndex, IS::None);
    Frame({Up(500, 1080)});
    Frame({Down(500, 1079)});
    EXPECT_EQ(Variable::InputStateIndex, IS::Initialise);
}

TEST_F(JoystickTest, ATapIsAButtonForOneFrame) {
    Build(720);
    Frame({Down(300, 300)});
    Frame({Up(300, 300)});
    EXPECT_EQ(Variable::InputStateIndex, IS::Button);
    Frame();
    EXPECT_EQ(Variable::InputStateIndex, IS::None);
}

TEST_F(JoystickTest, TheDeadZoneIsExclusiveAndDragsNeverBecomeButtons) {
    // At 720 wide the distances are two thirds of those at 1080: the dead zone is 48 * 720 / 1080
    // = 32 and the knob's reach 96 * 720 / 1080 = 64.
    Build(720);
    Frame({Down(300, 300)});
    Frame({Move(332, 300)});  // exactly 32: still inside
    EXPECT_EQ(Variable::InputStateIndex, IS::Initialise);
    Frame({Move(332.5f, 300)});
    EXPECT_EQ(Variable::InputStateIndex, IS::Analog);
    Frame({Up(332.5f, 300)});
    EXPECT_EQ(Variable::InputStateIndex, IS::None);
    Frame();
    EXPECT_EQ(Variable::InputStateIndex, IS::None);
}

TEST_F(JoystickTest, DragDirectionsBecomeHeadingsAndTheKnobIsHeldAtItsReach) {
    Build(720);
    struct Case {
        float dx, dy, heading;
    };
    // Headings run clockwise from up, in degrees, and left is -90 rather than 270.
    const Case cases[] = {{0, 100, 0}, {100, 0, 90}, {0, -100, 180}, {-100, 0, -90}};
    for (const Case& c : cases) {
        Frame({Down(360, 400)});
        Frame({Move(360 + c.dx, 400 + c.dy)});
        // Doubling the drag to 200 pixels must change neither result: the direction keeps length 1
        // and the knob stays 64 from the point of the press.
        Frame({Move(360 + c.dx * 2, 400 + c.dy * 2)});
        EXPECT_EQ(Variable::InputStateIndex, IS::Analog);
        EXPECT_NEAR(Variable::AnalogAngle, c.heading, 1e-3) << c.dx << "," << c.dy;
        EXPECT_NEAR(Variable::AnalogDirection.x, c.dx / 100, 1e-5);
        EXPECT_NEAR(Variable::AnalogDirection.y, c.dy / 100, 1e-5);
        const bg::Vec2 knob = joystick->ForegroundTransform->Position();
        EXPECT_NEAR(glm::distance(knob, bg::Vec2(360, 400)), 64, 1e-3);
        Frame({Up(360, 400)});
        Frame();
    }
}

TEST_F(JoystickTest, EveryActivationRestartsTheReveal) {
    Build(720);
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_FALSE(joystick->Reveal);
    EXPECT_EQ(joystick->GetObject().Get<bg::UiRect>()->scale, bg::Vec3(1));
    joystick->GetObject().SetActive(false);
    joystick->GetObject().SetActive(true);
    // Both values are read with no frame in between, so the activation itself has to reset them.
    EXPECT_TRUE(joystick->Reveal);
    EXPECT_FLOAT_EQ(joystick->Scale, 0);
    Frame();
    EXPECT_NEAR(joystick->Scale, 0.3125f, 1e-6);
}

// Keys and the pad drive the same outputs as a drag; a pair of keys is a normalised diagonal.
TEST_F(JoystickTest, KeysAndPadSteerLikeADrag) {
    using K = bg::InputEvent::Kind;
    struct Case {
        std::vector<bg::InputEvent> press;
        float x, y;  // expected Variable::AnalogDirection; (0, 0): not steering
    };
    const float d = std::sqrt(0.5f);
    // W and D together give (1, 1) scaled to length 1, about 0.7071 on each axis, while A and D
    // cancel out and count as not steering. The stick at (0.6, -0.8) already has length 1 and
    // passes unchanged; (0.15, 0.15) is just 0.21 long.
    const Case cases[] = {
        {{{0, K::Key, {}, "W"}}, 0, 1},
        {{{0, K::Key, {}, "D"}}, 1, 0},
        {{{0, K::Key, {}, "Down"}}, 0, -1},
        {{{0, K::Key, {}, "Left"}}, -1, 0},
        {{{0, K::Key, {}, "W"}, {0, K::Key, {}, "D"}}, d, d},
        {{{0, K::Key, {}, "Up"}, {0, K::Key, {}, "Left"}}, -d, d},
        {{{0, K::Key, {}, "A"}, {0, K::Key, {}, "D"}}, 0, 0},
        {{{0, K::PadButton, {}, "dpdown", true}}, 0, -1},
        {{{0, K::PadButton, {}, "dpright", true}, {0, K::PadButton, {}, "dpup", true}}, d, d},
        {{{0, K::PadStick, {0.6f, -0.8f}, ""}}, 0.6f, -0.8f},
        {{{0, K::PadStick, {0.15f, 0.15f}, ""}}, 0, 0},  // inside the dead zone
    };
    Build(720);
    for (const Case& c : cases) {
        Frame(std::initializer_list<bg::InputEvent>{});
        bg::Input& in = bg::GameInput();
        // Frame takes an initializer list, which cannot be made from the vector in a case, so its
        // steps are repeated here.
        in.BeginFrame();
        for (const auto& e : c.press) in.Apply(e);
        scene->RunFrame(1.0 / 60.0);
        const bool steering = c.x != 0 || c.y != 0;
        EXPECT_EQ(Variable::InputStateIndex, steering ? IS::Analog : IS::None) << c.x << "," << c.y;
        if (steering) {
            EXPECT_NEAR(Variable::AnalogDirection.x, c.x, 1e-5) << c.x << "," << c.y;
            EXPECT_NEAR(Variable::AnalogDirection.y, c.y, 1e-5) << c.x << "," << c.y;
            EXPECT_NEAR(Variable::AnalogAngle, bg::HeadingDegrees(c.x, c.y), 1e-3);
        }
        // Let go of everything.
        in.BeginFrame();
        for (const auto& e : c.press) {
            bg::InputEvent up = e;
            // Each kind is released in its own way: a key by a KeyUp event, a pad button by the
            // same kind with pressed false, and the stick by returning to the centre. Without
            // this, one case's input would carry over into the next.
            up.kind = e.kind == K::Key ? K::KeyUp : e.kind;
            up.pressed = false;
            if (e.kind == K::PadStick) up.position = {0, 0};
            in.Apply(up);
        }
        scene->RunFrame(1.0 / 60.0);
        EXPECT_EQ(Variable::InputStateIndex, IS::None);
    }
}

// Space, Enter and the pad's A tap; the on-screen stick hides while keys are used and pops back in on
// the next press of the pointer.
TEST_F(JoystickTest, TapKeysPressTheButtonAndTheStickStandsAside) {
    using K = bg::InputEvent::Kind;
    Build(720);
    // Lets the first reveal finish, so that a scale of 0 below comes from the key press and not
    // from the reveal's own start at 0.
    for (int i = 0; i < 30; ++i) Frame();
    bg::UiRect& analog = *joystick->GetObject().Get<bg::UiRect>();
    for (const bg::InputEvent& tap : {bg::InputEvent{0, K::Key, {}, "Space"}, bg::InputEvent{0, K::Key, {}, "Return"},
                                      bg::InputEvent{0, K::PadButton, {}, "a", true}}) {
        Frame({tap});
        // A pointer tap gives Button for one frame; these give it for two and then drop to None,
        // although no release is sent.
        EXPECT_EQ(Variable::InputStateIndex, IS::Button) << tap.key;
        EXPECT_EQ(analog.scale, bg::Vec3(0));
        Frame();
        EXPECT_EQ(Variable::InputStateIndex, IS::Button) << tap.key;  // a walking player needs the second
        Frame();
        EXPECT_EQ(Variable::InputStateIndex, IS::None) << tap.key;
    }
    Frame({Down(300, 300)});
    EXPECT_EQ(Variable::InputStateIndex, IS::Initialise);
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_EQ(analog.scale, bg::Vec3(1));
}

}  // namespace
