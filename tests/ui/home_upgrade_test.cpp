/*
 * Plays the home upgrade panel against a built home and checks its slide, its purchases and its
 * refusals. Build comes first in each test, after any credits it needs are set; Open then switches
 * the panel on, and Frames carries it through the slide to its Active state, where presses count.
 * A purchase changes Credit and HomeLevel, writes the save and starts the home's building
 * animation, which blocks the next purchase until the home is Idle again. The tests follow this
 * through the globals, the decoded save, the sounds played and the objects switched on.
 */
#include "panel_scene.h"

#include "hub/home.h"
#include "ui/home_upgrade.h"

namespace {

class HomeUpgradeTest : public uitest::PanelSceneTest {
protected:
    // Needs Build to have run. The assertion leaves only this helper when it fails, not the test
    // that called it.
    void OpenPanel() {
        Open(upgrade, Variable::GameState::HomeUpgrade);
        panel = upgrade->Get<ScrHomeUpgrade>();
        Frames(25);  // 20 frames of slide at the default speed
        ASSERT_EQ(panel->StateIndex, ScrHomeUpgrade::State::Active);
    }
    // Lets the dust of the last purchase play out and switch itself off.
    void AwaitHome() {
        for (int i = 0; i < 600 && home->Get<ScrHome>()->StateIndex != ScrHome::State::Idle; ++i) Frame();
        ASSERT_EQ(home->Get<ScrHome>()->StateIndex, ScrHome::State::Idle);
    }
    ScrHomeUpgrade* panel = nullptr;
};

TEST_F(HomeUpgradeTest, SlidesUpFromBelowAndBackThenHandsBackPlay) {
    Build();
    Open(upgrade, Variable::GameState::HomeUpgrade);
    panel = upgrade->Get<ScrHomeUpgrade>();
    Frame();
    const bg::UiRect* rect = panel->Panel.Get();
    const float h = rect->Size().y;
    // The hidden place is exactly one panel height below the shown one, so it follows the panel's
    // size.
    EXPECT_EQ(panel->PositionHidden, bg::Vec3(0, -h, 0));
    EXPECT_LT(rect->anchoredPosition.y, 0);
    // Starts at 1 because one frame of the slide has already run above.
    int frames = 1;
    float highest = -h;
    while (panel->StateIndex == ScrHomeUpgrade::State::Reveal && frames < 100) {
        Frame();
        highest = std::max(highest, rect->anchoredPosition.y);
        ++frames;
    }
    EXPECT_EQ(frames, 20);
    EXPECT_GT(highest, 0) << "it shoots a little past its place";
    EXPECT_EQ(rect->anchoredPosition, bg::Vec2(0, 0));
    EXPECT_EQ(Text(upgrade, "Panel/Info"), "Expand Home \nLv. 1");
    EXPECT_EQ(Text(upgrade, "Panel/BuyButton/Price"), "150");
    Press(upgrade, "Panel/Close");
    EXPECT_EQ(sounds->Count("Button"), 1);
    Frames(25);
    EXPECT_FALSE(upgrade->ActiveSelf());
    EXPECT_EQ(Variable::GameStateIndex, Variable::GameState::Play);
    // Closing puts the state back to Reveal, so the next opening slides in again.
    EXPECT_EQ(panel->StateIndex, ScrHomeUpgrade::State::Reveal);
}

TEST_F(HomeUpgradeTest, BuysEveryLevelOnTheListThenShowsMax) {
    Variable::Credit = 150;  // exactly the first price
    Build();
    OpenPanel();
    // HomeLevel n is sold at prices[n], and the panel shows it as n + 1: level 0 reads "Lv. 1".
    const std::vector<int> prices = panel->PriceList;
    ASSERT_GE(prices.size(), 5u);
    // The extra building is Level0, the home before any purchase.
    ASSERT_EQ(home->Get<ScrHome>()->Buildings.size(), prices.size() + 1) << "a building for every level sold";
    Press(upgrade, "Panel/BuyButton");
    EXPECT_EQ(Variable::Credit, 0);
    EXPECT_EQ(Variable::HomeLevel, 1);
    EXPECT_EQ(sounds->Count("Buy"), 1);
    const SaveData saved = Saved();
    EXPECT_EQ(saved.HomeLevel, 1);
    EXPECT_EQ(saved.Credit, 0);
    EXPECT_EQ(Text(upgrade, "Panel/Info"), "Expand Home \nLv. 2");
    EXPECT_TRUE(home->FindChild("Dust/Dust0")->ActiveSelf()) << "the first purchase plays the first dust";
    EXPECT_TRUE(home->FindChild("Level1")->ActiveSelf());
    EXPECT_FALSE(home->FindChild("Level0")->ActiveSelf());

    Variable::Credit = 100000;
    // A second press while the home is still building does nothing, not even a sound.
    Press(upgrade, "Panel/BuyButton");
    EXPECT_EQ(Variable::HomeLevel, 1);
    EXPECT_EQ(sounds->Count("Buy"), 1);
    EXPECT_EQ(sounds->Count("Cancel"), 0);
    // Starts at 1 because the first level is already bought. The wait is needed since a press
    // during building is ignored, and the dust checked is the one of the purchase before, level -
    // 1.
    for (size_t level = 1; level < prices.size(); ++level) {
        AwaitHome();
        EXPECT_FALSE(home->FindChild("Dust/Dust" + std::to_string(level - 1))->ActiveSelf())
            << "each dust switches itself off";
        Press(upgrade, "Panel/BuyButton");
        EXPECT_EQ(Variable::HomeLevel, static_cast<int>(level) + 1);
    }
    EXPECT_EQ(Text(upgrade, "Panel/Info"), "Lv. MAX");
    EXPECT_FALSE(Shown(upgrade, "Panel/BuyButton"));
    int spent = 0;
    for (int p : prices) spent += p;
    // Credit was set to 100000 after the first purchase, so the first price is left out of the
    // sum.
    EXPECT_EQ(Variable::Credit, 100000 - (spent - prices[0]));
    AwaitHome();
    EXPECT_TRUE(home->FindChild("Level" + std::to_string(prices.size()))->ActiveSelf());
    EXPECT_TRUE(home->FindChild("Parking/Vehicle00")->ActiveSelf()) << "from level 2 the vehicle is parked";
    EXPECT_EQ(Saved().HomeLevel, static_cast<int>(prices.size()));
}

// With 149 credits the player is one short of the first price of 150, the closest possible
// refusal.
TEST_F(HomeUpgradeTest, TooFewCreditsPlaysCancelAndChangesNothing) {
    Variable::Credit = 149;
    Build();
    OpenPanel();
    // Changed but not saved: a save by the refusal would carry it into the file.
    Variable::DungeonLevel = 3;
    Press(upgrade, "Panel/BuyButton");
    EXPECT_EQ(sounds->Count("Cancel"), 1);
    EXPECT_EQ(Variable::Credit, 149);
    EXPECT_EQ(Variable::HomeLevel, 0);
    EXPECT_EQ(Saved().DungeonLevel, 0);
    // A refusal must not start the building animation either.
    EXPECT_EQ(home->Get<ScrHome>()->StateIndex, ScrHome::State::Idle);
}

TEST_F(HomeUpgradeTest, PressesWhileSlidingAreIgnored) {
    Variable::Credit = 1000;
    Build();
    Open(upgrade, Variable::GameState::HomeUpgrade);
    // Stops 12 frames into the 20-frame slide. With 1000 credits the price is no obstacle, so the
    // state alone has to turn the calls down.
    Frames(12);
    // The buy button sits where it will be once the slide ends; press there while it is still moving.
    upgrade->Get<ScrHomeUpgrade>()->ButtonBuy();
    upgrade->Get<ScrHomeUpgrade>()->ButtonClose();
    EXPECT_EQ(Variable::HomeLevel, 0);
    EXPECT_TRUE(sounds->played.empty());
}

}  // namespace
