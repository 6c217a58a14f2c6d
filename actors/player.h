/*
 * Declares the player's tuning values, its links to models, marker and bomb template, and the
 * state that OnFrame and the trigger methods share.
 */
#pragma once

#include "core/variable.h"
#include "platform/animation.h"
#include "platform/model.h"
#include "platform/particles.h"
#include "platform/physics.h"

#include <vector>

// The player character, in the hub and in the dungeon: walks by the joystick, lays and lifts bombs on
// the marker's cell, wears the chosen character, and dies, descends or wins by what it touches.
class ScrPlayer : public bg::Component {
public:
    static constexpr const char* kTypeName = "ScrPlayer";
    // Hit leads to Dead, and Dead and Descend both end in Null, which nothing in OnFrame leaves.
    enum class State : int32_t { Initialise = 0, Idle = 1, Move = 2, Bomb = 3, Hit = 4, Dead = 5, Descend = 6, Null = 7 };

    bg::Ref<bg::ParticleEmitter> DustTrail;
    bg::Ref<bg::Animator> AnimationController;
    bg::Ref<bg::CharacterMover> MovementController;
    // Remembers that the layer has been switched, so that it happens once.
    bool PassThrough = false;
    // In these six lists the position is the character's number.
    std::vector<bg::ModelRef> Head;
    std::vector<bg::ModelRef> Body;
    std::vector<bg::ModelRef> ArmLeft;
    std::vector<bg::ModelRef> ArmRight;
    std::vector<bg::ModelRef> LegLeft;
    std::vector<bg::ModelRef> LegRight;
    // The character now worn, which may lag behind Variable::Character by a frame.
    int CharacterIndex = 0;
    float MoveSpeed = 2.5f;
    float Acceleration = 0.25f;
    float Deceleration = 0.25f;
    bg::Vec3 Velocity{0, 0, 0};
    // Kept between 0 and the top speed; Direction is stored apart from it, so slowing down keeps
    // the heading.
    float Speed = 0;
    float GoalPositionSpeed = 0.1f;
    bg::Vec3 GoalPosition{0, 0, 0};
    float TurnSpeed = 0.125f;
    bg::Vec3 Direction{0, 0, 0};
    // The heading to turn to, in degrees, not the one currently shown.
    bg::Vec3 Rotation{0, 0, 0};
    bg::TemplateRef Bomb;
    // The marker: its ScrTarget state decides whether a bomb is laid, lifted or refused.
    bg::ObjectRef Target;
    State StateIndex = State::Initialise;

    void OnStart() override;
    void OnFrame() override;
    void OnTriggerEntry(bg::Object& other) override;
    void OnTriggerStay(bg::Object& other) override;
    std::string CheckContent() const override;

    void PlantBomb();
    void FootStepSound();
    void SetCharacter();
    // Time is a fraction of the clip, from 0 to 1, not seconds.
    bool AnimationFinished(float Time) const;

    static void Describe(bg::FieldList<ScrPlayer>& f);

private:
    void Play(std::string_view state);
    void CrossFade(std::string_view state);
    // Starts the Bomb state if the marker and the bomb limit allow it; otherwise nothing changes.
    void TryBomb();
};

BG_ENUM_NAMES(ScrPlayer::State, {ScrPlayer::State::Initialise, "Initialise"}, {ScrPlayer::State::Idle, "Idle"},
              {ScrPlayer::State::Move, "Move"}, {ScrPlayer::State::Bomb, "Bomb"}, {ScrPlayer::State::Hit, "Hit"},
              {ScrPlayer::State::Dead, "Dead"}, {ScrPlayer::State::Descend, "Descend"},
              {ScrPlayer::State::Null, "Null"});
