/*
 * Keeps the labels in step with the shared values in Variable by comparing its own copies with
 * them every frame, so nobody has to report a change of credit, score or game state. OnStart first
 * fills in missing scene references, then shows the controls and writes the labels for the game
 * type. From then on OnFrame rolls the credit, pulses the score and switches the controls when
 * play begins or ends.
 */
#include "ui/hud.h"

#include "core/function.h"
#include "flow/virtual_input.h"
#include "ui/settings_panel.h"

#include <algorithm>
#include <string>

void ScrHUD::Describe(bg::FieldList<ScrHUD>& f) {
    f.Add("VirtualInput", &ScrHUD::VirtualInput);
    f.Add("SettingsButton", &ScrHUD::SettingsButton).Required();
    f.Add("SettingsPanel", &ScrHUD::SettingsPanel);
    f.Add("LevelText", &ScrHUD::LevelText).Required();
    f.Add("CreditText", &ScrHUD::CreditText).Required();
    f.Add("CreditSpeed", &ScrHUD::CreditSpeed);
    f.Add("Credit", &ScrHUD::Credit);
    f.Add("ScoreTransform", &ScrHUD::ScoreTransform).Required();
    f.Add("ScoreText", &ScrHUD::ScoreText).Required();
    f.Add("ScoreScaleMax", &ScrHUD::ScoreScaleMax);
    f.Add("ScoreScaleSpeed", &ScrHUD::ScoreScaleSpeed);
    f.Add("Score", &ScrHUD::Score);
    f.Add("Scale", &ScrHUD::Scale);
    f.Add("Inputs", &ScrHUD::Inputs);
    f.Operation("ButtonSettings", &ScrHUD::ButtonSettings);
}

// The HUD comes in as a template, which cannot name the scene's joystick or settings panel: when those
// fields are left empty, take the scene's own (the panel usually starts inactive, so look everywhere).
void ScrHUD::FindSceneParts() {
    bg::Scene* scene = GetObject().GetScene();
    if (!scene) return;
    if (!VirtualInput) {
        for (bg::Object* root : scene->Roots()) {
            if (auto* joystick = root->GetInChildren<ScrVirtualInput>(true)) {
                VirtualInput = &joystick->GetObject();
                break;
            }
        }
    }
    if (!SettingsPanel) {
        for (bg::Object* root : scene->Roots()) {
            if (auto* panel = root->GetInChildren<ScrSettingsPanel>(true)) {
                SettingsPanel = &panel->GetObject();
                break;
            }
        }
    }
}

void ScrHUD::SetInputsActive(bool active) {
    if (VirtualInput) VirtualInput->SetActive(active);
    if (SettingsButton) SettingsButton->SetActive(active);
}

void ScrHUD::OnStart() {
    using GT = Variable::GameType;
    // The lookup comes first because the next two lines act on the references it fills in.
    FindSceneParts();
    SetInputsActive(true);
    if (SettingsPanel) SettingsPanel->SetActive(false);
    switch (Variable::GameTypeIndex) {
        case GT::RaceTrack:
            if (LevelText) LevelText->text = "Race  #" + std::to_string(Variable::RaceLevel);
            // Copying the score here keeps the first frame from taking it for a change and
            // pulsing.
            Score = Variable::Score;
            if (ScoreText) ScoreText->text = std::to_string(Score);
            break;
        case GT::Dungeon:
            if (LevelText)
                LevelText->text =
                    "Lv.  " + std::to_string(Variable::World) + " - " + std::to_string(Variable::Stage);
            Score = Variable::Score;
            if (ScoreText) ScoreText->text = std::to_string(Score);
            break;
        case GT::World:
            if (LevelText) LevelText->text = "Home";
            if (ScoreTransform) ScoreTransform->GetObject().SetActive(false);
            break;
    }
    Credit = static_cast<float>(Variable::Credit);
    if (CreditText) CreditText->text = std::to_string(Function::RoundToInt(Credit));
}

void ScrHUD::OnFrame() {
    const float target = static_cast<float>(Variable::Credit);
    if (Credit != target) {
        // Closes the CreditSpeed share of the gap each frame, in whole credits: at 0.75, a step
        // from 0 towards 100 gives 75, then 93.75 rounds to 94. A last gap of 1 rounds up, so the
        // exact comparison above ends the roll.
        Credit = static_cast<float>(
            Function::RoundToInt(Credit + (target - Credit) * std::clamp(CreditSpeed, 0.0f, 1.0f)));
        if (CreditText) CreditText->text = std::to_string(Function::RoundToInt(Credit));
    }

    if (Score == Variable::Score) {
        if (Scale > 1) {
            // Shrinks from 1.5 to 1 in about 20 frames at 0.025. The inner max keeps the upper
            // bound from falling below the lower one, which std::clamp does not allow.
            Scale = std::clamp(Scale - ScoreScaleSpeed, 1.0f, std::max(ScoreScaleMax, 1.0f));
            if (ScoreTransform) ScoreTransform->scale = bg::Vec3(Scale);
        }
    } else {
        Score = Variable::Score;
        if (ScoreText) {
            if (Variable::GameTypeIndex == Variable::GameType::RaceTrack)
                ScoreText->text = std::to_string(Score) + " / 4";
            else if (Variable::GameTypeIndex == Variable::GameType::Dungeon)
                ScoreText->text = std::to_string(Score);
        }
        // A change during a pulse starts it again from full size.
        Scale = ScoreScaleMax;
        if (ScoreTransform) ScoreTransform->scale = bg::Vec3(ScoreScaleMax);
    }

    const bool play = Variable::GameStateIndex == Variable::GameState::Play;
    // Inputs remembers what was applied last, so the objects are switched once per change and not
    // every frame. It starts true to match the call in OnStart.
    if (play && !Inputs) {
        SetInputsActive(true);
        Inputs = true;
    } else if (!play && Inputs) {
        SetInputsActive(false);
        Inputs = false;
    }
}

void ScrHUD::ButtonSettings() {
    Function::SoundPlay("Button", 0, Function::KeepPitch);
    // Leaving Play makes the next OnFrame hide the joystick and this button; the settings panel's
    // close button sets Play again.
    Variable::GameStateIndex = Variable::GameState::Settings;
    if (SettingsPanel) SettingsPanel->SetActive(true);
}
