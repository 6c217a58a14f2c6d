#pragma once

#include "core/variable.h"
#include "platform/ui.h"

#include <cstdint>
#include <string>
#include <vector>

// The stage-clear screen: a dark backdrop fades in under a panel that pops up, the score and then the
// wallet count up, and a button leads on to the next stage or, after a world's last stage, home.
class ScrWinScreen : public bg::Component {
public:
    static constexpr const char* kTypeName = "ScrWinScreen";
    enum class State : int32_t { Reveal = 0, SetScore = 1, SetCredit = 2, Button = 3 };

    bg::Ref<bg::UiRect> TitleTransform;
    std::vector<bg::Ref<bg::UiRect>> IconsTransform;
    bg::Vec3 TitleRotation{0, 0, 0};
    bg::Vec3 TitleScale{0, 0, 0};
    bg::ObjectRef NextButton;
    bg::ObjectRef HomeButton;
    bg::Ref<bg::UiText> ScoreText;
    float Score = 0;
    bg::Ref<bg::UiText> CreditText;
    float Credit = 0;
    bg::Ref<bg::UiImage> Background;
    bg::Color BackgroundColor{0, 0, 0, 0};
    bg::Ref<bg::UiRect> Panel;
    float StateTimer = 1;
    float StateSpeed = 0.02f;
    float Timer = 0;
    float AnimTime = 0;
    State StateIndex = State::Reveal;

    // The set-up runs when the controller first switches the screen on, before it is ever drawn, so
    // the edited panel never flashes up for a frame.
    void OnCreate() override;
    void OnFrame() override;

    void ButtonNext();
    void ButtonHome();

    static void Describe(bg::FieldList<ScrWinScreen>& f);

private:
    void SetProgress();
    void Leave(Variable::GameType type);
};

BG_ENUM_NAMES(ScrWinScreen::State, {ScrWinScreen::State::Reveal, "Reveal"},
              {ScrWinScreen::State::SetScore, "SetScore"}, {ScrWinScreen::State::SetCredit, "SetCredit"},
              {ScrWinScreen::State::Button, "Button"});
