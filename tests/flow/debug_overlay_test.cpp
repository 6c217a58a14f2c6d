/*
 * Tests the frame-time label and the debug keys. The fixture gives each test fresh globals, an
 * empty data folder and a scene holding one ScrDEBUG. Frame feeds in key events and runs the scene
 * once, after which a test reads the overlay labels, the game variables and the scene's load
 * count.
 */
#include "flow/debug_overlay.h"

#include "core/game.h"
#include "core/variable.h"
#include "platform/debug.h"
#include "platform/input.h"
#include "platform/overlay.h"
#include "platform/time.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <memory>

namespace {

class DebugOverlayTest : public ::testing::Test {
protected:
    // KeysActOnTheGameValues calls this again for each case, so it empties the folder and replaces
    // the scene instead of counting on an untouched fixture.
    void SetUp() override {
        Variable::ResetToStartValues();
        bg::GameTime() = bg::Time{};
        bg::GameInput() = bg::Input{};
        bg::GameInput().screenSize = {720, 1280};
        bg::Overlay::Clear();
        bg::SetDebugEnabled(true);
        // The process id keeps test processes that run side by side out of each other's folder.
        dir = std::filesystem::temp_directory_path() / ("bg_debug_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        Game::SetDataFolder(dir);
        scene = std::make_unique<bg::Scene>();
        scene->MakeCurrent();
        debug = scene->CreateObject("Debug")->Add<ScrDEBUG>();
    }
    // Can run twice in a row: resetting an empty pointer and removing a missing folder both do
    // nothing.
    void TearDown() override {
        bg::SetDebugEnabled(false);
        bg::Overlay::Clear();
        scene.reset();
        std::filesystem::remove_all(dir);
    }
    // The keys go in after BeginFrame and before RunFrame, so the scene meets them as input of
    // this frame. Clearing the overlay first means the labels read afterwards come from this frame
    // alone.
    void Frame(double seconds = 1.0 / 60.0, std::initializer_list<const char*> keys = {}) {
        bg::Input& in = bg::GameInput();
        in.BeginFrame();
        for (const char* k : keys)
            in.Apply({0, bg::InputEvent::Kind::Key, {0, 0}, k});
        bg::Overlay::Clear();
        scene->RunFrame(seconds);
    }

    std::filesystem::path dir;
    std::unique_ptr<bg::Scene> scene;
    ScrDEBUG* debug = nullptr;
};

TEST(DebugLabel, FormatsMillisecondsAndRate) {
    struct Case {
        float seconds;
        const char* text;
    };
    const Case cases[] = {
        {1.0f / 60, "16.7 ms (60 FPS)"},
        {1.0f / 30, "33.3 ms (30 FPS)"},
        {0.1f, "100.0 ms (10 FPS)"},
        {0.0125f, "12.5 ms (80 FPS)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScrDEBUG::Label(c.seconds), c.text);
}

TEST_F(DebugOverlayTest, SmoothedFrameTimeCoversATenthOfTheGapEachFrame) {
    Frame(1.0 / 60);
    EXPECT_NEAR(debug->DELTATIME, 0.1f / 60, 1e-7f);
    // The smoothed value starts at 0 and the gap shrinks to 0.9 of itself per frame, so after
    // about 200 frames what is left is far below the label's rounding.
    for (int i = 0; i < 200; ++i)
        Frame(1.0 / 60);
    EXPECT_EQ(ScrDEBUG::Label(debug->DELTATIME), "16.7 ms (60 FPS)");
    // A step to 30 frames a second: 10 % of the remaining difference per frame.
    const float before = debug->DELTATIME;
    Frame(1.0 / 30);
    EXPECT_NEAR(debug->DELTATIME, before + (1.0f / 30 - before) * 0.1f, 1e-6f);
}

TEST_F(DebugOverlayTest, LabelSitsTopLeftAtTwoPercentOfTheHeight) {
    // Differs from the 720 x 1280 of SetUp, so the label must follow the current screen size.
    bg::GameInput().screenSize = {540, 960};
    Frame();
    ASSERT_EQ(bg::Overlay::Labels().size(), 1u);
    const bg::OverlayLabel& label = bg::Overlay::Labels()[0];
    EXPECT_EQ(label.topLeft, bg::Vec2(0, 0));
    EXPECT_EQ(label.size, bg::Vec2(540, 19));  // 960 * 2 / 100, truncated
    EXPECT_FLOAT_EQ(label.fontSize, 19);
    EXPECT_EQ(label.color, bg::Color(0, 0, 0.5f, 1));
    EXPECT_EQ(label.alignment, bg::TextAlign::UpperLeft);
    EXPECT_EQ(label.text, ScrDEBUG::Label(debug->DELTATIME));
}

TEST_F(DebugOverlayTest, KeysActOnTheGameValues) {
    struct Case {
        const char* name;
        std::initializer_list<const char*> keys;
        int credit, dungeonLevel;
        bool reload;
    };
    // Each case starts from credit 500 and level 3. With all four keys the reset comes first
    // whatever the order of the list: credit drops to 100 and gains 1000, the level drops to 0 and
    // gains 1, which gives 1100 and 1.
    const Case cases[] = {
        {"R reloads", {"R"}, 500, 3, true},
        {"I resets the progress", {"I"}, 100, 0, true},
        {"L skips a stage", {"L"}, 500, 4, true},
        {"C adds credit without a reload", {"C"}, 1500, 3, false},
        {"all four in one frame", {"R", "I", "L", "C"}, 1100, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        Variable::Credit = 500;
        Variable::DungeonLevel = 3;
        Variable::GameTypeIndex = Variable::GameType::Dungeon;
        const int loads = scene->LoadCount();
        Frame(1.0 / 60, c.keys);
        EXPECT_EQ(Variable::Credit, c.credit);
        EXPECT_EQ(Variable::DungeonLevel, c.dungeonLevel);
        // Several reloading keys in one frame still count as a single load.
        EXPECT_EQ(scene->LoadCount(), loads + (c.reload ? 1 : 0));
        EXPECT_EQ(Variable::GameTypeIndex, Variable::GameType::Dungeon);
        EXPECT_FALSE(std::filesystem::exists(dir / "Save.dat")) << "never saves";
        TearDown();
    }
}

TEST_F(DebugOverlayTest, WithoutDebugNothingShowsAndKeysDoNothing) {
    bg::SetDebugEnabled(false);
    Variable::Credit = 500;
    // The same four keys as in the combined case above; had any of them acted, the credit, the
    // level or the load count would differ.
    Frame(1.0 / 60, {"C", "L", "I", "R"});
    EXPECT_TRUE(bg::Overlay::Labels().empty());
    EXPECT_EQ(Variable::Credit, 500);
    EXPECT_EQ(Variable::DungeonLevel, 0);
    EXPECT_EQ(scene->LoadCount(), 0);
}

}  // namespace
