#pragma once

#include "core/variable.h"
#include "platform/ui.h"

// The floating joystick: a touch low on the screen drops the stick under the finger; a drag past the dead
// zone steers, a short tap is a one-frame button press. Publishes into Variable. Keys (WASD, arrows,
// Space, Enter) and a pad (left stick, d-pad, A) publish the same outputs; while they are in use the
// on-screen stick hides, and it pops back on the next press of a finger or the mouse.
class ScrVirtualInput : public bg::Component {
public:
    static constexpr const char* kTypeName = "ScrVirtualInput";

    bg::TransformRef ViewManagerTransform;
    bg::ObjectRef Analog;
    bg::Ref<bg::UiRect> BackgroundTransform;
    bg::Ref<bg::UiRect> ForegroundTransform;
    float KnobMaxDistance = 64;
    float DeadzoneMinDistance = 32;
    float ButtonTimer = 0.25f;
    float Timer = 0;
    float AnimationSpeed = 0.25f;
    bg::Vec3 AnalogPosition{0, 0, 0};
    bg::Vec3 AnalogDirection{0, 0, 0};
    float AnalogAngle = 0;
    float InputHeight = 0;
    bool Reveal = false;
    float Scale = 1;
    // Left-stick deflection below this counts as centred (worn sticks rest a little off zero).
    float PadDeadZone = 0.25f;
    int TapFrames = 0;
    // Steering or tapping keys (or the pad) were used after the last press of the pointer.
    bool KeysInUse = false;

    void OnStart() override;
    void OnActivate() override;
    void OnFrame() override;

    static void Describe(bg::FieldList<ScrVirtualInput>& f);

    // The screen-space direction (x right, y up) the keys and the pad ask for, unit length or zero.
    static bg::Vec2 KeysDirection(const bg::Input& input, float padDeadZone);

private:
    bool KeysFrame(bg::UiRect& analog);
    void Steer(const bg::Vec3& screenDirection);
    void ResetInput();
    bg::Vec3 RestPosition() const;
    static bg::Vec3 Pointer();
    static void SetRect(bg::UiRect& rect, const bg::Vec3& p);
    static bg::Vec3 RectPosition(const bg::UiRect& rect);
};
