#include "app/game_run.h"

#include <algorithm>

// The hub played through the real executable, driven only by a pointer: from a fresh save the player
// starts in the hub and walks straight ahead into the dungeon entrance.

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class HubWalkTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = game_run::TestFolder("bg_hub");
        fs::create_directories(dir / "data");
    }
    void TearDown() override { fs::remove_all(dir); }

    json Play(int frames, const std::string& timeline) {
        std::string input;
        if (!timeline.empty()) {
            const fs::path file = dir / "timeline.txt";
            std::ofstream(file) << timeline;
            input = " --input " + file.string();
        }
        return game_run::Play(dir / "data", frames, input, &scene);
    }
    // The dumped object at a path of names from a root ("World/Hub/TrainingArea/Gate").
    const json* Find(const std::string& path) const { return game_run::FindObject(scene, path); }

    fs::path dir;
    json scene;
};

// Pressed in the joystick area at the bottom of the 720 x 1280 screen and dragged up: walk towards +z.
const char* const kWalkAhead =
    "5 down 360 300\n"
    "6 move 360 340\n"
    "7 move 360 420\n"
    "300 up 360 420\n";

TEST_F(HubWalkTest, WalkingStraightAheadFromTheStartEntersTheDungeon) {
    const json idle = Play(240, "");
    EXPECT_EQ(idle["GameTypeIndex"], "World");
    EXPECT_EQ(idle["GameStateIndex"], "Play");

    const json walked = Play(240, kWalkAhead);
    EXPECT_EQ(walked["GameTypeIndex"], "Dungeon");
    EXPECT_EQ(walked["World"], 1);
}

// Dragged down and to the right, towards the training yard's gate and on into the yard.
const char* const kWalkToTheYard =
    "5 down 360 300\n"
    "6 move 400 272\n"
    "7 move 464 228\n"
    "130 up 464 228\n";

TEST_F(HubWalkTest, TheYardGateSwingsForThePlayerWhoWalksThroughTheGap) {
    Play(140, kWalkToTheYard);
    const json* player = Find("Player");
    ASSERT_NE(player, nullptr);
    const double x = (*player)["position"][0], z = (*player)["position"][2];
    EXPECT_GT(x, 3.0);  // past the fence line at x = 2.6
    EXPECT_LT(x, 7.6);
    EXPECT_GT(z, -6.0);
    EXPECT_LT(z, -1.2);
    const json* gate = Find("World/Hub/TrainingArea/Gate");
    ASSERT_NE(gate, nullptr);
    for (const json& c : (*gate)["components"]) {
        if (c["type"] != "ScrDoor") continue;
        EXPECT_EQ(c["Player"], "Player");
        EXPECT_NE(c["StateIndex"], "Closed");  // swung open and not yet shut behind the player
        EXPECT_EQ(c["OpenedRotation"], json::array({0.0, 360.0, 0.0}));
    }
}

}  // namespace
