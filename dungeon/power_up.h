#pragma once

#include "core/variable.h"

#include <vector>

// A power-up pickup: shows one of six kinds picked at random, and when the player touches it grants its
// effect once, announces it on the banner, then spins up, rises, shrinks and goes.
class ScrPowerUp : public bg::Component {
public:
    static constexpr const char* kTypeName = "ScrPowerUp";
    enum class Type : int32_t {
        None = 0,
        BlastRange = 1,
        ExtraBomb = 2,
        FireSuit = 3,
        PassThrough = 4,
        RemoteDetonator = 5,
        SpeedShoes = 6
    };
    enum class State : int32_t { Idle = 0, Collected = 1, Animate = 2, Destroy = 3 };
    static constexpr size_t kKinds = 6;

    std::vector<bg::ObjectRef> Models;
    bg::TransformRef Model;
    float MoveSpeed = 0.1f;
    float IdleRotationSpeed = 5;
    float CollectedRotationSpeed = 10;
    bg::Vec3 Rotation{0, 0, 0};
    float ScaleSpeed = 0.1f;
    Type TypeIndex = Type::None;
    State StateIndex = State::Idle;

    void OnStart() override;
    void OnFrame() override;

    static void Describe(bg::FieldList<ScrPowerUp>& f);

private:
    void Collect();
};

BG_ENUM_NAMES(ScrPowerUp::Type, {ScrPowerUp::Type::None, "None"},
              {ScrPowerUp::Type::BlastRange, "BlastRange"}, {ScrPowerUp::Type::ExtraBomb, "ExtraBomb"},
              {ScrPowerUp::Type::FireSuit, "FireSuit"}, {ScrPowerUp::Type::PassThrough, "PassThrough"},
              {ScrPowerUp::Type::RemoteDetonator, "RemoteDetonator"},
              {ScrPowerUp::Type::SpeedShoes, "SpeedShoes"});
BG_ENUM_NAMES(ScrPowerUp::State, {ScrPowerUp::State::Idle, "Idle"},
              {ScrPowerUp::State::Collected, "Collected"}, {ScrPowerUp::State::Animate, "Animate"},
              {ScrPowerUp::State::Destroy, "Destroy"});
