/*
 * Runs the game controller inside the real scene content and checks how it reacts to the saved
 * level and to changes of the global game state. The content is loaded once and shared, while
 * every test gets its own scene, data folder and start values. The usual path is SaveAt, then
 * scene->Load, which picks hub or dungeon from the save, then RunFrame with a state set by hand,
 * then a look at the screens and variables.
 */
#include "flow/game_controller.h"

#include "app/register.h"
#include "core/game.h"
#include "core/variable.h"
#include "hub/world.h"
#include "platform/content.h"
#include "platform/time.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using GS = Variable::GameState;

// The real scene content, loaded once; each test plays a fresh "process" on it.
class ControllerTest : public ::testing::Test {
protected:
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
    // Only hands the scene its prototype and does not load it, so a test can write a save first
    // and have the load find it. The folder name carries the process id and the test name, which
    // keeps saves of parallel runs apart. Tests that loop over cases call this and TearDown by
    // hand for each case.
    void SetUp() override {
        dir = fs::temp_directory_path() / ("bg_ctrl_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        Game::SetDataFolder(dir);
        Variable::ResetToStartValues();
        bg::GameTime() = bg::Time{};
        scene = std::make_unique<bg::Scene>();
        scene->MakeCurrent();
        scene->SetPrototype(content->SceneRoots());
    }
    void TearDown() override {
        scene.reset();
        fs::remove_all(dir);
    }
    // A save at this level with every power-up held, as a run in progress would leave it.
    void SaveAt(int level) {
        // After saving, the variables go back to their start values, so whatever a test sees after
        // loading must have come from the file and not from memory.
        Game::Initialise();
        Variable::DungeonLevel = level;
        Variable::SpeedShoes = 2;
        Variable::BlastRange = 1;
        Variable::ExtraBomb = 1;
        Variable::FireSuit = Variable::PassThrough = Variable::RemoteDetonator = true;
        ASSERT_TRUE(Game::Save());
        Variable::ResetToStartValues();
    }
    bg::Object* Root(const char* name) const { return scene->FindRoot(name); }
    // Needs a loaded scene, since the roots come from the prototype. The object is looked up on
    // every call, so no pointer is held across a reload.
    ScrGameController& Controller() const { return *Root("GameController")->Get<ScrGameController>(); }
    bool PowerUpsCleared() const {
        return Variable::SpeedShoes == 0 && Variable::BlastRange == 0 && Variable::ExtraBomb == 0 &&
               !Variable::FireSuit && !Variable::PassThrough && !Variable::RemoteDetonator;
    }

    static inline bg::Content* content = nullptr;
    std::unique_ptr<bg::Scene> scene;
    fs::path dir;
};

TEST_F(ControllerTest, FirstLoadChoosesThePlaceByTheDungeonLevel) {
    struct Case {
        int level;
        Variable::GameType type;
        int world, stage;
    };
    // Eight levels make a world: world is level / 8 + 1 and stage is level % 8 + 1, so level 15
    // gives world 2, stage 8. A level divisible by 8 opens in the hub, the others in the dungeon,
    // which is why both sides of 8 and 16 are listed.
    const Case cases[] = {{0, Variable::GameType::World, 1, 1},    {7, Variable::GameType::Dungeon, 1, 8},
                          {8, Variable::GameType::World, 2, 1},    {9, Variable::GameType::Dungeon, 2, 2},
                          {15, Variable::GameType::Dungeon, 2, 8}, {16, Variable::GameType::World, 3, 1}};
    for (const Case& c : cases) {
        SetUp();
        SaveAt(c.level);
        scene->Load();
        SCOPED_TRACE("DungeonLevel " + std::to_string(c.level));
        EXPECT_EQ(Variable::GameTypeIndex, c.type);
        EXPECT_EQ(Variable::World, c.world);
        EXPECT_EQ(Variable::Stage, c.stage);
        EXPECT_EQ(Variable::GameStateIndex, GS::Play);
        const bool hub = c.type == Variable::GameType::World;
        EXPECT_EQ(Root("World")->ActiveInHierarchy(), hub);
        EXPECT_EQ(Root("Dungeon")->ActiveInHierarchy(), !hub);
        EXPECT_FALSE(Root("RaceTrack")->ActiveInHierarchy());
        EXPECT_TRUE(scene->FindRoot("Canvas")->FindChild("ScreenTransition")->ActiveInHierarchy());
        // Entering the hub clears the power-ups; resuming a run in the dungeon keeps the saved ones.
        EXPECT_EQ(PowerUpsCleared(), hub);
        if (hub) {
            EXPECT_EQ(Root("World")->Get<ScrWorld>()->StateIndex, ScrWorld::State::Start);
        }
        ASSERT_TRUE(Variable::AudioManager);
        TearDown();
    }
}

TEST_F(ControllerTest, ReloadsKeepTheAudioManagerAndResetCredits) {
    SaveAt(9);
    scene->Load();
    scene->RunFrame(0.02);
    bg::ObjectRef manager = Variable::AudioManager;
    Variable::CreditCollected = 12;
    Variable::GameTypeIndex = Variable::GameType::Dungeon;
    // The request is carried out by the next RunFrame, so the checks come after that frame. The
    // load count of 2 is the explicit Load plus this reload.
    scene->RequestReload();
    scene->RunFrame(0.02);
    EXPECT_EQ(Variable::AudioManager, manager);
    EXPECT_TRUE(manager);
    EXPECT_EQ(Variable::CreditCollected, 0);
    EXPECT_EQ(scene->LoadCount(), 2);
    // Going home clears the power-ups, even though the file still holds them.
    Variable::GameTypeIndex = Variable::GameType::World;
    scene->RequestReload();
    scene->RunFrame(0.02);
    EXPECT_TRUE(PowerUpsCleared());
    // Wiping the variables and reading the file again shows that the clearing touched memory only:
    // the saved 2 is still there.
    Variable::ResetToStartValues();
    Game::Load();
    EXPECT_EQ(Variable::SpeedShoes, 2);
}

TEST_F(ControllerTest, WaitsMustBeExceededNotMerelyReached) {
    struct Case {
        GS state;
        Variable::GameType type;
        const char* screen;
        int framesNeeded;  // at 0.25 s a frame
    };
    // Twelve frames make exactly 3 s and the win screen must still be hidden; the 13th, at 3.25 s,
    // shows it. For the fail screen the edge is 4 frames, or 1 s, and the fifth shows it. Quarter
    // seconds are exact in binary, so the sum really lands on the limit.
    const Case cases[] = {{GS::Win, Variable::GameType::Dungeon, "WinScreen", 13},
                          {GS::Fail, Variable::GameType::Dungeon, "FailScreen", 5}};
    for (const Case& c : cases) {
        SetUp();
        SaveAt(3);
        scene->Load();
        scene->RunFrame(0.25);
        Variable::GameStateIndex = c.state;
        bg::Object* screen = scene->FindRoot("Canvas")->FindChild(c.screen);
        // Checks every frame before the last one, so a screen that opens early fails with its
        // frame number.
        for (int f = 1; f < c.framesNeeded; ++f) {
            scene->RunFrame(0.25);
            ASSERT_FALSE(screen->ActiveSelf()) << c.screen << " at frame " << f;
        }
        scene->RunFrame(0.25);
        EXPECT_TRUE(screen->ActiveSelf()) << c.screen;
        EXPECT_EQ(Controller().StateIndex, c.state);
        TearDown();
    }
}

TEST_F(ControllerTest, PanelsOpenOncePerEntryIntoTheirState) {
    SaveAt(0);
    scene->Load();
    scene->RunFrame(0.02);
    bg::Object* panel = scene->FindRoot("Canvas")->FindChild("HomeUpgrade");
    Variable::GameStateIndex = GS::HomeUpgrade;
    scene->RunFrame(0.02);
    EXPECT_TRUE(panel->ActiveSelf());
    // The panel closes itself; while the state stays, the controller does not open it again.
    panel->SetActive(false);
    scene->RunFrame(0.02);
    EXPECT_FALSE(panel->ActiveSelf());
    Variable::GameStateIndex = GS::Play;
    scene->RunFrame(0.02);
    Variable::GameStateIndex = GS::HomeUpgrade;
    scene->RunFrame(0.02);
    EXPECT_TRUE(panel->ActiveSelf());

    // These states follow one another without a return to Play, so a change from one panel state
    // straight to the next must open the new panel too.
    const std::pair<GS, const char*> others[] = {
        {GS::GardenUpgrade, "GardenUpgrade"}, {GS::VendingMachine, "BuffStore"}, {GS::ShopMenu, "ShopMenu"}};
    for (const auto& [state, name] : others) {
        Variable::GameStateIndex = state;
        scene->RunFrame(0.02);
        EXPECT_TRUE(scene->FindRoot("Canvas")->FindChild(name)->ActiveSelf()) << name;
    }
}

TEST_F(ControllerTest, FailInTheHubRespawnsInTheSameFrame) {
    SaveAt(0);
    scene->Load();
    scene->RunFrame(0.02);
    Variable::GameStateIndex = GS::Fail;
    // One short frame is enough here, while the same state in the dungeon waits for more than a
    // second and then shows the fail screen.
    scene->RunFrame(0.02);
    EXPECT_EQ(Variable::GameStateIndex, GS::Play);
    EXPECT_FALSE(scene->FindRoot("Canvas")->FindChild("FailScreen")->ActiveSelf());
    // The world controller steps after the game controller, so it has already put the player back.
    EXPECT_EQ(Root("World")->Get<ScrWorld>()->StateIndex, ScrWorld::State::Null);
}

TEST_F(ControllerTest, EnteringTheDungeonWaitsThenStartsTheTransition) {
    SaveAt(0);
    scene->Load();
    scene->RunFrame(0.25);
    bg::Object* transition = scene->FindRoot("Canvas")->FindChild("ScreenTransition");
    transition->SetActive(false);  // it has uncovered the screen and put itself away
    Variable::GameStateIndex = GS::EnterDungeon;
    // Four frames make exactly 1 s, which is not yet past the wait, so the game type is still the
    // hub. The fifth switches it to the dungeon and brings the cover back.
    for (int f = 0; f < 4; ++f) scene->RunFrame(0.25);
    EXPECT_EQ(Variable::GameTypeIndex, Variable::GameType::World);
    scene->RunFrame(0.25);
    EXPECT_EQ(Variable::GameTypeIndex, Variable::GameType::Dungeon);
    EXPECT_TRUE(transition->ActiveSelf());
    EXPECT_EQ(Variable::GameStateIndex, GS::EnterDungeon);
}

TEST_F(ControllerTest, DeltaTimeIsTheFrameStep) {
    SaveAt(0);
    scene->Load();
    scene->RunFrame(1.0 / 30.0);
    // DeltaTime counts in sixtieths of a second: 1/30 s is 2 and a frame at 60 per second is 1.
    EXPECT_NEAR(Variable::DeltaTime, 2.0f, 1e-5);
}

}  // namespace
