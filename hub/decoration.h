#pragma once

#include "core/variable.h"

// A bush or flower bed that jumps to ScaleMax when the player brushes it and eases back to its size.
class ScrDecoration : public bg::Component {
public:
    static constexpr const char* kTypeName = "ScrDecoration";
    enum class State : int32_t { Idle = 0, Colliding = 1, ScaleBack = 2 };

    // Content sets it per decoration; the default is a visible but gentle jump.
    float ScaleMax = 1.2f;
    float Scale = 0;
    State StateIndex = State::Idle;

    void OnFrame() override;

    static void Describe(bg::FieldList<ScrDecoration>& f);
};

BG_ENUM_NAMES(ScrDecoration::State, {ScrDecoration::State::Idle, "Idle"},
              {ScrDecoration::State::Colliding, "Colliding"}, {ScrDecoration::State::ScaleBack, "ScaleBack"});
