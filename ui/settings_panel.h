#pragma once

#include "core/variable.h"
#include "platform/sprite.h"
#include "platform/ui.h"

#include <vector>

// The settings panel opened from the HUD: four on/off toggles (sound, music, vibration, target marker)
// that change the settings at once, and a close button that saves them and returns to play.
class ScrSettingsPanel : public bg::Component {
public:
    static constexpr const char* kTypeName = "ScrSettingsPanel";

    bg::Ref<bg::UiImage> SoundImage;
    bg::Ref<bg::UiImage> MusicImage;
    bg::Ref<bg::UiImage> VibrationImage;
    bg::Ref<bg::UiImage> TargetImage;
    std::vector<bg::SpriteRef> ToggleSprites;  // [0] off, [1] on

    void OnStart() override;

    void ButtonSound();
    void ButtonMusic();
    void ButtonVibration();
    void ButtonTarget();
    void ButtonClose();

    static void Describe(bg::FieldList<ScrSettingsPanel>& f);

private:
    void Show(const bg::Ref<bg::UiImage>& image, bool on) const;
};

// Pops its rectangle in each time its object is shown: the scale grows from zero with an overshoot,
// in unscaled time so a paused game still animates its panels.
class ScrPopIn : public bg::Component {
public:
    static constexpr const char* kTypeName = "ScrPopIn";

    float Duration = 0.3f;  // seconds
    float Time = 1;         // 0..1 through the pop; 1 at rest

    void OnActivate() override;
    void OnFrame() override;

    static void Describe(bg::FieldList<ScrPopIn>& f);

private:
    void Apply() const;
};
