#include "app/game_run.h"

#include <fstream>
#include <string>

// The shop and the home's upgrade panel played through the real executable, driven only by pointer
// timelines: the player walks in from the hub's start, then drags the carousel and presses the panel's
// buttons at their places on the 720 x 1280 screen (y up from the bottom).

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Control centres on the reference screen (tools/make_shop.py --buttons).
constexpr const char* kStage = "360 640";
constexpr const char* kBuy = "360 200";  // the shop's buy and select buttons share the place
constexpr const char* kTabVehicles = "360 980";
constexpr const char* kHomeBuy = "490 155";

class ShopPlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = game_run::TestFolder("bg_shop");
        fs::create_directories(dir / "data");
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs the walk fixture followed by `more` lines; returns the printed state, keeps the log.
    json Play(int frames, const std::string& walk, const std::string& more, const std::string& extra = "") {
        std::ifstream in(std::string(BLASTGRID_FIXTURES_DIR) + "/timelines/" + walk);
        std::string timeline((std::istreambuf_iterator<char>(in)), {});
        const fs::path file = dir / "timeline.txt";
        std::ofstream(file) << timeline << more;
        const game_run::Result r = game_run::Run(
            "--headless --fixed-dt 0.0166666667 --frames " + std::to_string(frames) + " --data-dir " +
            (dir / "data").string() + " --print-state --log-level debug --input " + file.string() + " " + extra);
        EXPECT_EQ(r.status, 0) << r.err;
        log = r.err;
        return json::parse(r.out);
    }
    // A press and release at `at`, two frames apart, starting at `frame`.
    static std::string Tap(int frame, const char* at) {
        return std::to_string(frame) + " down " + at + "\n" + std::to_string(frame + 2) + " up " + at + "\n";
    }
    // A drag across the stage by dx pixels, held still before the release so the row does not coast on.
    static std::string Drag(int frame, int dx) {
        const std::string from = "420 640", to = std::to_string(420 + dx) + " 640";
        return std::to_string(frame) + " down " + from + "\n" + std::to_string(frame + 2) + " move " + to + "\n" +
               std::to_string(frame + 12) + " up " + to + "\n";
    }
    SaveData Saved() const {
        std::ifstream in(dir / "data" / "Save.dat", std::ios::binary);
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
        std::string error;
        auto d = Game::Decode(bytes, &error);
        EXPECT_TRUE(d.has_value()) << error;
        return d.value_or(SaveData{});
    }
    long Played(const std::string& sound) const {
        const std::string line = "audio: play \"" + sound + "\"";
        long n = 0;
        for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++n;
        return n;
    }

    fs::path dir;
    std::string log;
};

TEST_F(ShopPlayTest, ADragAndBuyPurchasesTheNextHeroForItsPrice) {
    game_run::SaveAt(dir / "data", 0, [] { Variable::Credit = 130; });
    // 50 pixels left on the 720-pixel screen: 0.89 units, hero 1 (1.5 apart) comes to the centre.
    const json state = Play(320, "walk_into_shop.txt", Drag(200, -50) + Tap(260, kBuy));
    EXPECT_EQ(state["GameStateIndex"], "ShopMenu");
    EXPECT_EQ(state["Credit"], 30);
    EXPECT_EQ(state["Character"], 1);
    EXPECT_EQ(state["Characters"][1], true);
    const SaveData saved = Saved();
    EXPECT_EQ(saved.Credit, 30);
    EXPECT_EQ(saved.Character, 1);
    ASSERT_GT(saved.Characters.size(), 1u);
    EXPECT_TRUE(saved.Characters[1]);
    EXPECT_EQ(Played("Buy"), 1);
}

TEST_F(ShopPlayTest, TooFewCreditsPlaysCancelAndChangesNothing) {
    game_run::SaveAt(dir / "data", 0, [] { Variable::Credit = 399; });
    // The rides tab, then three rides along (2.0 apart; 340 pixels are 6.04 units): ride 3 costs 400, one
    // credit more than the player has.
    const json state =
        Play(360, "walk_into_shop.txt", Tap(200, kTabVehicles) + Drag(220, -340) + Tap(300, kBuy));
    EXPECT_EQ(state["Credit"], 399);
    EXPECT_EQ(state["Vehicle"], 0);
    EXPECT_EQ(state["Vehicles"][3], false);
    EXPECT_EQ(Played("Cancel"), 1);
    EXPECT_EQ(Played("Buy"), 0);
    EXPECT_EQ(Saved().Credit, 399);
}

TEST_F(ShopPlayTest, SelectingAnOwnedHeroChoosesItAndSaves) {
    game_run::SaveAt(dir / "data", 0, [] { Variable::Characters[2] = true; });
    const json state = Play(320, "walk_into_shop.txt", Drag(200, -170) + Tap(260, kBuy));
    EXPECT_EQ(state["Character"], 2);
    EXPECT_EQ(state["Credit"], 100);
    EXPECT_EQ(Saved().Character, 2);
}

TEST_F(ShopPlayTest, EveryHomeLevelOnTheListCanBeBoughtUntilTheButtonGoes) {
    game_run::SaveAt(dir / "data", 0, [] { Variable::Credit = 10000; Variable::Vehicle = 0; });
    // One press per level, each after the last expansion's dust has settled; a sixth press finds no button.
    std::string presses;
    for (int i = 0; i < 6; ++i) presses += Tap(200 + 240 * i, kHomeBuy);
    json scene;
    const fs::path dump = dir / "dump.json";
    const json state = Play(1700, "walk_into_home.txt", presses, "--dump-scene " + dump.string());
    std::ifstream in(dump);
    scene = json::parse(in);
    EXPECT_EQ(state["GameStateIndex"], "HomeUpgrade");
    EXPECT_EQ(state["HomeLevel"], 5);
    EXPECT_EQ(state["Credit"], 10000 - (150 + 400 + 900 + 1800 + 3500));
    EXPECT_EQ(Saved().HomeLevel, 5);
    EXPECT_EQ(Played("Buy"), 5);
    // The buy button is gone and the info reads "Lv. MAX".
    const json* panel = nullptr;
    for (const json& root : scene["objects"])
        if (root["name"] == "Canvas")
            for (const json& c : root["children"])
                if (c["name"] == "HomeUpgrade") panel = &c;
    ASSERT_NE(panel, nullptr);
    std::string dumped = panel->dump();
    EXPECT_NE(dumped.find("Lv. MAX"), std::string::npos);
    for (const json& c : (*panel)["children"][0]["children"])
        if (c["name"] == "BuyButton") {
            EXPECT_EQ(c["active"], false);
        }
}

}  // namespace
