/*
 * Picks a random kind at start, spins its model while idle, and grants the effect once StateIndex
 * is set to Collected from outside. Collect writes the effect into the shared Variable values,
 * then OnFrame plays the exit: the model rises, shrinks and the object is destroyed. The effect is
 * therefore already granted when the animation begins, and cutting the animation short loses
 * nothing.
 */
#include "dungeon/power_up.h"

#include "core/function.h"
#include "core/vocabulary.h"
#include "platform/animation.h"
#include "platform/log.h"
#include "platform/particles.h"
#include "platform/random.h"
#include "ui/notification.h"

#include <algorithm>

void ScrPowerUp::Describe(bg::FieldList<ScrPowerUp>& f) {
    f.Add("Models", &ScrPowerUp::Models).MinCount(kKinds).Required();
    f.Add("Model", &ScrPowerUp::Model);
    f.Add("MoveSpeed", &ScrPowerUp::MoveSpeed);
    f.Add("IdleRotationSpeed", &ScrPowerUp::IdleRotationSpeed);
    f.Add("CollectedRotationSpeed", &ScrPowerUp::CollectedRotationSpeed);
    f.Add("Rotation", &ScrPowerUp::Rotation);
    f.Add("ScaleSpeed", &ScrPowerUp::ScaleSpeed);
    f.Add("TypeIndex", &ScrPowerUp::TypeIndex);
    f.Add("StateIndex", &ScrPowerUp::StateIndex);
}

void ScrPowerUp::OnStart() {
    // The smaller count keeps the loop inside a list that is shorter than kKinds.
    const size_t shown = std::min(Models.size(), kKinds);
    for (size_t i = 0; i < shown; ++i)
        if (Models[i]) Models[i]->SetActive(false);
    // Drawn during play, not by the generator, so a level's layout does not fix the kind.
    const int a = bg::SharedRandom().Range(0, static_cast<int32_t>(kKinds));
    // If the list is too short or the slot is empty, Model keeps the value it had, yet the kind is
    // still set below.
    if (static_cast<size_t>(a) < Models.size() && Models[static_cast<size_t>(a)]) {
        Models[static_cast<size_t>(a)]->SetActive(true);
        Model = bg::TransformRef(Models[static_cast<size_t>(a)].Get());
    }
    // Index 0 maps to type value 1, so the order of Models has to match the order of Type. A
    // TypeIndex set beforehand is overwritten.
    TypeIndex = static_cast<Type>(a + 1);
}

// Counted effects add up with each pickup, while the flags gain nothing from a second one. Type
// None grants nothing and shows no banner, but still plays the sound and stops the halo.
void ScrPowerUp::Collect() {
    using Banner = ScrNotification::Type;
    Banner banner = Banner::None;
    switch (TypeIndex) {
        case Type::BlastRange:
            Variable::BlastRange += 1;
            banner = Banner::BlastRange;
            break;
        case Type::ExtraBomb:
            Variable::ExtraBomb += 1;
            banner = Banner::ExtraBomb;
            break;
        case Type::FireSuit:
            Variable::FireSuit = true;
            banner = Banner::FireSuit;
            break;
        case Type::PassThrough:
            Variable::PassThrough = true;
            banner = Banner::WallWalker;
            break;
        case Type::RemoteDetonator:
            Variable::RemoteDetonator = true;
            banner = Banner::RemoteDetonator;
            break;
        case Type::SpeedShoes:
            Variable::SpeedShoes += 1;
            banner = Banner::SpeedShoes;
            break;
        case Type::None:
            break;
    }
    if (banner != Banner::None) {
        if (auto* notification = GetObject().GetScene()->FindComponent<ScrNotification>()) {
            notification->TypeIndex = banner;
        } else {
            // Static, so the warning appears once for all power-ups together, not once for each.
            static bool warned = false;
            if (!warned)
                BG_LOG_WARN("powerup", "no notification banner in the scene; the pickup goes unannounced");
            warned = true;
        }
    }
    Function::SoundPlay(Sound::SndPowerUp);
    // The bob would keep moving the model under the rise and hold off its settling within reach.
    if (auto* bob = Get<bg::Animator>()) bob->enabled = false;
    // The halo stays on the floor while the model rises; let it fade so the pickup reads as taken.
    std::vector<bg::ParticleEmitter*> halo;
    GetObject().GetAllInChildren(halo);
    for (auto* emitter : halo)
        emitter->Stop();
}

void ScrPowerUp::OnFrame() {
    const float step = Variable::DeltaTime;
    bg::Transform* model = Model.Get();
    switch (StateIndex) {
        case State::Idle:
            Rotation.y -= IdleRotationSpeed * step;
            if (model) model->SetEulerAngles(Rotation);
            break;
        case State::Collected:
            Collect();
            // Leaving this state in the same frame is what keeps the effect from being granted
            // again.
            StateIndex = State::Animate;
            break;
        case State::Animate: {
            Rotation.y += CollectedRotationSpeed * step;
            // With no model there is nothing to animate, so the object goes straight to its
            // removal.
            if (!model) {
                StateIndex = State::Destroy;
                break;
            }
            model->SetEulerAngles(Rotation);
            const bg::Vec3 position = model->Position();
            // Rises straight up to two cell sizes. Each frame covers a share of what is left, so
            // the 0.01 tolerance decides when the rise is over; until then the shrinking does not
            // start.
            const bg::Vec3 target(position.x, 2 * Variable::CellSize, position.z);
            if (glm::distance(position, target) > 0.01f) {
                model->SetPosition(position + (target - position) * std::clamp(MoveSpeed * step, 0.0f, 1.0f));
            } else if (model->localScale.z > 0.1f) {
                // Shrinks by a share of the current size, with z standing for all axes in the
                // test. At a share of 0.5, a scale of 1 goes 0.5, 0.25, 0.125, 0.0625, and the
                // next frame moves on to Destroy.
                model->localScale +=
                    (bg::Vec3(0) - model->localScale) * std::clamp(ScaleSpeed * step, 0.0f, 1.0f);
            } else {
                StateIndex = State::Destroy;
            }
            break;
        }
        case State::Destroy:
            GetObject().GetScene()->Destroy(&GetObject());
            break;
    }
}
