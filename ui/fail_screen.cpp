/*
 * Fades the fail screen in, then counts down an offer to continue and goes home by itself when
 * time runs out. OnCreate records the edited alphas and hides everything; OnFrame moves StateIndex
 * from Reveal to Button; the two button methods end in Continue or GameOver. Both act only while
 * the game state is Fail and move it to ScreenTransition, so whichever comes first settles the
 * outcome.
 */
#include "ui/fail_screen.h"

#include "core/function.h"
#include "core/game.h"
#include "core/variable.h"
#include "platform/time.h"

#include <algorithm>
#include <cmath>
#include <sstream>

void ScrFailScreen::Describe(bg::FieldList<ScrFailScreen>& f) {
    f.Add("ContinueTimerText", &ScrFailScreen::ContinueTimerText).Required();
    f.Add("ContinueTimerBackground", &ScrFailScreen::ContinueTimerBackground).Required();
    f.Add("ContinueTimerFill", &ScrFailScreen::ContinueTimerFill).Required();
    // Must stay above zero, because OnFrame divides by it to get the fill.
    f.Add("ContinueTimer", &ScrFailScreen::ContinueTimer).Above(0.0f);
    f.Add("Timer", &ScrFailScreen::Timer);
    // At zero the reveal would never finish and the countdown would never start.
    f.Add("RevealSpeed", &ScrFailScreen::RevealSpeed).Above(0.0f);
    f.Add("AnimTime", &ScrFailScreen::AnimTime);
    f.Add("Images", &ScrFailScreen::Images);
    f.Add("ImagesColor", &ScrFailScreen::ImagesColor);
    f.Add("Texts", &ScrFailScreen::Texts);
    f.Add("TextsColor", &ScrFailScreen::TextsColor);
    // OnFrame swings the first two icons against each other; more are accepted but stay still.
    f.Add("IconsTransform", &ScrFailScreen::IconsTransform).MinCount(2).Required();
    f.Add("IconsRotation", &ScrFailScreen::IconsRotation);
    f.Add("StateIndex", &ScrFailScreen::StateIndex);
    f.Operation("ButtonContinue", &ScrFailScreen::ButtonContinue);
    f.Operation("ButtonHome", &ScrFailScreen::ButtonHome);
}

void ScrFailScreen::OnCreate() {
    std::vector<bg::UiImage*> images;
    GetObject().GetAllInChildren(images);
    // Images and ImagesColor run in parallel: entry i of one belongs to entry i of the other. The
    // text lists below follow the same rule.
    Images.assign(images.begin(), images.end());
    ImagesColor.clear();
    for (bg::UiImage* image : images)
        ImagesColor.push_back(image->color);
    std::vector<bg::UiText*> texts;
    GetObject().GetAllInChildren(texts);
    Texts.assign(texts.begin(), texts.end());
    TextsColor.clear();
    outlineAlpha_.clear();
    shadowAlpha_.clear();
    for (bg::UiText* text : texts) {
        TextsColor.push_back(text->color);
        outlineAlpha_.push_back(text->outlineColor.a);
        shadowAlpha_.push_back(text->shadowColor.a);
    }
    // Has to come after the alphas are recorded. Hiding first would store 0 as each element's
    // target, and nothing would ever appear.
    SetUIAlpha(0);
    if (bg::UiText* label = ContinueTimerText.Get()) {
        // A stream prints 9 as "9", where std::to_string on a float would give "9.000000".
        std::ostringstream out;
        out << ContinueTimer;
        label->text = out.str();
    }
    if (bg::UiImage* fill = ContinueTimerFill.Get()) fill->fillAmount = 1;
}

void ScrFailScreen::SetUIAlpha(float Value) {
    // The edited alpha is a ceiling: with 0.5, a Value of 0.3 gives 0.3 and a Value of 0.8 gives
    // 0.5. Fainter elements therefore reach their final look earlier.
    for (size_t i = 0; i < Images.size() && i < ImagesColor.size(); ++i)
        if (bg::UiImage* image = Images[i].Get()) image->color.a = std::clamp(Value, 0.0f, ImagesColor[i].a);
    for (size_t i = 0; i < Texts.size() && i < TextsColor.size(); ++i) {
        if (bg::UiText* text = Texts[i].Get()) {
            text->color.a = std::clamp(Value, 0.0f, TextsColor[i].a);
            if (i < outlineAlpha_.size()) text->outlineColor.a = std::clamp(Value, 0.0f, outlineAlpha_[i]);
            if (i < shadowAlpha_.size()) text->shadowColor.a = std::clamp(Value, 0.0f, shadowAlpha_[i]);
        }
    }
}

void ScrFailScreen::OnFrame() {
    const double elapsed = bg::GameTime().elapsed;
    switch (StateIndex) {
        case State::Reveal:
            Timer = std::clamp(Timer + RevealSpeed * Variable::DeltaTime, 0.0f, 1.0f);
            // Eases out, fast at first and slow at the end: Timer 0.5 already gives 0.875.
            AnimTime = 1 - (1 - Timer) * (1 - Timer) * (1 - Timer);
            SetUIAlpha(AnimTime);
            if (Timer >= 1) {
                // Timer ran from 0 to 1 for the fade and counts seconds from here on, so it has to
                // restart at zero.
                Timer = 0;
                StateIndex = State::Button;
            }
            break;
        case State::Button: {
            // Real seconds: the offer lasts as long at any frame rate.
            Timer = std::clamp(Timer + bg::GameTime().deltaTime, 0.0f, ContinueTimer);
            // Rounded up, so 8.6 seconds left still reads 9 and 0 appears only when the time is
            // over.
            if (bg::UiText* label = ContinueTimerText.Get())
                label->text = std::to_string(static_cast<int>(std::ceil(ContinueTimer - Timer)));
            if (bg::UiImage* fill = ContinueTimerFill.Get()) fill->fillAmount = 1 - Timer / ContinueTimer;
            // A pulse of up to 5% either way around full size.
            const float p = 0.05f * static_cast<float>(std::sin(7.5 * elapsed));
            if (bg::UiRect* back = ContinueTimerBackground.Get()) back->scale = bg::Vec3(1 + p);
            // If the game is not in Fail, ButtonHome returns without effect. Timer then stays at
            // its limit and the call is repeated next frame.
            if (ContinueTimer <= Timer) ButtonHome();
            break;
        }
        case State::Continue:
        case State::GameOver:
            break;
    }

    // Placed after the switch so the icons keep swinging in all four states, between -7.5 and 7.5.
    IconsRotation.z = 7.5f * static_cast<float>(std::sin(5 * elapsed));
    for (size_t i = 0; i < IconsTransform.size() && i < 2; ++i)
        if (bg::UiRect* icon = IconsTransform[i].Get())
            icon->rotation = i == 0 ? -IconsRotation.z : IconsRotation.z;
}

void ScrFailScreen::SetProgress() {
    // Integer division drops the stage within the world: with 5 stages per world, level 13 becomes
    // 5 * 2 = 10. The first stage of a world stays as it is.
    Variable::DungeonLevel = Variable::StagesPerWorld * (Variable::DungeonLevel / Variable::StagesPerWorld);
    // The record only ever rises; a lower score leaves it alone.
    if (Variable::DungeonScore < Variable::Score) Variable::DungeonScore = Variable::Score;
    Game::Save();
}

void ScrFailScreen::ButtonContinue() {
    // Only the first press counts: it moves the game on from Fail.
    if (Variable::GameStateIndex != Variable::GameState::Fail) return;
    // Progress is neither reset nor saved on this path, so DungeonLevel still names the stage to
    // replay.
    StateIndex = State::Continue;
    Variable::GameTypeIndex = Variable::GameType::Dungeon;
    Variable::GameStateIndex = Variable::GameState::ScreenTransition;
    Function::SoundPlay("Buy");
}

void ScrFailScreen::ButtonHome() {
    if (Variable::GameStateIndex != Variable::GameState::Fail) return;
    // Runs before the transition is requested, so the lowered level is already saved when the game
    // moves on.
    SetProgress();
    StateIndex = State::GameOver;
    Variable::GameTypeIndex = Variable::GameType::World;
    Variable::GameStateIndex = Variable::GameState::ScreenTransition;
    Function::SoundPlay("Button");
}
