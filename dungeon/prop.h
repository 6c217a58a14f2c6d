#pragma once

#include "platform/fields.h"

// Scenery beside the corridors. Variant 0 throbs in size (a flame, a glow); the others stand still, so
// the generator's mirroring of them (scale x of -1) stays.
class ScrProp : public bg::Component {
public:
    static constexpr const char* kTypeName = "ScrProp";

    int Index = 0;
    bg::TransformRef Model;

    void OnFrame() override;

    static void Describe(bg::FieldList<ScrProp>& f);
};
