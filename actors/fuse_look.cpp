/*
 * Rescales its own model each frame from the state and timer of the bomb it watches, and leaves
 * the bomb itself untouched.
 */
#include "actors/fuse_look.h"

#include "actors/bomb.h"
#include "platform/time.h"

#include <algorithm>
#include <cmath>

void ScrFuseLook::Describe(bg::FieldList<ScrFuseLook>& f) {
    f.Add("Bomb", &ScrFuseLook::Bomb).Required();
    f.Add("SlowRate", &ScrFuseLook::SlowRate).Min(0.0f);
    f.Add("FastRate", &ScrFuseLook::FastRate).Min(0.0f);
    f.Add("Amount", &ScrFuseLook::Amount).Range(0.0f, 0.5f);
    f.Add("Phase", &ScrFuseLook::Phase);
}

void ScrFuseLook::OnFrame() {
    const ScrBomb* bomb = Bomb ? Bomb->Get<ScrBomb>() : nullptr;
    if (!bomb) return;
    float burnt = 0;  // 0 when laid, 1 as it blows
    switch (bomb->StateIndex) {
        case ScrBomb::State::CountDown:
            // With 1.5 left of 3 the fuse is half burnt. A zero detonation time counts as fully
            // burnt, which also avoids the division.
            burnt = bomb->DetonationTimer > 0 ? std::clamp(1 - bomb->Timer / bomb->DetonationTimer, 0.0f, 1.0f) : 1;
            break;
        case ScrBomb::State::SetTimer:
        case ScrBomb::State::Detonate:
        case ScrBomb::State::BlowUp: break;
    }
    // Summed frame by frame so that a changing rate never makes the throb jump. Half burnt, the
    // defaults give 1.5 + 7.5 * 0.25 = 3.375 throbs a second.
    Phase += (SlowRate + (FastRate - SlowRate) * burnt * burnt) * bg::GameTime().deltaTime;
    const float squash = Amount * (0.35f + 0.65f * burnt) * std::sin(6.2831853f * Phase);
    GetTransform().localScale = bg::Vec3(1 + squash, 1 - squash, 1 + squash);
}
