/*
 * Keeps a body turning towards the player. OnStart looks up the components and the player, OnFrame
 * works out the heading and moves Rotation.y towards it, and OnPhysicsStep writes the result to
 * the transform.
 */
#include "actors/fat_slime.h"

#include "actors/player.h"
#include "actors/turn.h"
#include "core/function.h"
#include "core/vocabulary.h"

void ScrFatSlime::Describe(bg::FieldList<ScrFatSlime>& f) {
    f.Add("AnimationController", &ScrFatSlime::AnimationController);
    f.Add("RigidBody", &ScrFatSlime::RigidBody);
    f.Add("Player", &ScrFatSlime::Player);
    f.Add("TurnSpeed", &ScrFatSlime::TurnSpeed).Min(0.0f);
    f.Add("Rotation", &ScrFatSlime::Rotation);
    f.Add("Angle", &ScrFatSlime::Angle);
    f.Needs<bg::RigidBody>();
    f.Needs<bg::Animator>();
}

// An empty string means nothing to report. A missing animator or set passes too, since only a set
// that lacks the idle state can be faulted here.
std::string ScrFatSlime::CheckContent() const {
    const auto* animator = Get<bg::Animator>();
    const bg::AnimationSet* set = animator ? animator->Controller.set : nullptr;
    if (set && !set->Find(AnimState::FatSlimeIdle))
        return "animation set \"" + set->name + "\" has no state \"" + std::string(AnimState::FatSlimeIdle) + "\"";
    return {};
}

void ScrFatSlime::OnStart() {
    AnimationController = Get<bg::Animator>();
    if (AnimationController) AnimationController->Play(AnimState::FatSlimeIdle);
    RigidBody = Get<bg::RigidBody>();
    // The slime usually lives in a template, which cannot name the scene's player: find it then.
    if (!Player) {
        if (auto* player = GetObject().GetScene()->FindComponent<ScrPlayer>())
            Player = bg::TransformRef(&player->GetObject());
    }
}

void ScrFatSlime::SetOrientationXZ(const bg::Vec3& A, const bg::Vec3& B) {
    Angle = Function::TopDownOrintation(A, B);
}

void ScrFatSlime::OnFrame() {
    // Without a player Angle keeps its last value.
    if (Player) SetOrientationXZ(GetTransform().Position(), Player->Position());
    // Scaled by DeltaTime so that the turn does not depend on the frame rate. Only the stored
    // Rotation changes here.
    Rotation.y = TurnTowards(Rotation.y, Angle, TurnSpeed * Variable::DeltaTime);
}

void ScrFatSlime::OnPhysicsStep() {
    // The body is the object's: turning the transform turns it at the world's next sync.
    if (RigidBody) GetTransform().SetEulerAngles(Rotation);
}
