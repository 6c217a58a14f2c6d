#pragma once

#include "core/variable.h"
#include "platform/ui.h"

// The heads-up display over play: level label, a credit counter that rolls towards the player's credit,
// a score that pulses when it changes, and the joystick and settings button, shown only during play.
class ScrHUD : public bg::Component {
public:
    static constexpr const char* kTypeName = "ScrHUD";

    bg::ObjectRef VirtualInput;
    bg::ObjectRef SettingsButton;
    bg::ObjectRef SettingsPanel;
    bg::Ref<bg::UiText> LevelText;
    bg::Ref<bg::UiText> CreditText;
    float CreditSpeed = 0.75f;
    float Credit = 0;
    bg::Ref<bg::UiRect> ScoreTransform;
    bg::Ref<bg::UiText> ScoreText;
    float ScoreScaleMax = 1.5f;
    float ScoreScaleSpeed = 0.025f;
    int Score = 0;
    float Scale = 0;
    bool Inputs = true;

    void OnStart() override;
    void OnFrame() override;

    // Bound to the settings button.
    void ButtonSettings();

    static void Describe(bg::FieldList<ScrHUD>& f);

private:
    void FindSceneParts();
    void SetInputsActive(bool active);
};
