#include "hub/tree_misc.h"

bg::Vec3 ScrTreeMisc::Sway() {
    return Variable::SineValue.size() > 1 ? bg::Vec3(0, 0, Variable::SineValue[1].z) : bg::Vec3(0);
}

void ScrTreeMisc::OnFrame() {
    Rotation = Sway();
    // The model's world angles are set outright: content that wants a heading puts it on a child.
    if (Model) Model->SetEulerAngles(Rotation);
}
