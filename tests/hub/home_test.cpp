/*
 * Checks which building, dust effect and vehicle a home shows for the stored level and vehicle
 * choice. Build stores both, makes a new scene and runs its first frame; a test then changes
 * Variable, asks for ExpandHome where the home should grow, and reads the active flags. Growing
 * swaps the building and starts a dust effect, and the home stays in ConstructionTime until that
 * dust is inactive.
 */
#include "hub/home.h"

#include "platform/time.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

// The home on three buildings, two dust effects and three vehicles built in code.

namespace {

class HomeTest : public ::testing::Test {
protected:
    void SetUp() override {
        Variable::ResetToStartValues();
        Variable::DeltaTime = 1;
        bg::GameTime() = bg::Time{};
    }
    void Build(int level, int vehicle) {
        scene = std::make_unique<bg::Scene>();
        scene->MakeCurrent();
        // Both values go in before the first frame, in which the home shows what is stored.
        Variable::HomeLevel = level;
        Variable::Vehicle = vehicle;
        bg::Object* root = scene->CreateObject("Home");
        home = root->Add<ScrHome>();
        for (int i = 0; i < 3; ++i) home->Buildings.push_back(scene->CreateObject("Level", root));
        for (int i = 0; i < 2; ++i) {
            bg::Object* dust = scene->CreateObject("Dust", root);
            // Dust and vehicles begin inactive, so a 1 in their strings means that the home
            // switched the entry on.
            dust->SetActive(false);
            home->DustParticles.push_back(dust);
        }
        for (int i = 0; i < 3; ++i) {
            bg::Object* car = scene->CreateObject("Vehicle", root);
            car->SetActive(false);
            home->Vehicles.push_back(car);
        }
        Frame();
    }
    void Frame() { scene->RunFrame(1.0 / 60.0); }
    // Which entries are active, as a string of 0 and 1.
    static std::string Shown(const std::vector<bg::ObjectRef>& list) {
        std::string s;
        for (const auto& o : list) s += o->ActiveSelf() ? '1' : '0';
        return s;
    }

    std::unique_ptr<bg::Scene> scene;
    ScrHome* home = nullptr;
};

TEST_F(HomeTest, ShowsTheStoredLevelAndFromLevelTwoTheChosenVehicle) {
    struct Case {
        int level, vehicle;
        // One character per entry in list order: 010 means that just the second one is active.
        const char *buildings, *vehicles;
    } cases[] = {{0, 2, "100", "000"}, {1, 1, "010", "000"}, {2, 1, "001", "010"},
                 {7, 9, "001", "001"}};  // past the arrays: the last building, the last vehicle
    for (const Case& c : cases) {
        Build(c.level, c.vehicle);
        EXPECT_EQ(Shown(home->Buildings), c.buildings) << "level " << c.level;
        EXPECT_EQ(Shown(home->Vehicles), c.vehicles) << "level " << c.level;
        EXPECT_EQ(Shown(home->DustParticles), "00") << "its start leaves the dust alone";
    }
}

TEST_F(HomeTest, BelowLevelTwoAChosenVehicleWaitsUntilTheHomeReachesLevelTwo) {
    Build(1, 0);
    Variable::Vehicle = 2;
    Frame();
    // The choice is taken up at once, although no vehicle shows below level 2.
    EXPECT_EQ(home->VehicleIndex, 2);
    EXPECT_EQ(Shown(home->Vehicles), "000");
    Variable::HomeLevel = 2;
    // The new level is stored before the expansion is asked for, because the next frame picks the
    // building and the dust by it.
    home->StateIndex = ScrHome::State::ExpandHome;
    Frame();
    EXPECT_EQ(Shown(home->Buildings), "001") << "the new building shows in the same frame as the dust";
    EXPECT_EQ(Shown(home->DustParticles), "01") << "growing to level 2 plays dust entry 1";
    EXPECT_EQ(Shown(home->Vehicles), "001");
    EXPECT_EQ(home->StateIndex, ScrHome::State::ConstructionTime);
}

TEST_F(HomeTest, ConstructionLastsUntilTheDustSwitchesItselfOffAndIgnoresVehiclesMeanwhile) {
    Build(2, 0);
    Variable::HomeLevel = 3;
    home->StateIndex = ScrHome::State::ExpandHome;
    Frame();
    // Level 3 is past the two dust effects: the last one plays.
    EXPECT_EQ(Shown(home->DustParticles), "01");
    Variable::Vehicle = 1;
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_EQ(home->StateIndex, ScrHome::State::ConstructionTime) << "dust that never ends blocks the home";
    EXPECT_EQ(Shown(home->Vehicles), "100");
    // Stands in for the effect ending by itself. The home turns Idle in the next frame, and the
    // vehicle is checked one frame after that.
    home->DustParticles[1]->SetActive(false);
    Frame();
    EXPECT_EQ(home->StateIndex, ScrHome::State::Idle);
    Frame();
    EXPECT_EQ(Shown(home->Vehicles), "010") << "the vehicle change lands once the home is idle";
}

TEST_F(HomeTest, TheFirstPurchasePlaysTheFirstDust) {
    Build(0, 0);
    Variable::HomeLevel = 1;
    home->StateIndex = ScrHome::State::ExpandHome;
    Frame();
    // The dust entry is the level minus one, held to the last entry: level 1 plays entry 0, level
    // 2 entry 1, and level 3 entry 1 again.
    EXPECT_EQ(Shown(home->DustParticles), "10");
    EXPECT_EQ(Shown(home->Buildings), "010");
}

}  // namespace
