#pragma once

#include "platform/ui.h"

// The leading edge of the screen transition's wipe: a row of bombs, in the cover's colour, riding the
// edge of the filled cover so the wipe reads as a wave of bombs rather than a flat bar. Follows whatever
// the cover shows (fill amount and origin), so the transition's own phases stay as they are.
class ScrWipeEdge : public bg::Component {
public:
    static constexpr const char* kTypeName = "ScrWipeEdge";

    bg::Ref<bg::UiImage> Cover;
    bg::Ref<bg::UiImage> Edge;
    float Overlap = 3;  // reference pixels the strip's base reaches under the cover, so no seam shows

    void OnLateFrame() override;

    static void Describe(bg::FieldList<ScrWipeEdge>& f);
};
