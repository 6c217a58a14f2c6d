#pragma once

#include "platform/fields.h"

#include <vector>

// Tints the dungeon's drifting dust (the particle emitter on the same object, which the generator keeps
// on the camera rig) in the stage's theme: pollen in the meadow, sand in the desert, snow in the frost,
// embers over the volcano, spores in the swamp, sugar in the candy land. Presentation only; the emitter
// draws from its own generator, so layouts and timelines do not change.
class ScrThemeDust : public bg::Component {
public:
    static constexpr const char* kTypeName = "ScrThemeDust";

    // One per theme, in world order (theme = (world - 1) mod 6).
    std::vector<bg::Color> StartColors;
    std::vector<bg::Color> EndColors;

    void OnStart() override;
    static void Describe(bg::FieldList<ScrThemeDust>& f);
};
