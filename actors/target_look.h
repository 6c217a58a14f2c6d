#pragma once

#include "actors/target.h"
#include "platform/fields.h"

#include <string>

// The marker's colour: what its cell holds, readable at a glance. ScrTarget shows and hides the marker;
// this tints every renderer of it (keeping each one's own transparency) toward the colour of its state.
class ScrTargetLook : public bg::Component {
public:
    static constexpr const char* kTypeName = "ScrTargetLook";

    bg::Color FreeColor{1, 1, 1, 1};
    bg::Color BlockedColor{1, 0.28f, 0.25f, 1};
    bg::Color BombColor{1, 0.82f, 0.18f, 1};
    // Seconds for the tint to close most of the way to a new state's colour; 0 switches at once.
    float BlendTime = 0.06f;

    void OnStart() override;
    void OnFrame() override;

    // The colour for a state, before blending.
    bg::Color ColorOf(ScrTarget::State state) const;

    static void Describe(bg::FieldList<ScrTargetLook>& f);

private:
    void Apply();

    bg::Vec3 tint_{1, 1, 1};
};
