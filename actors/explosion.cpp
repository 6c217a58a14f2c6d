/*
 * Runs one bomb blast from its first flame to its removal. OnStart casts a ray along each arm and
 * stores its length in cells. OnFrame then counts Index through those cells twice, outward with
 * ExplosionBlow and again with ExplosionFade, moving the parts to match. OnTriggerEntry works
 * beside this and passes the hit on to whatever the flames touch. Directions, BlastRange and the
 * part lists share one arm index, 0 to 3, so OnStart must have filled the first two before a frame
 * runs.
 */
#include "actors/explosion.h"

#include "actors/bomb.h"
#include "actors/enemy.h"
#include "actors/player.h"
#include "core/function.h"
#include "core/vocabulary.h"
#include "dungeon/dungeon_door.h"
#include "dungeon/wall.h"
#include "hub/tree_garden.h"
#include "platform/physics.h"
#include "platform/time.h"

#include <algorithm>
#include <cmath>
#include <limits>

void ScrExplosion::Describe(bg::FieldList<ScrExplosion>& f) {
    f.Add("OriginPart", &ScrExplosion::OriginPart).Required();
    // The loops index these lists from 0 to 3 with no bounds check, so each needs exactly one part
    // per arm.
    f.Add("StartPart", &ScrExplosion::StartPart).Count(4).Required();
    f.Add("MiddlePart", &ScrExplosion::MiddlePart).Count(4).Required();
    f.Add("FinishPart", &ScrExplosion::FinishPart).Count(4).Required();
    f.Add("EndPart", &ScrExplosion::EndPart).Count(4).Required();
    f.Add("ObjectsHit", &ScrExplosion::ObjectsHit);
    f.Add("BlastTimer", &ScrExplosion::BlastTimer).Min(0.0f);
    f.Add("Timer", &ScrExplosion::Timer);
    f.Add("Index", &ScrExplosion::Index);
    f.Add("Directions", &ScrExplosion::Directions);
    f.Add("BlastRange", &ScrExplosion::BlastRange);
    f.Add("MinBlastRange", &ScrExplosion::MinBlastRange).Range(0.0f, 64.0f);
    f.Add("MaxBlastRange", &ScrExplosion::MaxBlastRange);
    f.Add("StateIndex", &ScrExplosion::StateIndex);
}

bg::Vec3 ScrExplosion::ArmPoint(size_t arm, float cells) const {
    return GetTransform().Position() + Directions[arm] * cells * Variable::CellSize;
}

// Sets only position and scale, so the part must already lie with its z axis along the arm. The
// length counts the cells between the two ends: from the centre to cell 3 it is 2, for cells 1 and
// 2.
void ScrExplosion::Stretch(bg::Object& middle, const bg::Vec3& a, const bg::Vec3& b, float length) {
    middle.GetTransform().SetPosition((a + b) * 0.5f);
    middle.GetTransform().localScale = bg::Vec3(1, 1, length);
}

void ScrExplosion::OnStart() {
    const float c = Variable::CellSize;
    const float reach = MinBlastRange + static_cast<float>(Variable::BlastRange);
    ObjectsHit.clear();
    Directions = {{0, 0, 1}, {1, 0, 0}, {0, 0, -1}, {-1, 0, 0}};
    BlastRange.assign(4, 0);
    const bg::Vec3 origin = GetTransform().Position() + bg::Vec3(0, 0.5f * c, 0);
    const uint32_t mask = bg::LayerTable::Mask({Layer::Solid, Layer::Soft});
    bg::Physics& physics = bg::Physics::Current();
    for (size_t i = 0; i < 4; ++i) {
        bg::RaycastHit hit;
        if (!physics.Raycast(origin, Directions[i], std::numeric_limits<float>::infinity(), mask, &hit)) {
            BlastRange[i] = reach;
        } else if (hit.object->CompareTag(Tag::Solid)) {
            // A solid wall stops the arm in front of it: a face 1.5 cells away gives 1, and one
            // right beside the bomb, at 0.5, gives 0 and no arm.
            BlastRange[i] = std::clamp(std::floor(hit.distance / c), 0.0f, reach);
        } else if (hit.object->CompareTag(Tag::Soft)) {
            // A soft wall's own cell is included so that the flame reaches it: 1.5 cells gives 2.
            // A hit with neither tag leaves the arm at 0.
            BlastRange[i] = std::clamp(std::ceil(hit.distance / c), 0.0f, reach);
        }
        // The longest arm decides when both phases end; shorter ones wait for it.
        if (BlastRange[i] > MaxBlastRange) MaxBlastRange = BlastRange[i];
    }
}

// First called with Index 2, so cell 1 is drawn wherever the parts already stand. Arms shorter
// than k are skipped and keep their full length while the others grow.
void ScrExplosion::ExplosionBlow() {
    const float k = static_cast<float>(Index);
    for (size_t i = 0; i < 4; ++i) {
        if (BlastRange[i] < k) continue;
        StartPart[i]->GetTransform().SetPosition(ArmPoint(i, k));
        Stretch(*MiddlePart[i], GetTransform().Position(), StartPart[i]->GetTransform().Position(), k - 1);
    }
}

// Moves the inner end outward while StartPart stays at the tip. For a range of 4, step 2 leaves
// one cell of middle, step 3 hides the middle, step 4 swaps both ends for EndPart and step 5 hides
// that.
void ScrExplosion::ExplosionFade() {
    const float k = static_cast<float>(Index);
    for (size_t i = 0; i < 4; ++i) {
        if (BlastRange[i] > k) {
            FinishPart[i]->GetTransform().SetPosition(ArmPoint(i, k));
            if (BlastRange[i] - 1 > k) {
                Stretch(*MiddlePart[i], StartPart[i]->GetTransform().Position(),
                        FinishPart[i]->GetTransform().Position(), BlastRange[i] - k - 1);
            } else {
                MiddlePart[i]->SetActive(false);
            }
        } else if (BlastRange[i] == k) {
            // Reached only on exact equality, which needs whole ranges; MinBlastRange goes into
            // the reach and so must be whole too.
            StartPart[i]->SetActive(false);
            FinishPart[i]->SetActive(false);
            EndPart[i]->SetActive(true);
            EndPart[i]->GetTransform().SetPosition(StartPart[i]->GetTransform().Position());
        } else {
            EndPart[i]->SetActive(false);
        }
    }
}

void ScrExplosion::OnFrame() {
    const float dt = bg::GameTime().deltaTime;
    switch (StateIndex) {
        case State::InitBlow:
            for (size_t i = 0; i < 4; ++i) {
                if (BlastRange[i] > 0) StartPart[i]->SetActive(true);
                if (BlastRange[i] > 1) {
                    MiddlePart[i]->SetActive(true);
                    // Zero length keeps the middle flat until the first ExplosionBlow stretches
                    // it.
                    MiddlePart[i]->GetTransform().localScale = bg::Vec3(1, 1, 0);
                }
            }
            Timer = BlastTimer;
            Index = 1;
            StateIndex = State::Blow;
            break;
        case State::Blow:
            // Time overrun is not carried over, so a frame advances one cell at most. At 60 frames
            // a second the default timer runs 0.025, 0.008, -0.008, and the step comes on every
            // third frame.
            if (Timer > 0) {
                Timer -= dt;
            } else {
                Timer = BlastTimer;
                Index += 1;
                ExplosionBlow();
            }
            // Index has to pass the longest range, not just reach it, so the full blast stands for
            // one more interval. With no arms at all, 0 < 1 ends the phase at once.
            if (MaxBlastRange < static_cast<float>(Index)) StateIndex = State::InitFade;
            break;
        case State::InitFade:
            OriginPart->SetActive(false);
            for (size_t i = 0; i < 4; ++i) {
                // A one-cell arm has nothing to shrink and goes out together with the origin.
                if (BlastRange[i] == 1) StartPart[i]->SetActive(false);
                if (BlastRange[i] > 1) {
                    FinishPart[i]->SetActive(true);
                    if (BlastRange[i] > 2) {
                        Stretch(*MiddlePart[i], StartPart[i]->GetTransform().Position(),
                                FinishPart[i]->GetTransform().Position(), BlastRange[i] - 2);
                    } else {
                        MiddlePart[i]->SetActive(false);
                    }
                }
            }
            Timer = BlastTimer;
            Index = 1;
            StateIndex = State::Fade;
            break;
        case State::Fade:
            if (Timer > 0) {
                Timer -= dt;
            } else {
                Timer = BlastTimer;
                Index += 1;
                ExplosionFade();
            }
            if (MaxBlastRange < static_cast<float>(Index)) {
                // Explosions that ended earlier this frame are still in the scene until its end.
                std::vector<ScrExplosion*> all;
                GetObject().GetScene()->FindComponents(all);
                // When two blasts end in the same frame, the first still sees the second alive,
                // and the second finds the first destroyed and clears Combo. The count thus lasts
                // through a chain of overlapping blasts.
                const bool last = std::none_of(all.begin(), all.end(), [this](const ScrExplosion* e) {
                    return e != this && !e->GetObject().IsDestroyed();
                });
                if (last) Variable::Combo = 0;
                GetObject().GetScene()->Destroy(&GetObject());
            }
            break;
    }
}

void ScrExplosion::OnTriggerEntry(bg::Object& other) {
    for (const auto& seen : ObjectsHit)
        if (seen.Get() == &other) return;
    // Recorded before the tag is looked at, so a door that was not yet open at first touch stays
    // ignored for the rest of this blast. Without the list, a second touch could count one enemy
    // twice in Combo.
    ObjectsHit.emplace_back(&other);
    if (other.CompareTag(Tag::Player)) {
        auto* player = other.Get<ScrPlayer>();
        // The Dead test keeps another blast from starting the death over.
        if (player && !Variable::FireSuit && player->StateIndex != ScrPlayer::State::Dead)
            player->StateIndex = ScrPlayer::State::Hit;
    } else if (other.CompareTag(Tag::Enemy)) {
        auto* enemy = other.Get<ScrEnemy>();
        if (enemy && enemy->StateIndex != ScrEnemy::State::Hurt && enemy->Health > 0) {
            enemy->StateIndex = ScrEnemy::State::Hit;
            Variable::Combo += 1;
        }
    } else if (other.CompareTag(Tag::Soft)) {
        if (auto* wall = other.Get<ScrWall>()) wall->Hit = true;
        Function::SoundPlay(Sound::SndSoftHit);
    } else if (other.CompareTag(Tag::Bomb)) {
        // Sets off the touched bomb without waiting for its fuse, which is how blasts chain.
        if (auto* bomb = other.Get<ScrBomb>()) bomb->StateIndex = ScrBomb::State::BlowUp;
    } else if (other.CompareTag(Tag::DungeonDoor)) {
        if (auto* door = other.Get<ScrDungeonDoor>(); door && door->StateIndex == ScrDungeonDoor::State::Opened)
            door->StateIndex = ScrDungeonDoor::State::Hit;
    } else if (other.CompareTag(Tag::TreeGarden)) {
        if (auto* plot = other.Get<ScrTreeGarden>(); plot && plot->StateIndex == ScrTreeGarden::State::FruitIdle)
            plot->StateIndex = ScrTreeGarden::State::Harvestinitialise;
    }
}
