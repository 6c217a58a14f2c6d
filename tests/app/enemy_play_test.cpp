#include "app/game_run.h"

#include <cmath>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The real executable, headless, from a save at a level with enemies; positions come from --dump-scene.
class EnemyPlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = game_run::TestFolder("bg_enemy");
        game_run::SaveAt(dir, 3);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Enemies active after `frames` frames at 60 per second, in the dump's order.
    std::vector<json> EnemiesAfter(int frames) {
        json scene;
        game_run::Play(dir, frames, "", &scene);
        std::vector<json> out;
        std::function<void(const json&)> walk = [&](const json& o) {
            if (o["tag"] == "Enemy" && o["active"].get<bool>()) out.push_back(o);
            for (const auto& c : o["children"])
                walk(c);
        };
        for (const auto& o : scene["objects"])
            walk(o);
        return out;
    }
    static json Enemy(const json& o) {
        for (const auto& c : o["components"])
            if (c["type"] == "ScrEnemy") return c;
        return {};
    }

    fs::path dir;
};

TEST_F(EnemyPlayTest, EnemiesGrowInThenWanderOffTheirCellsOnTheirOwn) {
    const std::vector<json> start = EnemiesAfter(2);
    ASSERT_FALSE(start.empty());
    for (const json& e : start)
        EXPECT_EQ(Enemy(e)["StateIndex"], "Spawned") << e["name"];
    double farthest = 0;
    for (int frames : {60, 120, 180, 240}) {
        const std::vector<json> later = EnemiesAfter(frames);
        ASSERT_EQ(later.size(), start.size()) << frames;
        for (size_t i = 0; i < later.size(); ++i) {
            const json e = Enemy(later[i]);
            EXPECT_NE(e["StateIndex"], "Spawned") << later[i]["name"];
            EXPECT_NEAR(e["Scale"].get<double>(), 1.0, 1e-6);
            const json& from = start[i]["position"];
            const json& to = later[i]["position"];
            farthest = std::max(farthest, std::hypot(to[0].get<double>() - from[0].get<double>(),
                                                     to[2].get<double>() - from[2].get<double>()));
            // Wandering keeps to the grid's axes: one coordinate stays on the cell centre line.
            const double offX = std::fabs(to[0].get<double>() / 0.8 - std::round(to[0].get<double>() / 0.8));
            const double offZ = std::fabs(to[2].get<double>() / 0.8 - std::round(to[2].get<double>() / 0.8));
            EXPECT_LT(std::min(offX, offZ), 0.05) << later[i]["name"] << " after " << frames;
        }
    }
    EXPECT_GT(farthest, 0.4);  // at least one has walked half a cell
}

}  // namespace
