#pragma once

#include "core/variable.h"
#include "platform/animation.h"

// The hub's vending machine: each sale at the vendor panel plays its use animation and then drops one
// power-up pickup at its trigger marker, which breathes with the hub's pulse in between.
class ScrVendingMachine : public bg::Component {
public:
    static constexpr const char* kTypeName = "ScrVendingMachine";
    enum class State : int32_t { Idle = 0, Buy = 1, Animate = 2 };

    bg::TemplateRef PowerUp;
    bg::TransformRef Trigger;
    bg::Ref<bg::Animator> AnimationController;
    State StateIndex = State::Idle;

    void OnStart() override;
    void OnFrame() override;
    std::string CheckContent() const override;

    static void Describe(bg::FieldList<ScrVendingMachine>& f);
};

BG_ENUM_NAMES(ScrVendingMachine::State, {ScrVendingMachine::State::Idle, "Idle"},
              {ScrVendingMachine::State::Buy, "Buy"}, {ScrVendingMachine::State::Animate, "Animate"});
