/*
 * Turns pointer, key and pad input into one shared input state and heading in Variable. Each frame
 * OnFrame first advances the stick's pop-in, then lets KeysFrame claim the frame; only if it
 * declines does the pointer state machine run. A press goes from None to Initialise, then to
 * Analog by dragging or to Button by a quick release, and ResetInput leads back to None once the
 * pointer is up. AnalogPosition is the centre of the current drag, or the resting place when there
 * is none.
 */
#include "flow/virtual_input.h"

#include "platform/input.h"
#include "platform/math.h"
#include "platform/time.h"

#include <algorithm>
#include <cmath>

void ScrVirtualInput::Describe(bg::FieldList<ScrVirtualInput>& f) {
    f.Add("ViewManagerTransform", &ScrVirtualInput::ViewManagerTransform);
    f.Add("Analog", &ScrVirtualInput::Analog).Required().With<bg::UiRect>();
    f.Add("BackgroundTransform", &ScrVirtualInput::BackgroundTransform).Required();
    f.Add("ForegroundTransform", &ScrVirtualInput::ForegroundTransform).Required();
    f.Add("KnobMaxDistance", &ScrVirtualInput::KnobMaxDistance).Above(0.0f);
    f.Add("DeadzoneMinDistance", &ScrVirtualInput::DeadzoneMinDistance).Min(0.0f);
    f.Add("ButtonTimer", &ScrVirtualInput::ButtonTimer).Min(0.0f);
    f.Add("Timer", &ScrVirtualInput::Timer);
    // At 0 the reveal would never grow the stick from scale 0.
    f.Add("AnimationSpeed", &ScrVirtualInput::AnimationSpeed).Above(0.0f);
    f.Add("AnalogPosition", &ScrVirtualInput::AnalogPosition);
    f.Add("AnalogDirection", &ScrVirtualInput::AnalogDirection);
    f.Add("AnalogAngle", &ScrVirtualInput::AnalogAngle);
    f.Add("InputHeight", &ScrVirtualInput::InputHeight);
    f.Add("Reveal", &ScrVirtualInput::Reveal);
    f.Add("Scale", &ScrVirtualInput::Scale);
    f.Add("PadDeadZone", &ScrVirtualInput::PadDeadZone);
    f.Add("TapFrames", &ScrVirtualInput::TapFrames);
    f.Add("KeysInUse", &ScrVirtualInput::KeysInUse);
}

bg::Vec2 ScrVirtualInput::KeysDirection(const bg::Input& input, float padDeadZone) {
    struct Binding {
        const char* key;
        const char* alt;
        const char* pad;
        bg::Vec2 direction;
    };
    static const Binding bindings[] = {{"W", "Up", "dpup", {0, 1}},
                                       {"S", "Down", "dpdown", {0, -1}},
                                       {"A", "Left", "dpleft", {-1, 0}},
                                       {"D", "Right", "dpright", {1, 0}}};
    bg::Vec2 d(0);
    for (const Binding& b : bindings)
        if (input.KeyHeld(b.key) || input.KeyHeld(b.alt) || input.PadHeld(b.pad)) d += b.direction;
    // Opposite keys cancel out, so holding both A and D also lets the stick decide.
    if (d == bg::Vec2(0)) {
        const bg::Vec2 stick = input.PadStick();
        if (glm::length(stick) > padDeadZone) d = stick;
    }
    // Diagonals are no faster than straight lines: W and D give (0.71, 0.71). How far the stick is
    // pushed is lost as well.
    return bg::SafeNormalize(d);
}

void ScrVirtualInput::Steer(const bg::Vec3& direction) {
    AnalogDirection = direction;
    const float rigTerm = ViewManagerTransform ? ViewManagerTransform->WorldRotation().y : 0.0f;
    // Turns an angle counted anticlockwise from screen right into a heading counted clockwise from
    // screen up, then adds the rig's turn. With a rig term of 0, right (1, 0) gives 90 degrees and
    // publishes (1, 0), while up gives 0 and publishes (0, 1).
    const float angle = rigTerm + bg::kPi / 2 - std::atan2(direction.y, direction.x);
    AnalogAngle = angle;
    Variable::AnalogDirection = {std::sin(angle), std::cos(angle)};
    Variable::AnalogAngle = angle * bg::kRadToDeg;
}

// Keys and the pad take over from the pointer until the next press; true while they do. A tap key holds
// Button for two frames: a player still walking leaves Move on the first and lays the bomb on the second.
bool ScrVirtualInput::KeysFrame(bg::UiRect& analog) {
    const bg::Input& input = bg::GameInput();
    const bool tap = input.KeyPressed("Space") || input.KeyPressed("Return") || input.PadPressed("a");
    const bg::Vec2 d = KeysDirection(input, PadDeadZone);
    // A pointer press wins over keys used in the same frame.
    if (input.PointerDown())
        KeysInUse = false;
    else if (tap || d != bg::Vec2(0))
        KeysInUse = true;
    if (!KeysInUse) {
        // Scale 0 with no reveal running means the keys hid the stick, so its pop-in starts again.
        // OnFrame has already passed the animation step, so growth begins on the next frame.
        if (analog.scale == bg::Vec3(0) && !Reveal) {
            Reveal = true;
            Scale = 0;
        }
        return false;
    }
    Reveal = false;
    Scale = 0;
    analog.scale = bg::Vec3(0);
    if (tap) TapFrames = 2;
    // A tap outranks a held direction for its two frames, this one and the next.
    if (TapFrames > 0) {
        --TapFrames;
        Variable::InputStateIndex = Variable::InputState::Button;
    } else if (d != bg::Vec2(0)) {
        Variable::InputStateIndex = Variable::InputState::Analog;
        Steer({d.x, d.y, 0});
    } else {
        Variable::InputStateIndex = Variable::InputState::None;
    }
    AnalogPosition = RestPosition();
    return true;
}

bg::Vec3 ScrVirtualInput::Pointer() {
    const bg::Vec2 p = bg::GameInput().PointerPosition();
    return {p.x, p.y, 0};
}

bg::Vec3 ScrVirtualInput::RectPosition(const bg::UiRect& rect) {
    const bg::Vec2 p = rect.Position();
    return {p.x, p.y, 0};
}

void ScrVirtualInput::SetRect(bg::UiRect& rect, const bg::Vec3& p) { rect.SetPosition({p.x, p.y}); }

bg::Vec3 ScrVirtualInput::RestPosition() const { return RectPosition(*Analog->Get<bg::UiRect>()); }

void ScrVirtualInput::ResetInput() {
    // The states call this every frame; it does nothing until the pointer is up.
    if (bg::GameInput().PointerHeld()) return;
    Variable::InputStateIndex = Variable::InputState::None;
    AnalogPosition = RestPosition();
}

void ScrVirtualInput::OnStart() {
    // The distances are set for the reference width: on a screen twice as wide, 64 becomes 128 and
    // 32 becomes 64.
    const float factor = bg::GameInput().screenSize.x / Variable::ScreenResolution.x;
    KnobMaxDistance *= factor;
    DeadzoneMinDistance *= factor;
    // Presses count up to a height equal to the screen's width: on 1080 by 1920 those with y below
    // 1080, on a landscape screen all heights.
    InputHeight = bg::GameInput().screenSize.x;
    AnalogPosition = RestPosition();
}

void ScrVirtualInput::OnActivate() {
    Reveal = true;
    // Comes before the placing below, which uses the AnalogPosition it may set.
    ResetInput();
    SetRect(*BackgroundTransform, AnalogPosition);
    SetRect(*ForegroundTransform, AnalogPosition);
    Scale = 0;
    Analog->Get<bg::UiRect>()->scale = bg::Vec3(0);
}

void ScrVirtualInput::OnFrame() {
    bg::UiRect& analog = *Analog->Get<bg::UiRect>();
    if (Reveal && Scale < 1) {
        // Aims past 1 so that 1 is reached in finite time: at speed 0.25 the scale goes 0.31,
        // 0.55, 0.72 and passes 1 on the sixth frame, where it is pinned to 1.
        Scale += (1.25f - Scale) * std::clamp(AnimationSpeed, 0.0f, 1.0f);
        analog.scale = bg::Vec3(Scale);
        if (Scale >= 1) {
            analog.scale = bg::Vec3(1);
            Reveal = false;
        }
    }

    if (KeysFrame(analog)) return;
    const bg::Input& input = bg::GameInput();
    const bg::Vec3 p = Pointer();
    switch (Variable::InputStateIndex) {
        case Variable::InputState::None: {
            // With no press, both parts glide back to rest, covering this fraction of the
            // remaining way each frame.
            const float t = std::clamp(AnimationSpeed, 0.0f, 1.0f);
            for (bg::UiRect* rect : {BackgroundTransform.Get(), ForegroundTransform.Get()}) {
                const bg::Vec3 at = RectPosition(*rect);
                SetRect(*rect, at + (AnalogPosition - at) * t);
            }
            if (input.PointerDown() && !input.PointerConsumed() && p.y < InputHeight) {
                Variable::InputStateIndex = Variable::InputState::Initialise;
                AnalogPosition = p;
                SetRect(*BackgroundTransform, p);
                SetRect(*ForegroundTransform, p);
                Timer = ButtonTimer;
            }
            break;
        }
        case Variable::InputState::Initialise:
            ResetInput();
            if (glm::distance(AnalogPosition, p) > DeadzoneMinDistance)
                Variable::InputStateIndex = Variable::InputState::Analog;
            if (Timer > 0) {
                Timer -= bg::GameTime().deltaTime;
                // Checked last so that a release before Timer runs out ends as Button, whatever
                // the steps above have set.
                if (input.PointerReleased()) Variable::InputStateIndex = Variable::InputState::Button;
            }
            break;
        case Variable::InputState::Analog: {
            bg::Vec3 offset = p - AnalogPosition;
            const float lengthSq = glm::dot(offset, offset);
            // Keeps the knob on a circle around the centre: with a limit of 64, an offset of (96,
            // 128) has length 160 and becomes (38.4, 51.2).
            if (lengthSq > KnobMaxDistance * KnobMaxDistance) offset = offset / std::sqrt(lengthSq) * KnobMaxDistance;
            SetRect(*ForegroundTransform, AnalogPosition + offset);
            // Back inside the dead zone the last heading stays published and the state remains
            // Analog.
            if (glm::distance(AnalogPosition, p) > DeadzoneMinDistance) {
                Steer(bg::SafeNormalize(p - AnalogPosition));
            }
            // Comes after steering, because on release it moves AnalogPosition from the drag's
            // centre to the resting place.
            ResetInput();
            break;
        }
        case Variable::InputState::Button:
            // With the pointer already up, this ends the press on the frame after it was
            // published.
            ResetInput();
            break;
        case Variable::InputState::Null:
            break;
    }
}
