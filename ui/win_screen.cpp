/*
 * Runs the stage-clear screen as a chain of timed states: Reveal, SetScore, SetCredit, Button.
 * OnCreate hides the panel and picks the one button to offer; OnFrame then advances Timer, which
 * goes back to zero at each change of state. Both buttons go through Leave, which records the
 * progress, saves and hands over to the game's screen transition.
 */
#include "ui/win_screen.h"

#include "core/function.h"
#include "core/game.h"

#include <algorithm>

void ScrWinScreen::Describe(bg::FieldList<ScrWinScreen>& f) {
    f.Add("TitleTransform", &ScrWinScreen::TitleTransform).Required();
    f.Add("IconsTransform", &ScrWinScreen::IconsTransform).MinCount(2).Required();
    f.Add("TitleRotation", &ScrWinScreen::TitleRotation);
    f.Add("TitleScale", &ScrWinScreen::TitleScale);
    f.Add("NextButton", &ScrWinScreen::NextButton).Required();
    f.Add("HomeButton", &ScrWinScreen::HomeButton).Required();
    f.Add("ScoreText", &ScrWinScreen::ScoreText).Required();
    f.Add("Score", &ScrWinScreen::Score);
    f.Add("CreditText", &ScrWinScreen::CreditText).Required();
    f.Add("Credit", &ScrWinScreen::Credit);
    f.Add("Background", &ScrWinScreen::Background).Required();
    f.Add("BackgroundColor", &ScrWinScreen::BackgroundColor);
    f.Add("Panel", &ScrWinScreen::Panel).Required();
    f.Add("StateTimer", &ScrWinScreen::StateTimer);
    f.Add("StateSpeed", &ScrWinScreen::StateSpeed).Above(0.0f);
    f.Add("Timer", &ScrWinScreen::Timer);
    f.Add("AnimTime", &ScrWinScreen::AnimTime);
    f.Add("StateIndex", &ScrWinScreen::StateIndex);
    f.Operation("ButtonNext", &ScrWinScreen::ButtonNext);
    f.Operation("ButtonHome", &ScrWinScreen::ButtonHome);
}

void ScrWinScreen::OnCreate() {
    // The edited colour must be kept before it is cleared, since Reveal fades back up to it.
    if (bg::UiImage* backdrop = Background.Get()) {
        BackgroundColor = backdrop->color;
        backdrop->color = bg::Color(0, 0, 0, 0);
    }
    if (bg::UiRect* panel = Panel.Get()) panel->scale = bg::Vec3(0);
    // With 5 stages per world, stages 5 and 10 would offer Home and the others Next.
    const bool lastStage = Variable::Stage % Variable::StagesPerWorld == 0;
    if (HomeButton) HomeButton->SetActive(lastStage);
    if (NextButton) NextButton->SetActive(!lastStage);
    if (bg::UiText* score = ScoreText.Get()) score->text = "0";
    if (bg::UiText* credit = CreditText.Get()) credit->text = "+" + std::to_string(Variable::CreditCollected);
}

void ScrWinScreen::OnFrame() {
    const float step = StateSpeed * Variable::DeltaTime;
    switch (StateIndex) {
        case State::Reveal: {
            // StateTimer is both the length of the state and the cap on Timer. Below 1 it would
            // end the easing early and leave the panel short of its full size.
            Timer = std::clamp(Timer + step, 0.0f, StateTimer);
            AnimTime = Tween::EaseOutCubic(std::clamp(Timer, 0.0f, 1.0f));
            if (bg::UiImage* backdrop = Background.Get()) backdrop->color = AnimTime * BackgroundColor;
            // Not clamped: the overshoot is the pop.
            if (bg::UiRect* panel = Panel.Get()) panel->scale = bg::Vec3(Tween::EaseOutBack(AnimTime));
            if (Timer >= StateTimer) {
                Timer = 0;
                StateIndex = State::SetScore;
            }
            break;
        }
        case State::SetScore:
            Timer += step;
            AnimTime = Tween::EaseOutCubic(std::clamp(Timer, 0.0f, 1.0f));
            // Closes a growing share of the remaining gap each frame, so the count speeds towards
            // its target. Once Timer reaches 1 the share is 1 and Score lands on the target, which
            // again needs a StateTimer of at least 1.
            Score += AnimTime * (static_cast<float>(Variable::Score) - Score);
            if (bg::UiText* score = ScoreText.Get())
                score->text = std::to_string(Function::RoundToInt(Score));
            if (Timer >= StateTimer) {
                Timer = 0;
                StateIndex = State::SetCredit;
            }
            break;
        case State::SetCredit:
            Timer += step;
            AnimTime = Tween::EaseOutCubic(std::clamp(Timer, 0.0f, 1.0f));
            // Credit counts only the coins found; the text adds the rest of the wallet. With 50 in
            // the wallet and 12 of them collected, the number climbs from 38 to 50.
            Credit += AnimTime * (static_cast<float>(Variable::CreditCollected) - Credit);
            if (bg::UiText* credit = CreditText.Get())
                credit->text = std::to_string(Function::RoundToInt(
                    Credit + static_cast<float>(Variable::Credit - Variable::CreditCollected)));
            if (Timer >= StateTimer) {
                Timer = 0;
                StateIndex = State::Button;
            }
            break;
        case State::Button:
            break;
    }

    // One degree per frame, not per time step: the spin is decoration and may follow the frame rate.
    TitleRotation.z += 1;
    // One wave drives both scales with opposite signs, so the title grows as the icons shrink. The
    // two icons also turn in opposite directions.
    const float v = Function::SineValue(0.025f, 3.75f);
    TitleScale = bg::Vec3(v);
    if (bg::UiRect* title = TitleTransform.Get()) title->scale = bg::Vec3(1 + v);
    for (size_t i = 0; i < IconsTransform.size() && i < 2; ++i) {
        if (bg::UiRect* icon = IconsTransform[i].Get()) {
            icon->rotation = i == 0 ? TitleRotation.z : -TitleRotation.z;
            icon->scale = bg::Vec3(1 - v);
        }
    }
}

void ScrWinScreen::SetProgress() {
    // Raises the level on every call, so it must run once per win; the state check in Leave
    // ensures that.
    Variable::DungeonLevel += 1;
    if (Variable::DungeonScore < Variable::Score) Variable::DungeonScore = Variable::Score;
    Game::Save();
}

void ScrWinScreen::Leave(Variable::GameType type) {
    // Only the first press counts: it moves the game on from Win.
    if (Variable::GameStateIndex != Variable::GameState::Win) return;
    // Progress is saved before the state changes. Leave does not look at StateIndex, so a press
    // while the numbers still count is accepted too, and the totals do not suffer because
    // SetProgress reads Variable::Score, not the animated Score.
    SetProgress();
    Variable::GameTypeIndex = type;
    Variable::GameStateIndex = Variable::GameState::ScreenTransition;
    Function::SoundPlay("Button");
}

void ScrWinScreen::ButtonNext() {
    Leave(Variable::GameType::Dungeon);
}

void ScrWinScreen::ButtonHome() {
    Leave(Variable::GameType::World);
}
