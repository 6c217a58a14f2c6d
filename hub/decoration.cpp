/*
 * Colliding lasts one frame and jumps to ScaleMax, ScaleBack then eases towards 1 over many
 * frames, and Idle writes nothing.
 */
#include "hub/decoration.h"

#include "core/function.h"

#include <algorithm>

void ScrDecoration::Describe(bg::FieldList<ScrDecoration>& f) {
    f.Add("ScaleMax", &ScrDecoration::ScaleMax).Above(0.0f);
    f.Add("Scale", &ScrDecoration::Scale);
    f.Add("StateIndex", &ScrDecoration::StateIndex);
}

void ScrDecoration::OnFrame() {
    switch (StateIndex) {
        case State::Colliding:
            Scale = ScaleMax;
            GetTransform().localScale = bg::Vec3(Scale);
            StateIndex = State::ScaleBack;
            break;
        case State::ScaleBack:
            // Closes a tenth of the gap per unit of DeltaTime: 1.2 becomes 1.18 at DeltaTime 1.
            // The clamp stops a long frame from overshooting 1.
            Scale += (1 - Scale) * std::clamp(0.1f * Variable::DeltaTime, 0.0f, 1.0f);
            GetTransform().localScale = bg::Vec3(Scale);
            // Settles within half a hundredth of its size; the scale is left there, not snapped to 1.
            if (static_cast<float>(Function::RoundToInt(Scale * 100)) / 100 == 1) StateIndex = State::Idle;
            break;
        case State::Idle:
            break;
    }
}
