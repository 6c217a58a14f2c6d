#include "app/game_run.h"

#include <cmath>

// The hub's animals as the real executable shows them: one more for each finished world, read from saves
// at several dungeon levels, and the first of them, a dog, come to the player's side.

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const json* Child(const json& objects, const std::string& name) {
    for (const json& o : objects)
        if (o["name"] == name) return &o;
    return nullptr;
}

class HubLifePlayTest : public ::testing::Test {
protected:
    void SetUp() override { dir = game_run::TestFolder("bg_hub_life"); }
    void TearDown() override { fs::remove_all(dir); }

    // The animals after `frames` frames in the hub from a save at this level, with the player's position.
    const json& Animals(int level, int frames) {
        const fs::path data = dir / std::to_string(level);
        fs::create_directories(data);
        game_run::SaveAt(data, level);
        const json state = game_run::Play(data, frames, "", &scene);
        EXPECT_EQ(state["GameTypeIndex"], "World");
        const json* world = Child(scene["objects"], "World");
        const json* life = world ? Child((*world)["children"], "Life") : nullptr;
        const json* animals = life ? Child((*life)["children"], "Animals") : nullptr;
        EXPECT_NE(animals, nullptr);
        static const json none = json::array();
        return animals ? (*animals)["children"] : none;
    }
    fs::path dir;
    json scene;
};

TEST_F(HubLifePlayTest, SavesAtLaterWorldsShowMoreAnimals) {
    struct Case {
        int level;
        int active;
    };
    for (const Case c : {Case{0, 0}, Case{8, 1}, Case{24, 3}, Case{56, 7}, Case{800, 10}}) {
        const json& animals = Animals(c.level, 2);
        ASSERT_EQ(animals.size(), 10u);
        int active = 0;
        for (const json& a : animals) active += a["active"].get<bool>() ? 1 : 0;
        EXPECT_EQ(active, c.active) << "level " << c.level;
        // Unlocked in order: the shown ones come first.
        for (int i = 0; i < static_cast<int>(animals.size()); ++i)
            EXPECT_EQ(animals[static_cast<size_t>(i)]["active"].get<bool>(), i < c.active) << c.level << ", " << i;
    }
}

std::string StateOf(const json& animal) {
    for (const json& c : animal["components"])
        if (c["type"] == "ScrAnimal") return c["StateIndex"];
    return "";
}

TEST_F(HubLifePlayTest, TheFirstDogRunsToThePlayerStandingOnThePlazaAndRestsAtItsSide) {
    EXPECT_EQ(StateOf(Animals(8, 2)[0]), "Run");  // it starts out of reach, inside its area
    const json& animals = Animals(8, 300);
    const json& dog = animals[0];
    ASSERT_EQ(dog["name"], "Dog0");
    const json* player = Child(scene["objects"], "Player");
    ASSERT_NE(player, nullptr);
    const double dx = dog["position"][0].get<double>() - (*player)["position"][0].get<double>();
    const double dz = dog["position"][2].get<double>() - (*player)["position"][2].get<double>();
    EXPECT_LT(std::hypot(dx, dz), 1.6 + 0.1);
    EXPECT_EQ(StateOf(dog), "Idle");
}

}  // namespace
