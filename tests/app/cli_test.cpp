/*
 * Tests the game's command line from outside: each test runs the program through game_run::Run and
 * judges its exit status, its output and its error text. CliTest gives every test an empty folder
 * of its own, passed as --data-dir where a run needs a save, so no test sees another's files.
 * State() is the common path for reading the game's variables: a short headless run whose printed
 * JSON is parsed. The tests expect status 2 for a bad option and 1 for bad content, bad input or a
 * missing display.
 */
#include "app/game_run.h"
#include "core/game.h"
#include "core/variable.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

using game_run::Result;

Result Blastgrid(const std::string& args) {
    return game_run::Run(args);
}

class CliTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together keep test programs running side by side out of each
        // other's folders. Process ids are reused, so leftovers under the same name are cleared
        // before the folder is made.
        dir = fs::temp_directory_path() / ("bg_cli_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string DataDir() const { return " --data-dir " + dir.string(); }
    // Standard output must hold nothing but the JSON, or the parse throws and the test fails. The
    // step is a 60th of a second, which is what makes DeltaTime come out near 1: 0.0166667 * 60 =
    // 1.000002.
    nlohmann::json State(const std::string& extra) const {
        Result r =
            Blastgrid("--headless --frames 30 --fixed-dt 0.0166667 --print-state" + DataDir() + " " + extra);
        EXPECT_EQ(r.status, 0) << r.err;
        return nlohmann::json::parse(r.out);
    }
    fs::path dir;
};

TEST_F(CliTest, HelpGoesToStdout) {
    Result r = Blastgrid("--help");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("usage: blastgrid"), std::string::npos);
    EXPECT_TRUE(r.err.empty());
}

TEST_F(CliTest, BadOptionsGiveOneLineAndTheUsageWithStatusTwo) {
    const std::pair<const char*, const char*> cases[] = {
        {"--bogus", "blastgrid: unknown option \"--bogus\""},
        {"--frames", "blastgrid: --frames needs a value"},
        {"--frames ten", "blastgrid: --frames: expected a whole number >= 0, got \"ten\""},
        {"--fixed-dt 0", "blastgrid: --fixed-dt: expected seconds > 0, got \"0\""},
        {"--size 720", "blastgrid: --size: expected WxH, got \"720\""},
        {"--log-level loud",
         "blastgrid: --log-level: expected debug, info, warn, error or off, got \"loud\""},
        {"--quality best", "blastgrid: --quality: expected full, software, low or auto, got \"best\""},
    };
    for (const auto& [args, line] : cases) {
        Result r = Blastgrid(args);
        EXPECT_EQ(r.status, 2) << args;
        // The first line is compared whole, so a change of wording in an option's message has to
        // be made here as well; the usage text after it is only searched for.
        EXPECT_EQ(r.err.substr(0, r.err.find('\n')), line) << args;
        EXPECT_NE(r.err.find("usage: blastgrid"), std::string::npos) << args;
        EXPECT_TRUE(r.out.empty()) << args;
    }
}

TEST_F(CliTest, CheckContentPassesOnTheShippedContentAndNamesAFault) {
    Result ok = Blastgrid(std::string("--check-content --content ") + BLASTGRID_CONTENT_DIR);
    EXPECT_EQ(ok.status, 0) << ok.err;

    // The fault is planted in a copy, so the shipped content stays as it is for the other tests.
    const fs::path broken = dir / "content";
    fs::copy(BLASTGRID_CONTENT_DIR, broken, fs::copy_options::recursive);
    std::ifstream in(broken / "scene.json");
    std::string scene((std::istreambuf_iterator<char>(in)), {});
    in.close();
    const std::string from = "\"WinTimer\": 3";
    // The edit works on the text, so it depends on how scene.json is spaced. If the searched text
    // is gone, find returns npos and replace throws, which fails the test rather than checking
    // unbroken content.
    scene.replace(scene.find(from), from.size(), "\"WinTimer\": \"soon\"");
    std::ofstream(broken / "scene.json") << scene;
    Result bad = Blastgrid("--check-content --content " + broken.string());
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.err,
              "content: scene.json: GameController: ScrGameController.WinTimer: expected a number, got "
              "\"soon\"\n");
}

TEST_F(CliTest, FirstRunCreatesTheSaveAndPrintsEveryMember) {
    const nlohmann::json state = State("");
    EXPECT_TRUE(fs::exists(dir / "Save.dat"));
    EXPECT_EQ(state["GameStateIndex"], "Play");
    EXPECT_EQ(state["GameTypeIndex"], "World");
    EXPECT_EQ(state["Credit"], 100);
    EXPECT_EQ(state["Characters"].size(), 36u);
    // Compared exactly with the double 0.8: a float widened on printing to 0.800000012 would not
    // match.
    EXPECT_EQ(state["CellSize"], 0.8);
    EXPECT_NEAR(state["DeltaTime"].get<double>(), 1.0, 1e-4);
    for (const char* member : {"FrameRate", "ScreenResolution", "AudioManager", "SineValue", "Score", "Combo",
                               "TreeHarvestTime", "AnalogDirection", "AnalogAngle", "InputStateIndex", "Ads"})
        EXPECT_TRUE(state.contains(member)) << member;
}

TEST_F(CliTest, AResumedRunStartsInTheDungeonWithItsPowerUps) {
    // The save is written by this process with the game's own code, then read by the run that
    // State() starts on the same folder. Variable is static and may hold values from an earlier
    // test, hence the reset first.
    Variable::ResetToStartValues();
    Game::SetDataFolder(dir);
    Game::Initialise();
    Variable::DungeonLevel = 9;
    Variable::ExtraBomb = 2;
    ASSERT_TRUE(Game::Save());
    const nlohmann::json state = State("");
    EXPECT_EQ(state["GameTypeIndex"], "Dungeon");
    // Levels count from 0 and worlds and stages from 1, with eight stages to a world: level 9 is
    // one past level 8, the first of world 2, so it is stage 2.
    EXPECT_EQ(state["World"], 2);
    EXPECT_EQ(state["Stage"], 2);
    EXPECT_EQ(state["ExtraBomb"], 2);
}

TEST_F(CliTest, DumpSceneListsRootsWithTheirFields) {
    const fs::path dump = dir / "scene.json";
    Result r = Blastgrid("--headless --frames 3" + DataDir() + " --dump-scene " + dump.string());
    ASSERT_EQ(r.status, 0) << r.err;
    std::ifstream in(dump);
    const nlohmann::json j = nlohmann::json::parse(in);
    bool sawController = false;
    for (const auto& o : j["objects"]) {
        for (const char* key : {"name", "tag", "layer", "active", "position", "localPosition", "rotation",
                                "scale", "components", "children"})
            EXPECT_TRUE(o.contains(key)) << key;
        if (o["name"] == "GameController") {
            sawController = true;
            EXPECT_EQ(o["components"][0]["type"], "ScrGameController");
            EXPECT_EQ(o["components"][0]["WinTimer"], 3);
            EXPECT_EQ(o["components"][0]["World"], "World");
        }
        if (o["name"] == "Dungeon") {
            EXPECT_FALSE(o["active"].get<bool>());
        }
    }
    // The controller's checks sit inside an if, so without this a dump that lacks it would pass.
    EXPECT_TRUE(sawController);
}

TEST_F(CliTest, AMalformedTimelineStopsWithItsLineNumber) {
    const fs::path timeline = dir / "input.txt";
    std::ofstream(timeline) << "# taps\n10 down 100 200\n12 lift 100 200\n";
    Result r = Blastgrid("--headless --frames 5" + DataDir() + " --input " + timeline.string());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "input: " + timeline.string() + ": line 3: unknown event \"lift\" (down, move, up, key, keyup, pad or stick)\n");
}

// With no display to reach, SDL would carry on with its offscreen driver and the game would play where no
// one can see or close it; it stops and says why instead. Asked for by name, drawing offscreen still works.
TEST_F(CliTest, ARenderedRunWithoutADisplayStopsUnlessOffscreenWasAskedFor) {
    if (fs::exists("/dev/dri")) GTEST_SKIP() << "a DRM device could give SDL a real display";
    const fs::path runtime = dir / "runtime";
    fs::create_directories(runtime);
    // Written as arguments for env: -u removes a variable, the rest are set. The fresh runtime
    // folder holds no Wayland socket, and the display number is one where no X server is expected.
    const std::string noDisplay =
        "-u SDL_VIDEODRIVER -u WAYLAND_DISPLAY DISPLAY=:65000 XDG_RUNTIME_DIR=" + runtime.string();
    const std::string args = "--frames 2 --size 90x160" + DataDir();

    Result r = game_run::Run(args, noDisplay);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("cannot open a window: no display answered (DISPLAY is \":65000\")"), std::string::npos)
        << r.err;

    // The same surroundings as before with just the driver named, so the different result comes
    // from asking for it.
    r = game_run::Run(args, noDisplay + " SDL_VIDEODRIVER=offscreen");
    EXPECT_EQ(r.status, 0) << r.err;
}

}  // namespace
