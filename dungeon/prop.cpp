/*
 * Throbs the model's scale between 0.9 and 1.1 when Index is 0, about 2.4 times per second of
 * elapsed time.
 */
#include "dungeon/prop.h"

#include "platform/time.h"

#include <cmath>

void ScrProp::Describe(bg::FieldList<ScrProp>& f) {
    f.Add("Index", &ScrProp::Index);
    f.Add("Model", &ScrProp::Model);
}

void ScrProp::OnFrame() {
    if (Index != 0 || !Model) return;
    const float s = 0.1f * std::sin(15 * static_cast<float>(bg::GameTime().elapsed));
    Model->localScale = bg::Vec3(1 + s);
}
