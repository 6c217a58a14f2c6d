#pragma once

#include "platform/fields.h"

// Bobs and rocks a water tile's model on sine waves of the elapsed time. Every tile reads the same clock,
// so a pond moves as one. Display only: the tile's tag is what kills.
class ScrWater : public bg::Component {
public:
    static constexpr const char* kTypeName = "ScrWater";

    bg::TransformRef Model;
    // x: rocking about x in degrees, y: bobbing in world units, z: rocking about z in degrees.
    bg::Vec3 WaveAmount{10, 0.05f, 10};
    // Radians per second of elapsed time, for the same three motions.
    bg::Vec3 WaveFrequency{2, 2.5f, 3};
    bg::Vec3 Position{0, 0, 0};
    bg::Vec3 Rotation{0, 0, 0};

    void OnFrame() override;

    static void Describe(bg::FieldList<ScrWater>& f);
};
