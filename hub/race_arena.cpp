/*
 * Plays one animation state at start if an Animator is found.
 */
#include "hub/race_arena.h"

#include "core/vocabulary.h"
#include "platform/animation.h"

void ScrRaceArena::OnStart() {
    if (auto* animator = Get<bg::Animator>()) animator->Play(AnimState::RaceLap);
}
