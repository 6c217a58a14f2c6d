#pragma once

#include "core/variable.h"

// What a blast does to the player's senses beyond its own arms: it leaves its fire burning on the cells
// (ScrBlastFlames), shakes the camera and, when the settings allow, gives a short vibration. Sits beside
// ScrExplosion on the explosion and reads the arms it measured; changes nothing of the blast itself.
class ScrBlastJuice : public bg::Component {
public:
    static constexpr const char* kTypeName = "ScrBlastJuice";

    bg::TemplateRef Flames;
    float Shake = 0.6f;            // camera shake strength per blast, 0 to 1
    float RumbleStrength = 0.6f;   // 0 to 1
    float RumbleSeconds = 0.12f;

    void OnStart() override;

    static void Describe(bg::FieldList<ScrBlastJuice>& f);
};
