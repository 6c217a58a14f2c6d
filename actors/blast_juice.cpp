/*
 * Fires a blast's side effects once, at start: flames laid out from the explosion's measured arms,
 * a camera shake and a rumble. Each is skipped on its own if what it needs is absent, so one never
 * holds back another.
 */
#include "actors/blast_juice.h"

#include "actors/blast_flames.h"
#include "actors/explosion.h"
#include "flow/camera_shake.h"
#include "platform/haptics.h"

void ScrBlastJuice::Describe(bg::FieldList<ScrBlastJuice>& f) {
    f.Add("Flames", &ScrBlastJuice::Flames).Required();
    f.Add("Shake", &ScrBlastJuice::Shake).Range(0.0f, 1.0f);
    f.Add("RumbleStrength", &ScrBlastJuice::RumbleStrength).Range(0.0f, 1.0f);
    f.Add("RumbleSeconds", &ScrBlastJuice::RumbleSeconds).Min(0.0f);
}

// Runs after the explosion's own start on the same object, so its arms are measured.
void ScrBlastJuice::OnStart() {
    bg::Scene* scene = GetObject().GetScene();
    if (const auto* blast = GetObject().Get<ScrExplosion>(); blast && Flames) {
        // The null parent keeps the fire out of the explosion's children, so it isn't removed
        // along with them.
        bg::Object* fire = scene->Instantiate(*Flames.Get(), GetTransform().Position(), bg::Vec3(0), nullptr);
        if (auto* flames = fire->Get<ScrBlastFlames>()) flames->Light(blast->Directions, blast->BlastRange);
    }
    if (auto* camera = scene->FindComponent<ScrCameraShake>()) camera->Shake(Shake);
    if (Variable::Vibration) bg::CurrentHaptics().Rumble(RumbleStrength, RumbleSeconds);
}
