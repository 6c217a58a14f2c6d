#pragma once

#include "core/variable.h"

#include <string>
#include <vector>

// One prize per world: the model inside the cage and the animation it plays there.
struct Reward {
    std::string Name;
    bg::ObjectRef Object;
    std::string AnimationIndex;

    static void Describe(bg::FieldList<Reward>& f);
};

// The cage that ends a boss stage: grows in five cells up, drops onto its cell and waits; the player's
// touch wins the stage and opens it, the bars swinging out, the lid flying off and the prize turning to
// the player.
class ScrPrizeCage : public bg::Component {
public:
    static constexpr const char* kTypeName = "ScrPrizeCage";
    enum class State : int32_t { Reveal = 0, Fall = 1, Idle = 2, Open = 3, Opened = 4 };

    std::vector<bg::ObjectRef> Bars;
    bg::ObjectRef Top;
    bg::TransformRef Player;
    std::vector<Reward> Rewards;
    bg::ObjectRef Prize;
    float RevealSpeed = 0;
    float FallSpeed = 0;
    float OpenSpeed = 0;
    float Value = 0;
    bg::Vec3 StartPoint{0, 0, 0};
    bg::Vec3 FinishPoint{0, 0, 0};
    float Angle = 0;
    State StateIndex = State::Reveal;

    void OnStart() override;
    void OnFrame() override;
    std::string CheckContent() const override;

    static void Describe(bg::FieldList<ScrPrizeCage>& f);

private:
    void Open();
};

BG_ENUM_NAMES(ScrPrizeCage::State, {ScrPrizeCage::State::Reveal, "Reveal"},
              {ScrPrizeCage::State::Fall, "Fall"}, {ScrPrizeCage::State::Idle, "Idle"},
              {ScrPrizeCage::State::Open, "Open"}, {ScrPrizeCage::State::Opened, "Opened"});
