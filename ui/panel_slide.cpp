/*
 * Slides a panel by moving animTime between 0 and 1 and easing its position from the hidden place
 * to (0, 0); the caller keeps both values between frames.
 */
#include "ui/panel_slide.h"

#include "core/function.h"
#include "core/variable.h"

#include <algorithm>

namespace panel_slide {

namespace {
void Place(bg::UiRect* panel, const bg::Vec3& hidden, float eased) {
    // Not clamped: EaseOutBack shoots slightly past the place and settles.
    if (panel) panel->anchoredPosition = bg::Vec2(hidden) + (bg::Vec2(0, 0) - bg::Vec2(hidden)) * eased;
}
}  // namespace

// The hidden place is worked out before the panel is moved, because it starts from the laid-out
// position: at (0, 0) and 600 high it is (0, -600, 0).
bg::Vec3 Hidden(bg::UiRect& panel) {
    const float h = panel.Size().y;
    const bg::Vec3 hidden(panel.anchoredPosition.x, panel.anchoredPosition.y - h, 0);
    panel.anchoredPosition = bg::Vec2(0, -h);
    return hidden;
}

bool In(bg::UiRect* panel, const bg::Vec3& hidden, float& animTime, float animSpeed) {
    animTime = std::clamp(animTime + animSpeed * Variable::DeltaTime, 0.0f, 1.0f);
    Place(panel, hidden, Tween::EaseOutBack(animTime));
    return animTime >= 1;
}

bool Out(bg::UiRect* panel, const bg::Vec3& hidden, float& animTime, float animSpeed) {
    animTime = std::clamp(animTime - animSpeed * Variable::DeltaTime, 0.0f, 1.0f);
    Place(panel, hidden, Tween::EaseOutSine(animTime));
    return animTime <= 0;
}

}  // namespace panel_slide
