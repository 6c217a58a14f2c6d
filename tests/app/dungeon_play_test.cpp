/*
 * Plays whole stretches of the dungeon and checks where they end. A test writes a save with
 * SaveAt, runs a number of frames with Play, then looks at two results: the printed state, which
 * Play returns, and the scene dump, which it leaves in the scene member for Tagged and Each. A run
 * cannot be paused, so a test that wants a middle and an end plays the same timeline twice with
 * different frame counts. This rests on runs being repeatable, which the last test checks.
 */
#include "app/game_run.h"

#include <cmath>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Plays the real executable headless from a save at the given level, driven only by a pointer timeline.
class DungeonPlayTest : public ::testing::Test {
protected:
    void SetUp() override { dir = game_run::TestFolder("bg_play"); }
    void TearDown() override { fs::remove_all(dir); }

    void SaveAt(int level, const std::function<void()>& powerUps = {}) {
        game_run::SaveAt(dir, level, powerUps);
    }
    // Runs `frames` frames at 60 per second; returns the printed state and fills `scene` with the dump.
    json Play(int frames, const std::string& timeline = "") {
        return game_run::Play(dir, frames, timeline.empty() ? "" : game_run::Timeline(timeline), &scene);
    }
    // Visits parents before children and includes inactive objects; Tagged is what leaves those
    // out. The lambda is kept in a std::function so that it can call itself.
    void Each(const std::function<void(const json&)>& visit) const {
        std::function<void(const json&)> walk = [&](const json& o) {
            visit(o);
            for (const auto& c : o["children"])
                walk(c);
        };
        for (const auto& o : scene["objects"])
            walk(o);
    }
    std::vector<json> Tagged(const std::string& tag) const {
        std::vector<json> out;
        Each([&](const json& o) {
            if (o["tag"] == tag && o["active"].get<bool>()) out.push_back(o);
        });
        return out;
    }
    // The pointer leads into o and is good only while o lives. Null means no such component, so
    // callers that dereference it at once rely on the type being there.
    static const json* Component(const json& o, const std::string& type) {
        for (const auto& c : o["components"])
            if (c["type"] == type) return &c;
        return nullptr;
    }

    fs::path dir;
    // Holds the dump of the latest Play only; the next one overwrites it.
    json scene;
};

TEST_F(DungeonPlayTest, LevelThreeIsStageFourOfWorldOneLaidOnItsCells) {
    // Levels count from 0, so level 3 is the fourth stage.
    SaveAt(3);
    const json state = Play(2);
    EXPECT_EQ(state["World"], 1);
    EXPECT_EQ(state["Stage"], 4);
    EXPECT_EQ(state["GameTypeIndex"], "Dungeon");
    for (const char* tag : {"Solid", "Soft", "DungeonDoor", "Player", "Enemy"}) {
        const auto objects = Tagged(tag);
        EXPECT_FALSE(objects.empty()) << tag;
        for (const json& o : objects) {
            // Every placed piece stands on a cell centre of the 0.8 grid.
            for (int axis : {0, 2}) {
                // A position in cells must be whole: 2.4 / 0.8 is 3 and passes, while 2.0 / 0.8 is
                // 2.5 and fails. Height, axis 1, is left out.
                const double cells = o["position"][axis].get<double>() / 0.8;
                EXPECT_NEAR(cells, std::round(cells), 1e-3) << tag << " " << o["name"];
            }
        }
    }
    const auto player = Tagged("Player");
    ASSERT_EQ(player.size(), 1u);
    EXPECT_NEAR(player[0]["position"][0].get<double>(), 0.8, 1e-5);
    EXPECT_NEAR(player[0]["position"][2].get<double>(), 0.8, 1e-5);
    EXPECT_EQ(Tagged("DungeonDoor").size(), 1u);
}

TEST_F(DungeonPlayTest, ADragWalksThePlayerTowardsIt) {
    SaveAt(3);
    Play(60, "drag_right.txt");
    const auto player = Tagged("Player");
    ASSERT_EQ(player.size(), 1u);
    // The start is 0.8 and the next cell's centre 1.6, so 1.2 is the border between them: the
    // player has left its first cell.
    EXPECT_GT(player[0]["position"][0].get<double>(), 1.2);  // walked right from cell 1
    EXPECT_NEAR(player[0]["position"][2].get<double>(), 0.8, 0.05);
    EXPECT_NEAR(player[0]["rotation"][1].get<double>(), 90, 2);  // facing +x
}

TEST_F(DungeonPlayTest, ATapLaysABombUnderThePlayerWhoDiesInItsBlast) {
    SaveAt(3);
    json state = Play(30, "tap_start_cell.txt");
    const auto bombs = Tagged("Bomb");
    ASSERT_EQ(bombs.size(), 1u);
    EXPECT_NEAR(bombs[0]["position"][0].get<double>(), 0.8, 1e-4);
    EXPECT_NEAR(bombs[0]["position"][2].get<double>(), 0.8, 1e-4);
    EXPECT_EQ(state["GameStateIndex"], "Play");

    // Starts over from the save and plays the same tap, this time long enough for the fuse and the
    // fall that follows.
    state = Play(400, "tap_start_cell.txt");
    EXPECT_EQ(state["GameStateIndex"], "Fail");
    EXPECT_EQ((*Component(Tagged("Player")[0], "ScrPlayer"))["StateIndex"], "Null");
    EXPECT_TRUE(Tagged("Bomb").empty());
}

TEST_F(DungeonPlayTest, ASecondTapOnTheBombPicksItUp) {
    SaveAt(3);
    Play(40, "lay_then_lift.txt");
    EXPECT_EQ(Tagged("Bomb").size(), 1u);
    const json state = Play(120, "lay_then_lift.txt");
    EXPECT_TRUE(Tagged("Bomb").empty());
    // A bomb is also gone once it has exploded, but the test above shows that its blast ends the
    // stage in Fail. Still being in Play means it was picked up.
    EXPECT_EQ(state["GameStateIndex"], "Play");
}

TEST_F(DungeonPlayTest, BombingTheDoorsWallAndWalkingInWinsTheStage) {
    SaveAt(9);
    // The first run stops between the wall's fall and the player's entry, so the door is Opened
    // and the stage not yet won.
    json state = Play(430, "win_level9.txt");
    ASSERT_EQ(Tagged("DungeonDoor").size(), 1u);
    EXPECT_EQ((*Component(Tagged("DungeonDoor")[0], "ScrDungeonDoor"))["StateIndex"], "Opened");
    EXPECT_EQ(state["GameStateIndex"], "Play");
    state = Play(700, "win_level9.txt");
    EXPECT_EQ(state["GameStateIndex"], "Win");
    EXPECT_EQ((*Component(Tagged("DungeonDoor")[0], "ScrDungeonDoor"))["StateIndex"], "Entered");
}

TEST_F(DungeonPlayTest, BombingTheBossUpItsColumnLeavesTheCageAndTouchingItWins) {
    // A run resumed in the dungeon keeps its saved power-ups: the fire suit, walking through crates, long
    // arms.
    auto strong = [] {
        Variable::FireSuit = true;
        Variable::PassThrough = true;
        Variable::BlastRange = 8;
    };
    SaveAt(7, strong);
    json state = Play(2450, "boss_level7.txt");
    EXPECT_TRUE(Tagged("Enemy").empty());  // the boss took the others with it
    ASSERT_EQ(Tagged("PrizeCage").size(), 1u);
    EXPECT_EQ(state["Score"], 1000);
    EXPECT_EQ(state["GameStateIndex"], "Play");
    // Saved again so that the longer run starts from the same file, whatever the first run left in
    // it.
    SaveAt(7, strong);
    state = Play(2900, "boss_level7.txt");
    EXPECT_EQ(state["GameStateIndex"], "Win");
}

TEST_F(DungeonPlayTest, TheSameTimelineGivesTheSameEnd) {
    SaveAt(12);
    const json first = Play(240, "drag_right.txt");
    // Copied because the second Play overwrites scene. Comparing the dumps as well catches
    // differences in positions or components that the printed state does not show.
    const json firstScene = scene;
    const json second = Play(240, "drag_right.txt");
    EXPECT_EQ(first, second);
    EXPECT_EQ(firstScene, scene);
}

}  // namespace
