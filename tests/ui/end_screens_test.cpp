/*
 * Drives the stored win and fail screens frame by frame and checks their animations, their buttons
 * and what they write to the save file. The content is loaded once for the suite, while each test
 * gets a new scene, reset globals and its own data folder. A test sets the Variable globals first
 * and then calls Show, because a screen may read them as it is created; after that it alternates
 * Frame with checks of StateIndex, texts and colours. Button methods are called directly on the
 * component, and their effect is read back from Variable and from the decoded save.
 */
#include "ui/fail_screen.h"
#include "ui/win_screen.h"

#include "app/register.h"
#include "core/game.h"
#include "core/variable.h"
#include "platform/content.h"
#include "platform/time.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
using GS = Variable::GameState;

// The real win and fail screen templates, each copied into an empty scene the way the controller
// shows them: switched on in the middle of play.
class EndScreenTest : public ::testing::Test {
protected:
    static constexpr double kFrame = 0.25;  // exact in binary

    // Runs once before the first test. The component types are registered before the load because
    // the templates are made of them.
    static void SetUpTestSuite() {
        app::RegisterGame();
        content = new bg::Content();
        std::string error;
        ASSERT_TRUE(content->Load(BLASTGRID_CONTENT_DIR, &error)) << error;
    }
    static void TearDownTestSuite() {
        delete content;
        content = nullptr;
    }
    void SetUp() override {
        // The process id and the test name keep parallel runs apart, and a folder left over under
        // the same name is emptied before use.
        dir = fs::temp_directory_path() / ("bg_end_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        // The data folder is set before Initialise so that saves land in the temporary folder. The
        // globals are reset because they outlive a single test.
        Game::SetDataFolder(dir);
        Variable::ResetToStartValues();
        Game::Initialise();
        Variable::DeltaTime = 1;
        // The clock is global as well. Starting it afresh lets the frameCount limits in the loops
        // below count from this test's own start.
        bg::GameTime() = bg::Time{};
        scene = std::make_unique<bg::Scene>();
        scene->MakeCurrent();
    }
    // The scene goes first, so its objects are gone before the data folder is removed.
    void TearDown() override {
        scene.reset();
        fs::remove_all(dir);
    }
    // Puts a copy of the template into the scene and returns that copy. The stored template keeps
    // its edited colours, which the fade tests use as their expected end values.
    bg::Object& Show(const char* name) {
        const bg::Object* stored = content->Template(name);
        EXPECT_NE(stored, nullptr) << name;
        return *scene->Instantiate(*stored);
    }
    void Frame() const { scene->RunFrame(kFrame); }
    // Decodes the save from disk instead of trusting the globals, so a button that changes
    // DungeonLevel without saving is caught. A file that cannot be opened gives empty bytes, and
    // whenever Decode returns nothing the result is -1, a level no test expects.
    int SavedLevel() const {
        std::ifstream in(Game::SavePath(), std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
        const auto data = Game::Decode(bytes, nullptr);
        return data ? data->DungeonLevel : -1;
    }
    // The path must lead to an existing child, since the pointer found is dereferenced directly.
    static const bg::Object& Child(const bg::Object& root, const char* path) { return *root.FindChild(path); }

    static inline bg::Content* content = nullptr;
    std::unique_ptr<bg::Scene> scene;
    fs::path dir;
};

// Stage 8 closes a world: stages 1 and 7 must offer Next and hide Home, and stage 8 the reverse.
// The choice is checked before any frame runs.
TEST_F(EndScreenTest, WinShowsNextOnDoorStagesAndHomeAfterAWorldsLastStage) {
    for (int stage : {1, 7, 8}) {
        SCOPED_TRACE(stage);
        Variable::Stage = stage;
        bg::Object& screen = Show("WinScreen");
        EXPECT_EQ(Child(screen, "Panel/NextButton").ActiveSelf(), stage != 8);
        EXPECT_EQ(Child(screen, "Panel/HomeButton").ActiveSelf(), stage == 8);
        scene->Destroy(&screen);
        Frame();
    }
}

TEST_F(EndScreenTest, WinPopsItsPanelOverAFadingBackdropThenCountsUp) {
    Variable::Stage = 3;
    Variable::Score = 1234;
    Variable::Credit = 250;
    Variable::CreditCollected = 0;
    // Taken by value from the template, this is the colour the backdrop has to reach when the fade
    // ends.
    const bg::Color edited =
        content->Template("WinScreen")->FindChild("Background")->Get<bg::UiImage>()->color;
    // No frame runs between this call and the checks below, so the hidden state must be set while
    // the copy is being created.
    bg::Object& screen = Show("WinScreen");
    auto& win = *screen.Get<ScrWinScreen>();
    // Hidden before it is first drawn.
    EXPECT_EQ(win.Panel->scale, bg::Vec3(0));
    EXPECT_EQ(win.Background->color, bg::Color(0));
    EXPECT_EQ(win.ScoreText->text, "0");
    EXPECT_EQ(win.CreditText->text, "+0");

    // Tracks the peak scale over the reveal, since the end value of 1 alone would not show whether
    // the panel overshot.
    float largest = 0;
    while (win.StateIndex == ScrWinScreen::State::Reveal) {
        Frame();
        largest = std::max(largest, win.Panel->scale.x);
        // Turns a reveal that never ends into a failure instead of a hang. The frame count is not
        // reset before the next loop, hence the higher limit of 400 there.
        ASSERT_LT(bg::GameTime().frameCount, 200);
    }
    EXPECT_GT(largest, 1.05f);  // the pop overshoots
    EXPECT_NEAR(win.Panel->scale.x, 1, 1e-4);
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(win.Background->color[k], edited[k], 1e-4);

    while (win.StateIndex != ScrWinScreen::State::Button) {
        Frame();
        ASSERT_LT(bg::GameTime().frameCount, 400);
    }
    EXPECT_EQ(win.ScoreText->text, "1234");
    EXPECT_EQ(win.CreditText->text, "250");  // nothing gathered: the wallet as it was
}

TEST_F(EndScreenTest, WinCreditCountsFromTheWalletBeforeTheStage) {
    Variable::Stage = 2;
    Variable::Credit = 300;
    Variable::CreditCollected = 40;
    bg::Object& screen = Show("WinScreen");
    auto& win = *screen.Get<ScrWinScreen>();
    const bg::UiText& label = *Child(screen, "Panel/Credit/Label").Get<bg::UiText>();
    Frame();
    EXPECT_EQ(win.CreditText->text, "+40");
    EXPECT_EQ(label.text, "COINS");  // the stage's find, before the wallet counts
    // Jumps straight to the wallet count, skipping the rest of the reveal and the score.
    win.StateIndex = ScrWinScreen::State::SetCredit;
    Frame();
    EXPECT_EQ(label.text, "WALLET");
    // The wallet held 300 - 40 = 260 before the stage, so one frame into the count the number must
    // lie strictly between 260 and 300. If the text were still "+40", stoi would give 40 and fail
    // the lower bound.
    const int first = std::stoi(win.CreditText->text);
    EXPECT_GT(first, 260);
    EXPECT_LT(first, 300);
    while (win.StateIndex != ScrWinScreen::State::Button)
        Frame();
    EXPECT_EQ(win.CreditText->text, "300");
}

TEST_F(EndScreenTest, WinButtonsRecordOneLevelAndTheBestScore) {
    struct Case {
        bool next;
        int score, best, bestAfter;
        Variable::GameType type;
    };
    // The score beats the best, falls short of it and equals it. Next keeps the game type at
    // Dungeon, while Home changes it to World.
    const Case cases[] = {{true, 150, 100, 150, Variable::GameType::Dungeon},
                          {true, 50, 100, 100, Variable::GameType::Dungeon},
                          {false, 100, 100, 100, Variable::GameType::World}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.score);
        Variable::DungeonLevel = c.next ? 5 : 7;
        // Keeps the stage in step with the level: level 5 gives 5 % 8 + 1 = 6, a stage with a Next
        // button, and level 7 gives 8, the one with Home.
        Variable::Stage = Variable::DungeonLevel % 8 + 1;
        Variable::Score = c.score;
        Variable::DungeonScore = c.best;
        Variable::GameStateIndex = GS::Win;
        Variable::GameTypeIndex = Variable::GameType::Dungeon;
        bg::Object& screen = Show("WinScreen");
        auto& win = *screen.Get<ScrWinScreen>();
        Frame();  // still revealing: a press counts at once
        ASSERT_EQ(win.StateIndex, ScrWinScreen::State::Reveal);
        // Kept aside because the press itself raises DungeonLevel.
        const int level = Variable::DungeonLevel;
        c.next ? win.ButtonNext() : win.ButtonHome();
        EXPECT_EQ(Variable::DungeonLevel, level + 1);
        EXPECT_EQ(Variable::DungeonScore, c.bestAfter);
        EXPECT_EQ(Variable::GameTypeIndex, c.type);
        EXPECT_EQ(Variable::GameStateIndex, GS::ScreenTransition);
        EXPECT_EQ(SavedLevel(), level + 1);

        // With the save deleted, any further write shows up as a file that exists again. Both
        // buttons are tried, since the first press must block the other one too.
        fs::remove(Game::SavePath());
        win.ButtonNext();
        win.ButtonHome();
        EXPECT_EQ(Variable::DungeonLevel, level + 1);
        EXPECT_EQ(Variable::GameTypeIndex, c.type);
        EXPECT_FALSE(fs::exists(Game::SavePath())) << "a second press saved again";
        scene->Destroy(&screen);
        Frame();
    }
}

TEST_F(EndScreenTest, FailFadesEverythingInTowardsItsOwnAlpha) {
    const bg::Object& stored = *content->Template("FailScreen");
    // These point into the stored template and serve as the expected colours. They are compared by
    // index, so the screen's own lists must be in the order GetAllInChildren gives.
    std::vector<bg::UiImage*> editedImages;
    std::vector<bg::UiText*> editedTexts;
    stored.GetAllInChildren(editedImages);
    stored.GetAllInChildren(editedTexts);
    Variable::GameStateIndex = GS::Fail;
    bg::Object& screen = Show("FailScreen");
    auto& fail = *screen.Get<ScrFailScreen>();
    // The sizes must match before the loops at the end index both lists together.
    ASSERT_EQ(fail.Images.size(), editedImages.size());
    ASSERT_EQ(fail.Texts.size(), editedTexts.size());
    for (const auto& image : fail.Images)
        EXPECT_EQ(image->color.a, 0);
    for (const auto& text : fail.Texts) {
        EXPECT_EQ(text->color.a, 0);
        EXPECT_EQ(text->outlineColor.a, 0);
    }

    Frame();
    // One frame in, the alpha must lie strictly between 0 and 1, which rules out a fade that jumps
    // to its end.
    const float early = fail.Texts[0]->color.a;
    EXPECT_GT(early, 0);
    EXPECT_LT(early, 1);
    while (fail.StateIndex == ScrFailScreen::State::Reveal) {
        Frame();
        ASSERT_LT(bg::GameTime().frameCount, 200);
    }
    // Whole colours are compared without a tolerance, so the fade has to land exactly on the
    // edited alpha and leave red, green and blue as they were.
    for (size_t i = 0; i < editedImages.size(); ++i) {
        EXPECT_EQ(fail.Images[i]->color, editedImages[i]->color) << i;  // the backdrop stays translucent
    }
    for (size_t i = 0; i < editedTexts.size(); ++i)
        EXPECT_EQ(fail.Texts[i]->color, editedTexts[i]->color) << i;
}

TEST_F(EndScreenTest, FailCountdownRunsInRealSecondsAfterTheFadeAndGoesHomeAtZero) {
    Variable::DungeonLevel = 13;
    Variable::GameStateIndex = GS::Fail;
    Variable::GameTypeIndex = Variable::GameType::Dungeon;
    bg::Object& screen = Show("FailScreen");
    auto& fail = *screen.Get<ScrFailScreen>();
    // Shortens the countdown to 5 seconds. The label is set along with it because the loop below
    // expects "5" to stay untouched during the fade.
    fail.ContinueTimer = 5;
    fail.ContinueTimerText->text = "5";
    while (fail.StateIndex == ScrFailScreen::State::Reveal) {
        Frame();
        EXPECT_EQ(fail.ContinueTimerText->text, "5");
        EXPECT_EQ(fail.ContinueTimerFill->fillAmount, 1);
    }
    // A huge frame step must not speed the countdown up: it follows the 0.25 s frames.
    Variable::DeltaTime = 50;
    std::vector<std::string> shown;
    while (fail.StateIndex == ScrFailScreen::State::Button) {
        Frame();
        shown.push_back(fail.ContinueTimerText->text);
        ASSERT_LT(shown.size(), 40u);
    }
    // The label rounds the remaining time up: 4.75, 4.5 and 4.25 read "5", and 4.0 already reads
    // "4". The countdown thus takes 5 / 0.25 = 20 frames, and because 0.25 is exact in binary no
    // step slips by a frame.
    const std::vector<std::string> expected = {"5", "5", "5", "4", "4", "4", "4", "3", "3", "3",
                                               "3", "2", "2", "2", "2", "1", "1", "1", "1", "0"};
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(fail.ContinueTimerFill->fillAmount, 0);
    EXPECT_EQ(fail.StateIndex, ScrFailScreen::State::GameOver);
    // Running out of time has the same result as pressing Home: level 13 falls back to 13 - 13 % 8
    // = 8, and that level is saved.
    EXPECT_EQ(Variable::DungeonLevel, 8);
    EXPECT_EQ(SavedLevel(), 8);
    EXPECT_EQ(Variable::GameTypeIndex, Variable::GameType::World);
    EXPECT_EQ(Variable::GameStateIndex, GS::ScreenTransition);
}

TEST_F(EndScreenTest, FailHomeGoesBackToTheWorldsFirstStage) {
    struct Case {
        int level, after, score, best, bestAfter;
    };
    // The level drops to the nearest multiple of 8 at or below it: 13 and 15 give 8, 8 stays, and
    // 7 gives 0. The best score becomes the larger of score and best, so 30 replaces 20 but 10
    // does not.
    const Case cases[] = {{13, 8, 10, 20, 20}, {8, 8, 30, 20, 30}, {15, 8, 0, 0, 0}, {7, 0, 5, 5, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        Variable::DungeonLevel = c.level;
        Variable::Score = c.score;
        Variable::DungeonScore = c.best;
        Variable::GameStateIndex = GS::Fail;
        bg::Object& screen = Show("FailScreen");
        auto& fail = *screen.Get<ScrFailScreen>();
        // Pressed before any frame has run, so Home must work without waiting for the fade.
        fail.ButtonHome();
        EXPECT_EQ(Variable::DungeonLevel, c.after);
        EXPECT_EQ(Variable::DungeonScore, c.bestAfter);
        EXPECT_EQ(SavedLevel(), c.after);
        EXPECT_EQ(fail.StateIndex, ScrFailScreen::State::GameOver);
        fail.ButtonContinue();  // the state has moved on: too late
        EXPECT_EQ(fail.StateIndex, ScrFailScreen::State::GameOver);
        EXPECT_EQ(Variable::GameTypeIndex, Variable::GameType::World);
        scene->Destroy(&screen);
        Frame();
    }
}

TEST_F(EndScreenTest, FailContinueReplaysTheStageWithoutSaving) {
    Variable::DungeonLevel = 13;
    Variable::Credit = 77;
    Variable::GameStateIndex = GS::Fail;
    Variable::GameTypeIndex = Variable::GameType::Dungeon;
    bg::Object& screen = Show("FailScreen");
    auto& fail = *screen.Get<ScrFailScreen>();
    // Removes any save made during SetUp, so a file found later can have come only from the
    // buttons.
    fs::remove(Game::SavePath());
    fail.ButtonContinue();
    EXPECT_EQ(fail.StateIndex, ScrFailScreen::State::Continue);
    EXPECT_EQ(Variable::GameTypeIndex, Variable::GameType::Dungeon);
    EXPECT_EQ(Variable::GameStateIndex, GS::ScreenTransition);
    // Home comes too late after Continue. If it still acted, the level would drop from 13 to 8 and
    // a save would appear.
    fail.ButtonHome();
    EXPECT_EQ(Variable::DungeonLevel, 13);
    EXPECT_EQ(Variable::Credit, 77);
    EXPECT_EQ(fail.StateIndex, ScrFailScreen::State::Continue);
    EXPECT_FALSE(fs::exists(Game::SavePath()));
    // The countdown stops once the player has chosen.
    for (int i = 0; i < 80; ++i)
        Frame();
    // The 80 frames cover 20 seconds, and the state must not have moved on to GameOver in that
    // time.
    EXPECT_EQ(fail.StateIndex, ScrFailScreen::State::Continue);
}

TEST_F(EndScreenTest, TemplatesCoverTheCanvasAndStayReadableOnAPhone) {
    for (const char* name : {"WinScreen", "FailScreen", "ScreenTransition"}) {
        SCOPED_TRACE(name);
        const bg::Object& root = *content->Template(name);
        const auto* rect = root.Get<bg::UiRect>();
        ASSERT_NE(rect, nullptr);
        // Anchors at opposite corners with no extra size make the root exactly as large as its
        // parent, whatever the screen's shape.
        EXPECT_EQ(rect->anchorMin, bg::Vec2(0, 0));
        EXPECT_EQ(rect->anchorMax, bg::Vec2(1, 1));
        EXPECT_EQ(rect->sizeDelta, bg::Vec2(0, 0));
        std::vector<bg::UiText*> texts;
        root.GetAllInChildren(texts);
        for (const bg::UiText* t : texts)
            EXPECT_GE(t->fontSize, 28) << t->GetObject().Path();
        std::vector<bg::UiButton*> buttons;
        root.GetAllInChildren(buttons);
        for (const bg::UiButton* b : buttons) {
            const bg::Vec2 size = b->Get<bg::UiRect>()->sizeDelta;
            // Taking the shorter side makes the minimum of 96 apply to both width and height.
            EXPECT_GE(std::min(size.x, size.y), 96) << b->GetObject().Path();
        }
    }
}

}  // namespace
