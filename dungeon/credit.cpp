/*
 * Moves a coin through its states, with StateIndex read every frame. A landed coin returns to Idle
 * by itself, while Fall and Picked are set from outside: Fall needs PositionB filled in, Picked
 * uses Player. OnStart records the spawn point as the start of the fall.
 */
#include "dungeon/credit.h"

#include "core/function.h"
#include "core/vocabulary.h"
#include "platform/render.h"

#include <algorithm>

void ScrCredit::Describe(bg::FieldList<ScrCredit>& f) {
    f.Add("Player", &ScrCredit::Player);
    f.Add("Model", &ScrCredit::Model);
    f.Add("FallSpeed", &ScrCredit::FallSpeed);
    f.Add("PositionA", &ScrCredit::PositionA);
    f.Add("PositionB", &ScrCredit::PositionB);
    f.Add("Timer", &ScrCredit::Timer);
    f.Add("RotationSpeed", &ScrCredit::RotationSpeed);
    f.Add("CollectedSpeed", &ScrCredit::CollectedSpeed);
    f.Add("Rotation", &ScrCredit::Rotation);
    f.Add("Value", &ScrCredit::Value);
    f.Add("StateIndex", &ScrCredit::StateIndex);
}

void ScrCredit::OnStart() {
    if (auto* renderer = GetInChildren<bg::MeshRenderer>()) Model = bg::TransformRef(&renderer->GetObject());
    PositionA = GetTransform().Position();
}

void ScrCredit::OnFrame() {
    const float step = Variable::DeltaTime;
    bg::Transform& t = GetTransform();
    switch (StateIndex) {
        case State::Idle:
            Rotation += RotationSpeed * step;
            if (bg::Transform* model = Model.Get()) model->SetEulerAngles(Rotation);
            break;
        case State::Fall: {
            // The clamp stops Timer at exactly 1, so the equality test below is reliable. Timer is
            // not reset, so a second fall needs it put back to 0.
            Timer = std::clamp(Timer + FallSpeed * step, 0.0f, 1.0f);
            const float k = std::clamp(Tween::EaseInQuint(Timer), 0.0f, 1.0f);
            t.SetPosition(PositionA + (PositionB - PositionA) * k);
            if (Timer == 1) StateIndex = State::Idle;
            break;
        }
        case State::Picked: {
            const bg::Vec3 position = t.Position();
            // A picked credit whose player has gone pays out where it is.
            const bg::Vec3 player = Player ? Player->Position() : position;
            // The target keeps the coin's own height, so only ground distance counts. With
            // CollectedSpeed 0.15 and a step of 1, a gap of 2 shrinks to 1.7; the 0.2 threshold
            // ends an approach that would otherwise keep slowing down.
            const bg::Vec3 target(player.x, position.y, player.z);
            if (glm::distance(position, target) > 0.2f) {
                t.SetPosition(position + (target - position) * std::clamp(CollectedSpeed * step, 0.0f, 1.0f));
            } else {
                Function::SoundPlay(Sound::SndCredit);
                Variable::CreditCollected += Value;
                Variable::Credit += Value;
                GetObject().GetScene()->Destroy(&GetObject());
            }
            break;
        }
    }
}
