#include "flow/wipe_edge.h"

void ScrWipeEdge::Describe(bg::FieldList<ScrWipeEdge>& f) {
    f.Add("Cover", &ScrWipeEdge::Cover).Required();
    f.Add("Edge", &ScrWipeEdge::Edge).Required();
    f.Add("Overlap", &ScrWipeEdge::Overlap).Min(0.0f);
}

void ScrWipeEdge::OnLateFrame() {
    if (!Cover || !Edge) return;
    bg::UiRect* rect = Edge->GetObject().Get<bg::UiRect>();
    const float v = Cover->fillAmount;
    // Only a vertical wipe has an edge to ride, and only while the screen is partly covered.
    Edge->enabled = rect && Cover->type == bg::ImageType::Filled && Cover->fillMethod == bg::FillMethod::Vertical &&
                    v > 0 && v < 1;
    if (!Edge->enabled) return;
    const bool fromBottom = Cover->fillOrigin == 0;
    const float at = fromBottom ? v : 1 - v;
    rect->anchorMin = {0, at};
    rect->anchorMax = {1, at};
    rect->pivot = {0.5f, 0};
    rect->anchoredPosition = {0, fromBottom ? -Overlap : Overlap};
    // The strip is drawn pointing up from its base; mirrored, it points down into the uncovered part.
    rect->scale = bg::Vec3(1, fromBottom ? 1 : -1, 1);
}
