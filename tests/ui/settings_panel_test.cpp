/*
 * Drives the settings panel with simulated presses and checks the setting flags, toggle sprites,
 * sounds, rumbles and save file that result. Tests put the Variable values they need in place
 * before Build, then open the panel from the HUD button as a player would. The fixture gives the
 * game a data folder of its own, so saving and loading stay apart from real player data.
 */
#include "core/game.h"
#include "ui_scene.h"

#include <unistd.h>

#include <filesystem>

namespace {

using GS = Variable::GameState;

class SettingsPanelTest : public uitest::UiSceneTest {
protected:
    void SetUp() override {
        UiSceneTest::SetUp();
        // The process id keeps test programs that run side by side from sharing a save. Tests in
        // one process get the same name, so the folder is emptied before use.
        dir = std::filesystem::temp_directory_path() / ("bg_settings_" + std::to_string(::getpid()));
        // A run that died before TearDown can leave a folder behind, and an old Save.dat would
        // break the check that toggles alone never save. Removing a path that does not exist does
        // nothing.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        Game::SetDataFolder(dir);
    }
    void TearDown() override {
        std::filesystem::remove_all(dir);
        UiSceneTest::TearDown();
    }
    // Opens the panel and lets it settle, as a player waits for the pop before tapping.
    void Open() {
        Press(hudObject, "SettingsButton");
        // Thirty frames are half a second at the fixture's 1/60 s step; the overshoot test below
        // expects the window to rest at scale 1 by then.
        Frames(30);
    }
    // Returns the sprite's address, so comparing it with On() or Off() asks whether it is the same
    // library entry, not whether the pictures look alike.
    const bg::Sprite* Sprite(std::string_view row) const {
        return Child(panelObject, "Window/" + std::string(row) + "/Toggle")->Get<bg::UiImage>()->sprite.Get();
    }
    static const bg::Sprite* On() { return bg::Sprites().Find("ToggleOn"); }
    static const bg::Sprite* Off() { return bg::Sprites().Find("ToggleOff"); }

    std::filesystem::path dir;
};

TEST_F(SettingsPanelTest, EachToggleFlipsItsSettingAndLook) {
    struct Case {
        const char* row;
        bool* setting;
        // Of the four, only the Sound row is expected to click when switched on.
        bool clickWhenTurnedOn;
    };
    const Case cases[] = {
        {"Sound", &Variable::Sound, true},
        {"Music", &Variable::Music, false},
        {"Vibration", &Variable::Vibration, false},
        {"Target", &Variable::TargetVisibility, false},
    };
    Build();
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        // Taken afresh for each row because the recorder never forgets: Sound's click is still
        // counted when the Music row begins.
        const long clicks = sounds->Count("Button");
        const std::string toggle = std::string("Window/") + c.row + "/Toggle";
        // SetUp switched all four settings on, so the first press turns this one off and the
        // second turns it back on.
        Press(panelObject, toggle);
        EXPECT_FALSE(*c.setting);
        EXPECT_EQ(Sprite(c.row), Off());
        EXPECT_EQ(sounds->Count("Button"), clicks) << "turning off is silent";
        Press(panelObject, toggle);
        EXPECT_TRUE(*c.setting);
        EXPECT_EQ(Sprite(c.row), On());
        EXPECT_EQ(sounds->Count("Button"), clicks + (c.clickWhenTurnedOn ? 1 : 0));
    }
    // The four toggles leave the others alone and the game stays in the settings.
    EXPECT_TRUE(Variable::Sound && Variable::Music && Variable::Vibration && Variable::TargetVisibility);
    EXPECT_EQ(Variable::GameStateIndex, GS::Settings);
}

TEST_F(SettingsPanelTest, TurningVibrationOnRumblesOnce) {
    // Starting from off makes the first press the one that turns vibration on. The second turns it
    // off, so the count has to stay at 1.
    Variable::Vibration = false;
    Build();
    Open();
    Press(panelObject, "Window/Vibration/Toggle");
    EXPECT_EQ(haptics.rumbles, 1);
    Press(panelObject, "Window/Vibration/Toggle");
    EXPECT_EQ(haptics.rumbles, 1);
}

TEST_F(SettingsPanelTest, OpeningShowsTheCurrentSettings) {
    // The values alternate down the rows, so a row that reads its neighbour's setting would show
    // the wrong sprite.
    Variable::Sound = false;
    Variable::Music = true;
    Variable::Vibration = false;
    Variable::TargetVisibility = true;
    Build();
    Open();
    EXPECT_EQ(Sprite("Sound"), Off());
    EXPECT_EQ(Sprite("Music"), On());
    EXPECT_EQ(Sprite("Vibration"), Off());
    EXPECT_EQ(Sprite("Target"), On());
}

TEST_F(SettingsPanelTest, ClosingSavesAndReturnsToPlay) {
    Variable::Credit = 4321;
    Build();
    Open();
    Press(panelObject, "Window/Music/Toggle");
    Press(panelObject, "Window/Target/Toggle");
    EXPECT_FALSE(std::filesystem::exists(dir / "Save.dat")) << "toggles alone never save";
    const long clicks = sounds->Count("Button");
    Press(panelObject, "Window/Close");
    EXPECT_EQ(sounds->Count("Button"), clicks + 1);
    EXPECT_EQ(Variable::GameStateIndex, GS::Play);
    EXPECT_FALSE(panelObject->ActiveSelf());
    // The HUD button and joystick are checked a frame later than the state, which gives them time
    // to react to the return to Play.
    Frame();
    EXPECT_TRUE(Child(hudObject, "SettingsButton")->ActiveSelf());
    EXPECT_TRUE(analog->ActiveSelf());

    // Without this reset the checks below could pass on values still in memory instead of those
    // read from the file.
    Variable::ResetToStartValues();
    Game::Load();
    EXPECT_EQ(Variable::Credit, 4321);
    EXPECT_TRUE(Variable::Sound);
    EXPECT_FALSE(Variable::Music);
    EXPECT_TRUE(Variable::Vibration);
    EXPECT_FALSE(Variable::TargetVisibility);
}

TEST_F(SettingsPanelTest, ReopeningKeepsTheLooksInStep) {
    Build();
    Open();
    Press(panelObject, "Window/Sound/Toggle");
    Press(panelObject, "Window/Close");
    // Press refuses a hidden button, so the HUD gets a frame to bring its settings button back
    // before Open presses it.
    Frame();
    Open();
    EXPECT_EQ(Sprite("Sound"), Off());
    EXPECT_EQ(Sprite("Music"), On());
}

TEST_F(SettingsPanelTest, WindowPopsInWithAnOvershoot) {
    Build();
    bg::UiRect* window = Child(panelObject, "Window")->Get<bg::UiRect>();
    // Pressed directly instead of through Open, whose thirty frames would run past the overshoot
    // before it could be measured.
    Press(hudObject, "SettingsButton");
    float peak = window->scale.x;
    EXPECT_LT(peak, 1);
    for (int i = 0; i < 30; ++i) {
        Frame();
        peak = std::max(peak, window->scale.x);
    }
    // The peak has to pass full size by more than 2%, while the last frame must land on 1.
    EXPECT_GT(peak, 1.02f);
    EXPECT_FLOAT_EQ(window->scale.x, 1);
}

// Every toggle and button is big enough to hit and every label big enough to read.
TEST_F(SettingsPanelTest, TemplateMeetsTheReadabilityFloor) {
    Build();
    Open();
    std::vector<bg::UiButton*> buttons;
    panelObject->GetAllInChildren(buttons);
    // Four toggles and the close button. The count also stops the loop below from passing over an
    // empty list.
    EXPECT_EQ(buttons.size(), 5u);
    for (const bg::UiButton* b : buttons) {
        SCOPED_TRACE(b->GetObject().Path());
        const bg::Vec2 size = b->Get<bg::UiRect>()->Size();
        // The shorter side decides: a button of 200 by 90 fails although it is wide enough.
        EXPECT_GE(std::min(size.x, size.y), 96);
    }
    std::vector<bg::UiText*> texts;
    panelObject->GetAllInChildren(texts);
    for (const bg::UiText* t : texts)
        EXPECT_GE(t->fontSize, 28) << t->GetObject().Path();
}

}  // namespace
