/*
 * Runs a bomb from its first frame to its explosion. The first frame loads the fuse and picks,
 * once, between the countdown and the remote detonator, so a later change of that setting doesn't
 * affect a bomb already laid.
 */
#include "actors/bomb.h"

#include "core/function.h"
#include "core/vocabulary.h"
#include "platform/time.h"

#include <cmath>

void ScrBomb::Describe(bg::FieldList<ScrBomb>& f) {
    f.Add("Explosion", &ScrBomb::Explosion).Required();
    f.Add("ScaleAmount", &ScrBomb::ScaleAmount);
    f.Add("ScaleFrequency", &ScrBomb::ScaleFrequency);
    f.Add("DetonationTimer", &ScrBomb::DetonationTimer).Min(0.0f);
    f.Add("Timer", &ScrBomb::Timer);
    f.Add("Armed", &ScrBomb::Armed);
    f.Add("StateIndex", &ScrBomb::StateIndex);
}

void ScrBomb::Pulse() {
    // Driven by elapsed time, so every bomb (and the target marker) beats in step.
    const float t = static_cast<float>(bg::GameTime().elapsed);
    // With the default ScaleAmount the size swings between 0.95 and 1.05.
    GetTransform().localScale = bg::Vec3(1 + ScaleAmount * std::sin(ScaleFrequency * t));
}

void ScrBomb::OnFrame() {
    switch (StateIndex) {
        case State::SetTimer:
            Timer = DetonationTimer;
            StateIndex = Variable::RemoteDetonator ? State::Detonate : State::CountDown;
            break;
        case State::CountDown:
            Pulse();
            // The fuse burns only during Play, while the pulse goes on regardless.
            if (Variable::GameStateIndex == Variable::GameState::Play) Timer -= bg::GameTime().deltaTime;
            if (Timer < 0) StateIndex = State::BlowUp;
            break;
        case State::Detonate:
            Pulse();
            // The first frame here only arms the bomb, so a Button input still in force from
            // before can't set it off.
            if (!Armed) {
                Armed = true;
                break;
            }
            if (Variable::InputStateIndex == Variable::InputState::Button) StateIndex = State::BlowUp;
            break;
        case State::BlowUp: {
            bg::Scene& scene = *GetObject().GetScene();
            scene.Instantiate(*Explosion.Get(), GetTransform().Position(), bg::Vec3(0));
            Function::SoundPlay(Sound::SndExplosion);
            scene.Destroy(&GetObject());
            break;
        }
    }
}
