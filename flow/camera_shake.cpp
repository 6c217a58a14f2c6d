/*
 * Shakes the camera by offsetting it from RestPosition, which OnStart records; Shake adds strength
 * and OnLateFrame wears it down.
 */
#include "flow/camera_shake.h"

#include "platform/time.h"

#include <algorithm>
#include <cmath>

void ScrCameraShake::Describe(bg::FieldList<ScrCameraShake>& f) {
    f.Add("WorldPosition", &ScrCameraShake::WorldPosition);
    f.Add("WorldRotation", &ScrCameraShake::WorldRotation);
    f.Add("Amount", &ScrCameraShake::Amount).Min(0.0f);
    f.Add("Duration", &ScrCameraShake::Duration).Above(0.0f);
    f.Add("Frequency", &ScrCameraShake::Frequency).Min(0.0f);
    f.Add("Strength", &ScrCameraShake::Strength).Range(0.0f, 1.0f);
    f.Add("RestPosition", &ScrCameraShake::RestPosition);
}

void ScrCameraShake::OnStart() {
    bg::Transform& t = GetTransform();
    if (Variable::GameTypeIndex == Variable::GameType::World) {
        t.localPosition = WorldPosition;
        t.localEulerAngles = WorldRotation;
    }
    // Read after the World placement above, so the shake swings around that place.
    RestPosition = t.localPosition;
}

// Shakes add up but stop at 1, so two of 0.7 make 1.
void ScrCameraShake::Shake(float strength) { Strength = std::clamp(Strength + strength, 0.0f, 1.0f); }

void ScrCameraShake::OnLateFrame() {
    bg::Transform& t = GetTransform();
    if (Strength <= 0) {
        // localPosition is written on every late frame, so a lasting move has to go through
        // RestPosition.
        t.localPosition = RestPosition;
        return;
    }
    // Full strength takes Duration to fade, half strength half as long.
    Strength = std::max(0.0f, Strength - bg::GameTime().deltaTime / Duration);
    // Squared, so the shake dies away softly; two sines of unrelated rates keep it from reading as a loop.
    const float a = Amount * Strength * Strength;
    const float s = static_cast<float>(bg::GameTime().elapsed) * Frequency * 6.2831853f;
    t.localPosition = RestPosition + bg::Vec3(a * std::sin(s), a * 0.6f * std::sin(1.37f * s + 1.1f), 0);
}
