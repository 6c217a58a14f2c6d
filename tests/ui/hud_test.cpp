/*
 * Checks what the HUD shows as the global Variable values change. Each test sets those values,
 * builds the scene through the shared fixture, steps it frame by frame and reads back texts,
 * scales and active flags. The values a HUD must start with are set before Build, while a change
 * made after Build is expected to appear on the next Frame. The roll and pulse numbers are exact
 * per-frame results, so they depend on how many frames run before each check.
 */
#include "ui_scene.h"

namespace {

using uitest::UiSceneTest;

using GT = Variable::GameType;
using GS = Variable::GameState;

class HudTest : public UiSceneTest {};

TEST_F(HudTest, LevelLabelAndScoreFollowTheGameType) {
    struct Case {
        GT type;
        int world, stage, race, score;
        const char* label;
        bool scoreShown;
        const char* scoreText;
    };
    const Case cases[] = {
        {GT::World, 1, 1, 0, 5, "Home", false, nullptr},
        {GT::Dungeon, 2, 2, 0, 7, "Lv.  2 - 2", true, "7"},
        {GT::Dungeon, 10, 1, 0, 0, "Lv.  10 - 1", true, "0"},
        {GT::RaceTrack, 0, 0, 3, 2, "Race  #3", true, "2"},
    };
    for (const Case& c : cases) {
        // The label doubles as the case name in failure output. All four values are set before
        // Build because the texts are checked with no explicit frame in between.
        SCOPED_TRACE(c.label);
        Variable::World = c.world;
        Variable::Stage = c.stage;
        Variable::RaceLevel = c.race;
        Variable::Score = c.score;
        Build(c.type);
        EXPECT_EQ(Text(hudObject, "Level/Text"), c.label);
        EXPECT_EQ(Child(hudObject, "Score")->ActiveSelf(), c.scoreShown);
        // A null scoreText marks the case whose score is hidden, so its text is left unchecked.
        if (c.scoreText) {
            EXPECT_EQ(Text(hudObject, "Score/Text"), c.scoreText);
        }
    }
}

TEST_F(HudTest, CreditCounterRollsTowardsTheCredit) {
    struct Case {
        const char* name;
        int from, to;
        float speed;
        std::vector<std::string> shown;
    };
    // Each frame closes the speed's share of the gap and rounds, halves going to even. From 100 to
    // 1100 at 0.75: 100 + 750 = 850, then 850 + 187.5 = 1037.5 shows 1038, then 1038 + 46.5 =
    // 1084.5 shows 1084.
    const Case cases[] = {
        {"earning", 100, 1100, 0.75f, {"850", "1038", "1084", "1096", "1099", "1100", "1100"}},
        {"a purchase", 1000, 750, 0.75f, {"812", "766", "754", "751", "750", "750"}},
        // Half a step from an even value rounds back to it: the counter stays one short.
        {"half speed", 0, 3, 0.5f, {"2", "2", "2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Variable::Credit = c.from;
        // Built while Credit still holds the starting amount, so the counter opens on it and only
        // the later change rolls.
        Build();
        hud->CreditSpeed = c.speed;
        EXPECT_EQ(Text(hudObject, "Credit/Text"), std::to_string(c.from));
        Variable::Credit = c.to;
        for (const std::string& expected : c.shown) {
            Frame();
            EXPECT_EQ(Text(hudObject, "Credit/Text"), expected);
            // The field holds the rounded number too, so the next step starts from what is shown
            // and not from an exact fraction.
            EXPECT_EQ(hud->Credit, std::stof(expected));
        }
    }
}

TEST_F(HudTest, ScoreChangeRestartsThePulse) {
    Build(GT::Dungeon);
    bg::UiRect* score = Child(hudObject, "Score")->Get<bg::UiRect>();
    // The first frame must not pulse: a freshly built score rests at scale 1.
    Frame();
    EXPECT_FLOAT_EQ(score->scale.x, 1);

    Variable::Score = 1;
    Frame();
    EXPECT_EQ(Text(hudObject, "Score/Text"), "1");
    EXPECT_FLOAT_EQ(score->scale.x, 1.5f);
    Frame();
    // The pulse loses 0.025 a frame, so the 0.5 above rest is gone after 20 frames.
    EXPECT_FLOAT_EQ(score->scale.x, 1.475f);

    // A second kill a frame later starts the pulse over.
    Variable::Score = 2;
    Frame();
    EXPECT_EQ(Text(hudObject, "Score/Text"), "2");
    EXPECT_FLOAT_EQ(score->scale.x, 1.5f);
    // After 19 frames the scale is 1.5 - 19 * 0.025 = 1.025, still above rest; the next frame
    // lands on 1 and later ones must not go below it.
    Frames(19);
    EXPECT_GT(score->scale.x, 1);
    Frame();
    EXPECT_FLOAT_EQ(score->scale.x, 1);
    EXPECT_FLOAT_EQ(score->scale.y, 1);
    Frames(5);
    EXPECT_FLOAT_EQ(score->scale.x, 1);
}

TEST_F(HudTest, RaceScoreCountsOutOfFour) {
    // A race HUD fresh from Build shows the bare number, as the first test expects; the form with
    // the total is expected once a changed score has passed through a frame.
    Build(GT::RaceTrack);
    Variable::Score = 3;
    Frame();
    EXPECT_EQ(Text(hudObject, "Score/Text"), "3 / 4");
}

TEST_F(HudTest, JoystickAndSettingsButtonShowOnlyDuringPlay) {
    Build();
    bg::Object* gear = Child(hudObject, "SettingsButton");
    ASSERT_TRUE(analog->ActiveSelf());
    ASSERT_TRUE(gear->ActiveSelf());
    // Lets the joystick's opening reveal finish, so a scale below 1 later can only come from a new
    // one.
    Frames(30);
    ASSERT_FLOAT_EQ(analog->GetTransform().localScale.x, 1);

    for (GS state : {GS::Settings, GS::Win, GS::Fail, GS::EnterDungeon, GS::ShopMenu, GS::ScreenTransition}) {
        SCOPED_TRACE(static_cast<int>(state));
        Variable::GameStateIndex = state;
        Frame();
        EXPECT_FALSE(analog->ActiveSelf());
        EXPECT_FALSE(gear->ActiveSelf());
        EXPECT_FALSE(hud->Inputs);
        // Returning to Play between states makes each one start from a visible joystick and
        // button.
        Variable::GameStateIndex = GS::Play;
        Frame();
        EXPECT_TRUE(analog->ActiveSelf());
        EXPECT_TRUE(gear->ActiveSelf());
        // Shown again, the joystick replays its reveal from nothing.
        EXPECT_TRUE(joystick->Reveal);
        EXPECT_LT(joystick->Scale, 1);
        Frames(30);
    }
}

TEST_F(HudTest, FindsTheSceneJoystickAndTheHiddenSettingsPanel) {
    Build();
    EXPECT_EQ(hud->VirtualInput.Get(), analog);
    EXPECT_EQ(hud->SettingsPanel.Get(), panelObject);
    EXPECT_FALSE(panelObject->ActiveSelf());
}

TEST_F(HudTest, SettingsButtonOpensThePanel) {
    Build();
    Press(hudObject, "SettingsButton");
    EXPECT_EQ(sounds->Count("Button"), 1);
    EXPECT_EQ(Variable::GameStateIndex, GS::Settings);
    // The state and the panel are checked straight after the press; hiding the button and joystick
    // is checked one frame later.
    EXPECT_TRUE(panelObject->ActiveInHierarchy());
    Frame();
    EXPECT_FALSE(Child(hudObject, "SettingsButton")->ActiveSelf());
    EXPECT_FALSE(analog->ActiveSelf());
}

// Every label the HUD writes is big enough to read over the 3D view and the button big enough to hit.
TEST_F(HudTest, TemplateMeetsTheReadabilityFloor) {
    Build();
    std::vector<bg::UiText*> texts;
    hudObject->GetAllInChildren(texts, true);
    // Without this an empty list would skip the loop and pass.
    ASSERT_FALSE(texts.empty());
    for (const bg::UiText* t : texts) {
        SCOPED_TRACE(t->GetObject().Path());
        EXPECT_GE(t->fontSize, 28);
        EXPECT_GT(t->outline, 0);
    }
    // The shorter side is what counts, so a wide but flat button fails.
    const bg::Vec2 gear = Child(hudObject, "SettingsButton")->Get<bg::UiRect>()->Size();
    EXPECT_GE(std::min(gear.x, gear.y), 96);
}

}  // namespace
