#pragma once

#include "core/variable.h"

// A laid bomb: burns its fuse (or, with the remote detonator, waits for a tap), then leaves an explosion.
class ScrBomb : public bg::Component {
public:
    static constexpr const char* kTypeName = "ScrBomb";
    enum class State : int32_t { SetTimer = 0, CountDown = 1, Detonate = 2, BlowUp = 3 };

    bg::TemplateRef Explosion;
    float ScaleAmount = 0.05f;
    float ScaleFrequency = 10;
    float DetonationTimer = 3;
    float Timer = 0;
    bool Armed = false;
    State StateIndex = State::SetTimer;

    void OnFrame() override;

    static void Describe(bg::FieldList<ScrBomb>& f);

private:
    void Pulse();
};

BG_ENUM_NAMES(ScrBomb::State, {ScrBomb::State::SetTimer, "SetTimer"}, {ScrBomb::State::CountDown, "CountDown"},
              {ScrBomb::State::Detonate, "Detonate"}, {ScrBomb::State::BlowUp, "BlowUp"});
