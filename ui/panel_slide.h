#pragma once

// The slide shared by the hub's purchase panels: the panel rises from below the screen with an overshoot
// and sinks back, its anchored position eased between a hidden place one panel height down and its
// laid-out place at (0, 0).

#include "platform/math.h"
#include "platform/ui.h"

namespace panel_slide {

// At the panel's first start: where it hides, (x0, y0 - h, 0), and the panel put at (0, -h).
bg::Vec3 Hidden(bg::UiRect& panel);
// One step of the slide in (AnimTime up, EaseOutBack) or out (down, EaseOutSine), by AnimSpeed per
// frame step; true once AnimTime has reached its end.
bool In(bg::UiRect* panel, const bg::Vec3& hidden, float& animTime, float animSpeed);
bool Out(bg::UiRect* panel, const bg::Vec3& hidden, float& animTime, float animSpeed);

}  // namespace panel_slide
