#pragma once

#include "platform/ui.h"

#include <cstdint>
#include <string>
#include <vector>

// The screen after a death in the dungeon: everything on it fades in, then a countdown offers to
// replay the stage for free; going home, or letting the countdown run out, sends the player back to
// the first stage of the world.
class ScrFailScreen : public bg::Component {
public:
    static constexpr const char* kTypeName = "ScrFailScreen";
    enum class State : int32_t { Reveal = 0, Button = 1, Continue = 2, GameOver = 3 };

    bg::Ref<bg::UiText> ContinueTimerText;
    bg::Ref<bg::UiRect> ContinueTimerBackground;
    bg::Ref<bg::UiImage> ContinueTimerFill;
    float ContinueTimer = 9;
    float Timer = 0;
    float RevealSpeed = 0.05f;
    float AnimTime = 0;
    std::vector<bg::Ref<bg::UiImage>> Images;
    std::vector<bg::Color> ImagesColor;
    std::vector<bg::Ref<bg::UiText>> Texts;
    std::vector<bg::Color> TextsColor;
    std::vector<bg::Ref<bg::UiRect>> IconsTransform;
    bg::Vec3 IconsRotation{0, 0, 0};
    State StateIndex = State::Reveal;

    // The set-up runs when the controller first switches the screen on, before it is ever drawn, so
    // nothing shows at its edited alpha for a frame.
    void OnCreate() override;
    void OnFrame() override;

    void ButtonContinue();
    void ButtonHome();

    static void Describe(bg::FieldList<ScrFailScreen>& f);

private:
    void SetProgress();
    void SetUIAlpha(float Value);

    // A label's outline and shadow are drawn apart from its colour, so they fade alongside it, each
    // towards its own edited alpha.
    std::vector<float> outlineAlpha_;
    std::vector<float> shadowAlpha_;
};

BG_ENUM_NAMES(ScrFailScreen::State, {ScrFailScreen::State::Reveal, "Reveal"},
              {ScrFailScreen::State::Button, "Button"}, {ScrFailScreen::State::Continue, "Continue"},
              {ScrFailScreen::State::GameOver, "GameOver"});
