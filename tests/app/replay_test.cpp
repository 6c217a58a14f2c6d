#include "app/game_run.h"

// --record writes what a run applied to its input; --input replays it to the same end, whoever played:
// here the autoplay bot walks from the hub into the dungeon and clears the first stage.

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

TEST(ReplayTest, ARecordedRunReplaysToTheSameStateAndScene) {
    const fs::path dir = game_run::TestFolder("bg_replay");
    fs::create_directories(dir / "played");
    fs::create_directories(dir / "replayed");
    // Both runs start from the same bytes: a fresh save holds the wall-clock time it was made.
    game_run::SaveAt(dir / "played", 0);
    fs::copy_file(dir / "played" / "Save.dat", dir / "replayed" / "Save.dat");
    const fs::path record = dir / "run.txt";
    json playedScene, replayedScene;
    const json played = game_run::Play(dir / "played", 2400, "--autoplay --record " + record.string(), &playedScene);
    EXPECT_GE(played["DungeonLevel"], 1) << "the bot should have cleared the first stage";

    std::ifstream in(record);
    std::string header[3];
    for (auto& line : header) std::getline(in, line);
    EXPECT_EQ(header[0], "# blastgrid input record");
    EXPECT_NE(header[1].find("--fixed-dt 0.0166666667"), std::string::npos) << header[1];
    EXPECT_EQ(header[2].rfind("# started from Save.dat at " + (dir / "played" / "Save.dat").string() + ": ", 0), 0u)
        << header[2];
    EXPECT_NE(header[2].find("bytes, FNV-1a "), std::string::npos) << header[2];

    const json replayed = game_run::Play(dir / "replayed", 2400, "--input " + record.string(), &replayedScene);
    EXPECT_EQ(replayed, played);
    EXPECT_TRUE(replayedScene == playedScene) << "the dumped scenes differ";
    fs::remove_all(dir);
}

}  // namespace

namespace {

// The bot, from a fresh save: into the shop and out, down from the hub, through the eight stages of world
// 1 and its boss, home again and down into world 2.
TEST(AutoplayTest, ClearsWorldOneFromAFreshSave) {
    const fs::path dir = game_run::TestFolder("bg_autoplay");
    const json state = game_run::Play(dir, 30000, "--autoplay");
    EXPECT_GE(state["DungeonLevel"], 8);
    EXPECT_GE(state["World"], 2);
    fs::remove_all(dir);
}

}  // namespace

namespace {

// Keys through the executable: Escape opens the settings in play and closes them again; D walks the
// player right and Space lays a bomb where it stands.
TEST(KeysPlayTest, EscapeOpensAndClosesTheSettingsAndKeysWalkAndBomb) {
    const fs::path dir = game_run::TestFolder("bg_keys");
    game_run::SaveAt(dir, 3);
    const fs::path timeline = dir / "keys.txt";
    std::ofstream(timeline) << "60 key Escape\n61 keyup Escape\n";
    const json opened = game_run::Play(dir, 90, "--input " + timeline.string());
    EXPECT_EQ(opened["GameStateIndex"], "Settings");
    std::ofstream(timeline, std::ios::trunc) << "60 key Escape\n61 keyup Escape\n120 key Escape\n121 keyup Escape\n";
    const json closed = game_run::Play(dir, 200, "--input " + timeline.string());
    EXPECT_EQ(closed["GameStateIndex"], "Play");

    game_run::SaveAt(dir, 3);
    std::ofstream(timeline, std::ios::trunc) << "30 key D\n52 keyup D\n90 key Space\n91 keyup Space\n";
    json scene;
    game_run::Play(dir, 150, "--input " + timeline.string(), &scene);
    const json* player = nullptr;
    int bombs = 0;
    for (const json& o : scene["objects"]) {
        if (o["name"] == "Player") player = &o;
        if (o.value("tag", "") == "Bomb") ++bombs;
    }
    ASSERT_TRUE(player);
    EXPECT_GT((*player)["position"][0].get<float>(), 0.8f * 1.5f) << "D should walk the player right";
    EXPECT_EQ(bombs, 1);
    fs::remove_all(dir);
}

}  // namespace
