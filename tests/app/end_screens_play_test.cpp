#include "app/game_run.h"

#include <iterator>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The executable played through a death or a won stage to its screen and on to the next load.
class EndScreenPlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = game_run::TestFolder("bg_failplay");
        SaveAt(13);  // world 2, stage 6
    }
    void SaveAt(int level) { game_run::SaveAt(dir, level); }
    void TearDown() override { fs::remove_all(dir); }

    json Play(int frames, const std::string& timeline) {
        return game_run::Play(dir, frames, game_run::Timeline(timeline), &scene);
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
