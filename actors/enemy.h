#pragma once

#include "core/variable.h"
#include "platform/animation.h"
#include "platform/physics.h"

#include <vector>

// Every dungeon enemy, the boss included: grows in, idles and wanders along the grid axes, charges at
// a player it sees down an axis, shies away from bombs, and dies after its last hit. A dying boss leaves
// the prize cage on its cell and takes every other enemy with it.
class ScrEnemy : public bg::Component {
public:
    static constexpr const char* kTypeName = "ScrEnemy";
    enum class State : int32_t { Spawned = 0, Idle = 1, Wander = 2, Chase = 3, Hit = 4, Hurt = 5, Dead = 6 };

    bg::Ref<bg::Animator> AnimationController;
    bg::Ref<bg::CharacterMover> MovementController;
    float MoveSpeed = 1;
    float Acceleration = 0.1f;
    float Deceleration = 0.1f;
    bg::Vec3 Velocity{0, 0, 0};
    float Speed = 0;
    float TurnSpeed = 0.25f;
    bg::Vec3 Direction{0, 0, 0};
    bg::Vec3 Rotation{0, 0, 0};
    float SpawnSpeed = 0.025f;
    float Scale = 0;
    float IdleTimer = 2.5f;
    float WanderTimer = 5;
    float Timer = 0;
    std::vector<bg::ObjectRef> Parts;
    bg::TemplateRef PrizeCage;
    int Health = 1;
    bool Boss = false;
    float ChaseDistance = 3 * Variable::CellSize;
    bg::Vec3 TargetPosition{0, 0, 0};
    bool PassThrough = false;
    int Points = 0;
    State StateIndex = State::Spawned;

    void OnStart() override;
    void OnFrame() override;
    void OnTriggerEntry(bg::Object& other) override;
    std::string CheckContent() const override;

    void RandomizeState();
    void ChaseState();
    bool AnimationFinished(float Time) const;

    static void Describe(bg::FieldList<ScrEnemy>& f);

private:
    bg::Vec3 EyePosition() const;
    uint32_t ObstacleMask() const;
    void CrossFade(std::string_view state);
    void PlaySided(std::string_view prefix);
    void EnterIdle();
    void BossDeath();
    void Turn(bg::Transform& t, float turn);

    // A turn that left the heading exactly as it was, and what it turned towards by how much: the same turn
    // from the same heading leaves it so again. Walking straight, half of the frames are such turns.
    bg::Vec3 settledEuler_{0, 0, 0};
    bg::Vec3 settledRotation_{0, 0, 0};
    float settledTurn_ = -1;
};

BG_ENUM_NAMES(ScrEnemy::State, {ScrEnemy::State::Spawned, "Spawned"}, {ScrEnemy::State::Idle, "Idle"},
              {ScrEnemy::State::Wander, "Wander"}, {ScrEnemy::State::Chase, "Chase"},
              {ScrEnemy::State::Hit, "Hit"}, {ScrEnemy::State::Hurt, "Hurt"},
              {ScrEnemy::State::Dead, "Dead"});
