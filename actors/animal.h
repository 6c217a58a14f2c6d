#pragma once

#include "core/variable.h"
#include "platform/animation.h"
#include "platform/physics.h"

#include <string_view>

// A hub animal roaming a box around where it stood at start: rests, walks to random points in the box,
// and by kind runs to the player (dogs), flees it (chickens, sheep) or only wanders (scorpions). It
// always walks where it faces and turns smoothly, so its paths curve.
class ScrAnimal : public bg::Component {
public:
    static constexpr const char* kTypeName = "ScrAnimal";
    enum class AnimalType : int32_t { None = 0, Dog = 1, Chicken = 2, Sheep = 3, Scorpion = 4 };
    enum class State : int32_t { Idle = 0, Move = 1, Run = 2 };

    bg::Ref<bg::Animator> AnimationController;
    bg::Ref<bg::RigidBody> RigidBody;
    bg::TransformRef Player;
    bg::Vec3 AreaSize{0, 0, 0};
    bg::Vec3 AreaOrigin{0, 0, 0};
    bg::Vec3 MovePosition{0, 0, 0};
    float RunDistanceMin = 2 * Variable::CellSize;
    float RunDistanceMax = 3 * Variable::CellSize;
    float MoveSpeed = 1;
    float RunSpeed = 5;
    float Acceleration = 0.25f;
    float Deceleration = 0.25f;
    float Speed = 0;
    float TurnSpeed = 0.05f;
    bg::Vec3 Rotation{0, 0, 0};
    float Angle = 0;
    float StateAlarmMin = 2.5f;
    float StateAlarmMax = 5;
    float StateAlarm = 0;
    float Timer = 0;
    AnimalType AnimalTypeIndex = AnimalType::None;
    State StateIndex = State::Idle;

    void OnStart() override;
    void OnFrame() override;
    void OnPhysicsStep() override;
    std::string CheckContent() const override;

    void SetOrientationXZ(const bg::Vec3& A, const bg::Vec3& B);
    void AnimationPlay(std::string_view Name, bool CrossFade, float Duration);
    void ChangeToRunState();

    static void Describe(bg::FieldList<ScrAnimal>& f);

private:
    // Strictly inside or strictly outside the area box; a point on a bound is neither.
    bool InsideArea(const bg::Vec3& q) const;
    bool OutsideArea(const bg::Vec3& q) const;
    void NewPeriod();
    void NewDestination();
    void ComeToRest();
    void StartRunning();
};

BG_ENUM_NAMES(ScrAnimal::AnimalType, {ScrAnimal::AnimalType::None, "None"}, {ScrAnimal::AnimalType::Dog, "Dog"},
              {ScrAnimal::AnimalType::Chicken, "Chicken"}, {ScrAnimal::AnimalType::Sheep, "Sheep"},
              {ScrAnimal::AnimalType::Scorpion, "Scorpion"});
BG_ENUM_NAMES(ScrAnimal::State, {ScrAnimal::State::Idle, "Idle"}, {ScrAnimal::State::Move, "Move"},
              {ScrAnimal::State::Run, "Run"});
