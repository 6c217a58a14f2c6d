#include "hub/monument.h"

void ScrMonument::OnFrame() {
    // The pulse exists once the world controller has started; until then the marker keeps its size.
    if (!Trigger || Variable::SineValue.empty()) return;
    Trigger->localScale = bg::Vec3(1) + 0.05f * Variable::SineValue[0];
}
