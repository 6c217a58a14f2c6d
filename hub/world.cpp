/*
 * Runs the hub scene from a small state machine: Start and Respawn each act for one frame and then
 * drop to Null, which does nothing until StateIndex is set again. After that step, each frame also
 * moves the wind effect to the view and refreshes two shared oscillator slots in
 * Variable::SineValue, which OnStart sizes.
 */
#include "hub/world.h"

#include "actors/player.h"
#include "core/function.h"
#include "platform/physics.h"
#include "platform/render.h"

void ScrWorld::Describe(bg::FieldList<ScrWorld>& f) {
    f.Add("WindEffect", &ScrWorld::WindEffect);
    f.Add("AmbientColor", &ScrWorld::AmbientColor);
    f.Add("Player", &ScrWorld::Player);
    f.Add("ViewManager", &ScrWorld::ViewManager);
    f.Add("StartPoint", &ScrWorld::StartPoint);
    f.Add("RespawnPoint", &ScrWorld::RespawnPoint);
    f.Add("ScaleSpeed", &ScrWorld::ScaleSpeed);
    f.Add("SwayAmount", &ScrWorld::SwayAmount);
    f.Add("SwayFrequency", &ScrWorld::SwayFrequency);
    f.Add("Animals", &ScrWorld::Animals);
    f.Add("StateIndex", &ScrWorld::StateIndex);
}

void ScrWorld::OnStart() {
    bg::GetRenderEnvironment().ambientColor = AmbientColor;
    Variable::SineValue.assign(2, bg::Vec3(0));
    for (size_t i = 0; i < Animals.size(); ++i) {
        // With World at 3 the bound is 2, so animals 0 and 1 are shown and the rest hidden.
        if (Animals[i]) Animals[i]->SetActive(static_cast<int>(i) < Variable::World - 1);
    }
}

void ScrWorld::SetPlayer(const bg::Vec3& Position) {
    if (!Player) return;
    auto* mover = Player->Get<bg::CharacterMover>();
    // The mover stays off while the position is written, and comes back on even if it was off
    // before the call.
    if (mover) mover->enabled = false;
    Player->GetTransform().SetPosition(Position);
    if (mover) mover->enabled = true;
    if (auto* player = Player->Get<ScrPlayer>()) player->StateIndex = ScrPlayer::State::Initialise;
}

void ScrWorld::OnFrame() {
    switch (StateIndex) {
        case State::Start:
            if (StartPoint) SetPlayer(StartPoint->Position());
            if (ViewManager && Player) ViewManager->SetPosition(Player->GetTransform().Position());
            StateIndex = State::Null;
            break;
        case State::Respawn:
            if (RespawnPoint) SetPlayer(RespawnPoint->Position());
            StateIndex = State::Null;
            break;
        case State::Null:
            break;
    }
    // Placed after the switch so that the wind follows a view moved in this same frame.
    if (WindEffect && ViewManager) WindEffect->SetPosition(ViewManager->Position());
    if (Variable::SineValue.size() >= 2) {
        const float pulse = Function::SineValue(1, ScaleSpeed);
        Variable::SineValue[0] = bg::Vec3(pulse);
        Variable::SineValue[1].z = Function::SineValue(SwayAmount, SwayFrequency);
    }
}
