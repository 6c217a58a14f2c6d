#include "app/game_run.h"

#include "platform/clock.h"

#include <algorithm>
#include <cstdlib>

// The hub's economy played through the real executable, driven only by pointer timelines: a plot bought
// in the garden panel, trees that are unripe or ripe by the wall clock, and the vending machine's sales.

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class GardenPlayTest : public ::testing::Test {
protected:
    void SetUp() override { dir = game_run::TestFolder("bg_garden"); }
    void TearDown() override { fs::remove_all(dir); }

    json Play(int frames, const std::string& timeline) {
        return game_run::Play(dir, frames, game_run::Timeline(timeline), &scene);
    }
    // The dumped object at a path of names from a root ("World/Hub/Garden/Plot8").
    const json* Find(const std::string& path) const { return game_run::FindObject(scene, path); }
    json Component(const std::string& path, const std::string& type) const {
        const json* o = Find(path);
        if (!o) return json();
        for (const json& c : (*o)["components"])
            if (c["type"] == type) return c;
        return json();
    }
    // Every dumped component of this type, anywhere in the scene.
    std::vector<json> All(const std::string& type) const {
        std::vector<json> out;
        std::vector<const json*> stack;
        for (const json& o : scene["objects"])
            stack.push_back(&o);
        while (!stack.empty()) {
            const json* o = stack.back();
            stack.pop_back();
            for (const json& c : (*o)["components"])
                if (c["type"] == type) out.push_back(c);
            if (o->contains("children"))
                for (const json& ch : (*o)["children"])
                    stack.push_back(&ch);
        }
        return out;
    }

    fs::path dir;
    json scene;
};

TEST_F(GardenPlayTest, APlotIsBoughtAtThePriceOfTheTreesAlreadyPlantedAndSavedAtOnce) {
    struct Case {
        int planted;  // trees the save already holds, on the far plots
        int credit;
        int creditAfter;
        bool bought;
    };
    const Case cases[] = {{0, 100, 0, true}, {2, 350, 50, true}, {2, 299, 299, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.planted);
        SCOPED_TRACE(c.credit);
        game_run::SaveAt(dir, 0, [&] {
            Variable::Credit = c.credit;
            for (int i = 0; i < c.planted; ++i)
                Variable::TreePlanted[static_cast<size_t>(i)] = true;
        });
        const json state = Play(200, "garden_buy_plot9.txt");
        const json panel = Component("Canvas/GardenUpgrade", "ScrGardenUpgrade");
        EXPECT_EQ(panel["Price"], 100 * (c.planted + 1));
        EXPECT_EQ(panel["TreeIndex"], 8);
        EXPECT_EQ(state["Credit"], c.creditAfter);
        EXPECT_EQ(state["TreePlanted"][8], c.bought);
        const json plot = Component("World/Hub/Garden/Plot8", "ScrTreeGarden");
        EXPECT_EQ(plot["StateIndex"], c.bought ? "TreeGrow" : "Buy")
            << "a refused purchase keeps the panel open";
        // The purchase reached the file; a refusal left it as it was.
        Variable::ResetToStartValues();
        Game::SetDataFolder(dir);
        Game::Load();
        EXPECT_EQ(Variable::Credit, c.creditAfter);
        EXPECT_EQ(static_cast<bool>(Variable::TreePlanted[8]), c.bought);
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
}

// A save whose only tree, on plot 9 (index 8), is due at now + hours.
void SaveWithTreeDue(const fs::path& dir, double hours) {
    game_run::SaveAt(dir, 0, [hours] {
        Variable::TreePlanted[8] = true;
        Variable::TreeHarvestTime[8] = Game::TimeText(bg::clock().Now().AddHours(hours));
    });
}

TEST_F(GardenPlayTest, TouchingATreeDueInAnHourShowsTheTimeLeftOnTheBanner) {
    // The save and the game share the culture, whichever order it writes the day and month in.
    const char* old = std::getenv("LC_ALL");
    const std::string previous = old ? old : "";
    for (const char* locale : {"en_US.UTF-8", "de_DE.UTF-8"}) {
        SCOPED_TRACE(locale);
        ::setenv("LC_ALL", locale, 1);
        SaveWithTreeDue(dir, 1);
        EXPECT_NE(Variable::TreeHarvestTime[8].find(locale[0] == 'd' ? '.' : '/'), std::string::npos);
        Play(150, "garden_touch_plot9.txt");
        if (previous.empty()) {
            ::unsetenv("LC_ALL");
        } else {
            ::setenv("LC_ALL", previous.c_str(), 1);
        }
        EXPECT_EQ(Component("World/Hub/Garden/Plot8", "ScrTreeGarden")["StateIndex"], "TreeIdle");
        EXPECT_FALSE(Find("World/Hub/Garden/Plot8/Tree/Fruit")->value("active", true));
        // The banner took the request and shows the harvest-timer card with the time left on it.
        EXPECT_NE(Component("Canvas/NotificationBanner", "ScrNotification")["StateIndex"], "Idle");
        EXPECT_TRUE(Find("Canvas/NotificationBanner/HarvestTimer")->value("active", false));
        const std::string info = Component("Canvas/NotificationBanner/HarvestTimer/Time", "UiText")["Text"];
        // Taken a second or two after the save was written.
        EXPECT_TRUE(info.rfind("0h 59m ", 0) == 0 || info == "1h 0m 0s") << info;
    }
}

TEST_F(GardenPlayTest, ABombOnARipeTreeShowersCreditsAndSetsTheNextHarvestSixHoursOn) {
    SaveWithTreeDue(dir, -1);
    const bg::DateTime before = bg::clock().Now();
    const json state = Play(600, "garden_harvest_plot9.txt");
    const json plot = Component("World/Hub/Garden/Plot8", "ScrTreeGarden");
    const json* player = Find("Player");
    EXPECT_EQ(plot["StateIndex"], "TreeIdle") << (*player)["position"];
    EXPECT_EQ(plot["FruitsHarvested"], 8);
    EXPECT_GT(state["Credit"].get<int>(), 100) << (*player)["position"];
    const bg::DateTime next = Game::ParseTimeText(state["TreeHarvestTime"][8]);
    EXPECT_GE(next, before.AddHours(6));
    EXPECT_LE(next, bg::clock().Now().AddHours(6));
}

TEST_F(GardenPlayTest, TheDebugClockKeyRipensATreeDueWithinTheHoursItAdds) {
    struct Case {
        double dueHours;
        const char* state;
    };
    const Case cases[] = {{1.5, "FruitIdle"}, {2.5, "TreeIdle"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dueHours);
        SaveWithTreeDue(dir, c.dueHours);
        game_run::Play(dir, 30, "--debug" + game_run::Timeline("debug_clock_two_hours.txt"), &scene);
        EXPECT_EQ(Component("World/Hub/Garden/Plot8", "ScrTreeGarden")["StateIndex"], c.state);
    }
}

// Power-ups the hub run leaves with, counted over the six kinds.
int PowerUpsHeld(const json& state) {
    return state["BlastRange"].get<int>() + state["ExtraBomb"].get<int>() + state["SpeedShoes"].get<int>() +
           state["FireSuit"].get<bool>() + state["PassThrough"].get<bool>() +
           state["RemoteDetonator"].get<bool>();
}

TEST_F(GardenPlayTest, ThreeVendingPurchasesInOneVisitCostOneTwoAndThreeHundredAndDropThreePickups) {
    game_run::SaveAt(dir, 0, [] { Variable::Credit = 650; });
    json state = Play(400, "vending_three.txt");
    EXPECT_EQ(state["Credit"], 50);
    EXPECT_EQ(Component("Canvas/BuffStore", "ScrVendor")["Price"], 400);
    EXPECT_EQ(All("ScrPowerUp").size(), 3u) << "one pickup per completed use animation";
    EXPECT_EQ(PowerUpsHeld(state), 0) << "nothing is collected while the panel is open";

    // Closed, and a step onto the pad: all three are collected; the sales were not saved.
    state = Play(560, "vending_three.txt");
    EXPECT_EQ(state["GameStateIndex"], "Play");
    for (const json& p : All("ScrPowerUp"))
        EXPECT_NE(p["StateIndex"], "Idle");
    EXPECT_GE(PowerUpsHeld(state), 2);  // two of one yes-or-no kind count once
    Variable::ResetToStartValues();
    Game::SetDataFolder(dir);
    Game::Load();
    EXPECT_EQ(Variable::Credit, 650);
}

TEST_F(GardenPlayTest, AVendingPurchaseTheWalletCannotPayChangesNothing) {
    game_run::SaveAt(dir, 0, [] { Variable::Credit = 150; });
    const json state = Play(300, "vending_refused.txt");
    EXPECT_EQ(state["Credit"], 50);
    EXPECT_EQ(Component("Canvas/BuffStore", "ScrVendor")["Price"], 200);
    EXPECT_EQ(Component("World/Hub/VendingMachine", "ScrVendingMachine")["StateIndex"], "Idle");
    EXPECT_EQ(All("ScrPowerUp").size(), 1u);
    EXPECT_EQ(state["GameStateIndex"], "VendingMachine") << "the panel stays open after a refusal";
}

}  // namespace
