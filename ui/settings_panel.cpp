/*
 * Flips the shared flags in Variable from button presses and redraws the toggle that belongs to
 * each. Changes count at once but are saved only on closing. The pop-in animation is independent
 * of the settings: activation sets its time back to zero and each frame advances it until it rests
 * at 1.
 */
#include "ui/settings_panel.h"

#include "core/function.h"
#include "core/game.h"
#include "platform/haptics.h"
#include "platform/time.h"

#include <algorithm>

void ScrSettingsPanel::Describe(bg::FieldList<ScrSettingsPanel>& f) {
    f.Add("SoundImage", &ScrSettingsPanel::SoundImage).Required();
    f.Add("MusicImage", &ScrSettingsPanel::MusicImage).Required();
    f.Add("VibrationImage", &ScrSettingsPanel::VibrationImage).Required();
    f.Add("TargetImage", &ScrSettingsPanel::TargetImage).Required();
    f.Add("ToggleSprites", &ScrSettingsPanel::ToggleSprites).MinCount(2);
    f.Operation("ButtonSound", &ScrSettingsPanel::ButtonSound);
    f.Operation("ButtonMusic", &ScrSettingsPanel::ButtonMusic);
    f.Operation("ButtonVibration", &ScrSettingsPanel::ButtonVibration);
    f.Operation("ButtonTarget", &ScrSettingsPanel::ButtonTarget);
    f.Operation("ButtonClose", &ScrSettingsPanel::ButtonClose);
}

void ScrSettingsPanel::Show(const bg::Ref<bg::UiImage>& image, bool on) const {
    bg::UiImage* target = image.Get();
    const size_t index = on ? 1 : 0;
    // A short sprite list is reported when content loads; here it just leaves the image as it is.
    if (!target || index >= ToggleSprites.size()) return;
    target->sprite = ToggleSprites[index];
}

// The flags are read once here; after that each button redraws its own image, so a flag changed
// elsewhere would not show.
void ScrSettingsPanel::OnStart() {
    Show(SoundImage, Variable::Sound);
    Show(MusicImage, Variable::Music);
    Show(VibrationImage, Variable::Vibration);
    Show(TargetImage, Variable::TargetVisibility);
}

void ScrSettingsPanel::ButtonSound() {
    if (!Variable::Sound) {
        Show(SoundImage, true);
        // The flag is set before the click is requested, so sound is already on by then. Turning
        // it off asks for no click.
        Variable::Sound = true;
        Function::SoundPlay("Button", 0, Function::KeepPitch);
    } else {
        Show(SoundImage, false);
        Variable::Sound = false;
    }
}

void ScrSettingsPanel::ButtonMusic() {
    Variable::Music = !Variable::Music;
    Show(MusicImage, Variable::Music);
}

void ScrSettingsPanel::ButtonVibration() {
    Variable::Vibration = !Variable::Vibration;
    Show(VibrationImage, Variable::Vibration);
    // Turning it on is the one moment a player wants to feel what it does.
    if (Variable::Vibration) bg::CurrentHaptics().Rumble(0.5f, 0.15f);
}

void ScrSettingsPanel::ButtonTarget() {
    Variable::TargetVisibility = !Variable::TargetVisibility;
    Show(TargetImage, Variable::TargetVisibility);
}

void ScrSettingsPanel::ButtonClose() {
    // One save covers all toggles changed since the panel opened.
    Game::Save();
    Function::SoundPlay("Button", 0, Function::KeepPitch);
    Variable::GameStateIndex = Variable::GameState::Play;
    GetObject().SetActive(false);
}

void ScrPopIn::Describe(bg::FieldList<ScrPopIn>& f) {
    f.Add("Duration", &ScrPopIn::Duration);
    f.Add("Time", &ScrPopIn::Time);
}

void ScrPopIn::Apply() const {
    // At rest the scale is set to exactly 1 rather than to the curve's result.
    if (auto* rect = Get<bg::UiRect>()) rect->scale = bg::Vec3(Time >= 1 ? 1.0f : Tween::EaseOutBack(Time));
}

void ScrPopIn::OnActivate() {
    Time = 0;
    // Applied at once, so the object is not seen at full size before its first frame step.
    Apply();
}

void ScrPopIn::OnFrame() {
    if (Time >= 1) return;
    // With a Duration of 0.3, a frame of 0.03 seconds adds 0.1. A Duration of zero jumps to the
    // end instead of dividing by it.
    Time = Duration > 0 ? std::min(Time + bg::GameTime().unscaledDeltaTime / Duration, 1.0f) : 1.0f;
    Apply();
}
