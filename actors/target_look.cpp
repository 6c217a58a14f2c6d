/*
 * Tints the marker's renderers by blending one stored colour toward that of the current ScrTarget
 * state. OnStart sets the tint outright, OnFrame closes a share of the remaining gap, and both
 * write it out through Apply.
 */
#include "actors/target_look.h"

#include "platform/render.h"
#include "platform/time.h"

#include <cmath>
#include <vector>

void ScrTargetLook::Describe(bg::FieldList<ScrTargetLook>& f) {
    f.Add("FreeColor", &ScrTargetLook::FreeColor);
    f.Add("BlockedColor", &ScrTargetLook::BlockedColor);
    f.Add("BombColor", &ScrTargetLook::BombColor);
    f.Add("BlendTime", &ScrTargetLook::BlendTime);
    f.Needs<ScrTarget>();
}

bg::Color ScrTargetLook::ColorOf(ScrTarget::State state) const {
    switch (state) {
        case ScrTarget::State::Free:
            return FreeColor;
        case ScrTarget::State::Blocked:
            return BlockedColor;
        case ScrTarget::State::Bomb:
            return BombColor;
    }
    return FreeColor;
}

void ScrTargetLook::OnStart() {
    const ScrTarget* target = Get<ScrTarget>();
    // Starting on the state's own colour avoids a fade from the white default.
    tint_ = bg::Vec3(ColorOf(target ? target->StateIndex : ScrTarget::State::Free));
    Apply();
}

void ScrTargetLook::OnFrame() {
    const ScrTarget* target = Get<ScrTarget>();
    if (!target) return;
    const bg::Vec3 goal(ColorOf(target->StateIndex));
    const float dt = bg::GameTime().deltaTime;
    // Frame-rate independent: the same share of the way is covered per second at any frame time.
    const float follow = BlendTime > 0 ? 1 - std::exp(-dt / BlendTime) : 1.0f;
    // With the default BlendTime of 0.06 and a frame of 1/60 s, follow is 1 - exp(-0.278), so
    // about 24% of the remaining gap closes.
    tint_ += (goal - tint_) * follow;
    Apply();
}

void ScrTargetLook::Apply() {
    std::vector<bg::MeshRenderer*> renderers;
    GetObject().GetAllInChildren(renderers, true);
    for (auto* r : renderers)
        r->color = bg::Color(tint_, r->color.a);
}
