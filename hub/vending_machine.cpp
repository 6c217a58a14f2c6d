/*
 * Turns one Buy into one played animation and one spawned object. OnStart fetches the Animator,
 * Buy starts the animation, and Animate waits for its end, spawns PowerUp at Trigger and returns
 * to Idle. Trigger pulses in every state once SineValue has an entry.
 */
#include "hub/vending_machine.h"

#include "core/vocabulary.h"

void ScrVendingMachine::Describe(bg::FieldList<ScrVendingMachine>& f) {
    f.Add("PowerUp", &ScrVendingMachine::PowerUp).Required();
    f.Add("Trigger", &ScrVendingMachine::Trigger).Required();
    f.Add("AnimationController", &ScrVendingMachine::AnimationController);
    f.Add("StateIndex", &ScrVendingMachine::StateIndex);
    f.Needs<bg::Animator>();
}

std::string ScrVendingMachine::CheckContent() const {
    // Checks for the same state name that Buy plays, so a mismatch is reported as text.
    const auto* animator = GetObject().Get<bg::Animator>();
    // The set may still be unresolved when content loads without an animation library (tests).
    if (animator && animator->Controller.set && !animator->HasState(AnimState::VendingMachineUse))
        return "the machine's Animator has no state \"" + std::string(AnimState::VendingMachineUse) + "\"";
    return {};
}

void ScrVendingMachine::OnStart() {
    // Replaces whatever content put in this field; it may be empty, so each use tests it.
    AnimationController = bg::Ref<bg::Animator>(Get<bg::Animator>());
}

void ScrVendingMachine::OnFrame() {
    switch (StateIndex) {
        case State::Buy:
            if (AnimationController) AnimationController->Play(AnimState::VendingMachineUse, 0);
            // The end of the animation is first tested on the next frame.
            StateIndex = State::Animate;
            break;
        case State::Animate:
            // Without an animator nothing would ever end the animation; drop at once instead.
            if (!AnimationController || AnimationController->NormalisedTime() >= 1) {
                if (PowerUp && Trigger) {
                    // The new object becomes a sibling of the machine, so it does not follow the
                    // machine's own transform.
                    GetObject().GetScene()->Instantiate(*PowerUp.Get(), Trigger->Position(), bg::Vec3(0),
                                                        GetObject().Parent());
                }
                // Reached even when nothing could be spawned, so the machine does not stay in
                // Animate.
                StateIndex = State::Idle;
            }
            break;
        case State::Idle:
            break;
    }
    if (Trigger && Variable::SineValue.size() > 0)
        Trigger->localScale = bg::Vec3(1) + 0.05f * Variable::SineValue[0];
}
