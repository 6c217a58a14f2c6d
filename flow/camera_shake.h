#pragma once

#include "core/variable.h"

// Sits on the camera under the rig and owns the camera's place there: its framing for the place being
// played (the hub is framed wider than a stage, so its buildings show on the first frame) and a short
// shake that blasts ask for. The rig itself still follows the player untouched.
class ScrCameraShake : public bg::Component {
public:
    static constexpr const char* kTypeName = "ScrCameraShake";

    // The camera's local place and tilt under the rig in the hub; a stage keeps the scene's own.
    bg::Vec3 WorldPosition{0, 13.2f, -5.6f};
    bg::Vec3 WorldRotation{63, 0, 0};
    float Amount = 0.14f;    // world units at full strength
    float Duration = 0.35f;  // seconds from full strength to rest
    float Frequency = 24;    // wobbles per second
    float Strength = 0;      // 0 at rest, 1 at most; decays over Duration
    bg::Vec3 RestPosition{0, 0, 0};

    void OnStart() override;
    void OnLateFrame() override;

    // Adds to the shake; several blasts at once shake harder, never past full strength.
    void Shake(float strength);

    static void Describe(bg::FieldList<ScrCameraShake>& f);
};
