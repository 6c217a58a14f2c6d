#include "core/game.h"
#include "core/variable.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// A copy of the shipped content whose canvas carries the transition, win and fail screens, so the
// executable can be played through a death or a won stage to its screen and on to the next load.
class EndScreenPlayTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        content = fs::temp_directory_path() / ("bg_fail_content_" + std::to_string(::getpid()));
        fs::remove_all(content);
        fs::copy(BLASTGRID_CONTENT_DIR, content, fs::copy_options::recursive);
        std::ifstream in(content / "scene.json");
        json scene = json::parse(in);
        in.close();
        for (json& root : scene["roots"]) {
            if (root["name"] != "Canvas") continue;
            json children = json::array();
            for (json& child : root["children"]) {
                const std::string name = child.value("name", "");
                if (name == "ScreenTransition" || name == "WinScreen" || name == "FailScreen") continue;
                children.push_back(child);
            }
            for (const char* name : {"WinScreen", "FailScreen", "ScreenTransition"})
                children.push_back({{"template", name}, {"name", name}, {"active", false}});
            root["children"] = children;
        }
        std::ofstream(content / "scene.json") << scene.dump(1);
    }
    static void TearDownTestSuite() { fs::remove_all(content); }
    void SetUp() override {
        dir = fs::temp_directory_path() / ("bg_failplay_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        SaveAt(13);  // world 2, stage 6
    }
    void SaveAt(int level) {
        Variable::ResetToStartValues();
        Game::SetDataFolder(dir);
        Game::Initialise();
        Variable::DungeonLevel = level;
        ASSERT_TRUE(Game::Save());
    }
    void TearDown() override { fs::remove_all(dir); }

    json Play(int frames, const std::string& timeline) {
        const fs::path dump = dir / "scene.json";
        const std::string command = std::string("ALSOFT_DRIVERS=null ") + BLASTGRID_EXE +
                                    " --headless --fixed-dt 0.0166666667 --content " + content.string() +
                                    " --frames " + std::to_string(frames) + " --data-dir " + dir.string() +
                                    " --print-state --dump-scene " + dump.string() + " --input " +
                                    BLASTGRID_FIXTURES_DIR + "/timelines/" + timeline + " 2>/dev/null";
        FILE* pipe = popen(command.c_str(), "r");
        std::string out;
        char buffer[4096];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            out.append(buffer, n);
        EXPECT_EQ(WEXITSTATUS(pclose(pipe)), 0);
        std::ifstream in(dump);
        scene = json::parse(in);
        return json::parse(out);
    }
    // A child of the canvas in the last dump, or null.
    const json* Screen(const char* name) const {
        for (const json& root : scene["objects"])
            for (const json& child : root["children"])
                if (child["name"] == name) return &child;
        return nullptr;
    }
    const json* FailScreen() const { return Screen("FailScreen"); }
    int SavedLevel() const {
        std::ifstream in(Game::SavePath(), std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
        const auto data = Game::Decode(bytes, nullptr);
        return data ? data->DungeonLevel : -1;
    }

    static inline fs::path content;
    fs::path dir;
    json scene;
};

TEST_F(EndScreenPlayTest, ADeathShowsTheCountdownAndEachWayOutLandsWhereItShould) {
    // The player dies in its own blast a few seconds in; a second later the fail screen fades in.
    json state = Play(430, "tap_start_cell.txt");
    EXPECT_EQ(state["GameStateIndex"], "Fail");
    const json* screen = FailScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE((*screen)["active"].get<bool>());
    EXPECT_EQ((*screen)["components"][1]["StateIndex"], "Button");

    struct Case {
        const char* timeline;
        int frames;
        const char* type;
        int level;
    };
    const Case cases[] = {
        {"tap_start_cell.txt", 1000, "World", 8},        // the countdown runs out
        {"fail_then_home.txt", 520, "World", 8},         // the home button
        {"fail_then_continue.txt", 520, "Dungeon", 13},  // the same stage again, nothing saved
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timeline);
        SetUp();
        state = Play(c.frames, c.timeline);
        EXPECT_EQ(state["GameTypeIndex"], c.type);
        EXPECT_EQ(state["GameStateIndex"], "Play");
        EXPECT_EQ(state["DungeonLevel"], c.level);
        EXPECT_EQ(SavedLevel(), c.level);
        ASSERT_NE(FailScreen(), nullptr);
        EXPECT_FALSE((*FailScreen())["active"].get<bool>());  // a fresh load
    }
}

TEST_F(EndScreenPlayTest, AWonStageShowsTheWinScreenAndNextLeadsToTheFollowingStage) {
    SaveAt(9);
    json state = Play(890, "win_level9.txt");
    EXPECT_EQ(state["GameStateIndex"], "Win");
    const json* screen = Screen("WinScreen");
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE((*screen)["active"].get<bool>());
    EXPECT_EQ((*screen)["components"][1]["StateIndex"], "Button");

    state = Play(1000, "win_then_next.txt");
    EXPECT_EQ(state["GameTypeIndex"], "Dungeon");
    EXPECT_EQ(state["GameStateIndex"], "Play");
    EXPECT_EQ(state["DungeonLevel"], 10);
    EXPECT_EQ(state["Stage"], 3);
    EXPECT_EQ(SavedLevel(), 10);
    EXPECT_FALSE((*Screen("WinScreen"))["active"].get<bool>());
}

}  // namespace
