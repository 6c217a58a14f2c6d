#pragma once

#include "core/variable.h"

// A credit coin: falls to its landing point or rests spinning; once the player touches a resting coin it
// flies to the player and pays its value into the wallet and this scene's tally.
class ScrCredit : public bg::Component {
public:
    static constexpr const char* kTypeName = "ScrCredit";
    enum class State : int32_t { Idle = 0, Fall = 1, Picked = 2 };

    bg::TransformRef Player;
    bg::TransformRef Model;
    float FallSpeed = 0;
    bg::Vec3 PositionA{0, 0, 0};
    bg::Vec3 PositionB{0, 0, 0};
    float Timer = 0;
    bg::Vec3 RotationSpeed{1.2f, 1.8f, 2.4f};
    float CollectedSpeed = 0.15f;
    bg::Vec3 Rotation{0, 0, 0};
    int Value = 0;
    State StateIndex = State::Idle;

    void OnStart() override;
    void OnFrame() override;

    static void Describe(bg::FieldList<ScrCredit>& f);
};

BG_ENUM_NAMES(ScrCredit::State, {ScrCredit::State::Idle, "Idle"}, {ScrCredit::State::Fall, "Fall"},
              {ScrCredit::State::Picked, "Picked"});
