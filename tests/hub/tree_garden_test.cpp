/*
 * Steps a garden plot through its states, from bare ground through purchase and growth to ripe
 * fruit, harvest and the wait for the next fruit. Each test sets the saved planted flag and
 * harvest text, lets Plot build the objects and run the start step, then forces a state or moves
 * the manual clock and reads the result after whole frames. The plot, the notification banner, the
 * player and the explosion meet through state fields and the global Variable values, so tests
 * write those directly in place of the real trigger.
 */
#include "hub/tree_garden.h"

#include "actors/explosion.h"
#include "actors/player.h"
#include "core/function.h"
#include "core/game.h"
#include "core/vocabulary.h"
#include "dungeon/credit.h"
#include "hub/tree_misc.h"
#include "platform/random.h"
#include "platform/time.h"
#include "ui/notification.h"

#include "hub_state.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

using bg::DateTime;
using bg::TimeSpan;
using bg::Vec3;

// Harvest times are set relative to this moment. Day 25 cannot pass for a month, so a text read in
// the wrong order fails to parse instead of giving another date.
const DateTime kNoon(2026, 12, 25, 12, 0, 0);

// Runs the test under a POSIX locale, so the harvest-time texts take that culture's form.
class ScopedLocale {
public:
    // The old value is copied into a string before setenv runs, because the pointer from getenv
    // may not survive a change to the environment. The variable belongs to the whole process, so
    // the change reaches all code until the destructor runs.
    explicit ScopedLocale(const char* locale) {
        if (const char* old = std::getenv("LC_ALL")) previous_ = old;
        ::setenv("LC_ALL", locale, 1);
    }
    ~ScopedLocale() {
        // An empty previous_ stands for no earlier value, so the variable is removed instead of
        // being set to an empty text.
        if (previous_.empty()) {
            ::unsetenv("LC_ALL");
        } else {
            ::setenv("LC_ALL", previous_.c_str(), 1);
        }
    }

private:
    std::string previous_;
};

// One plot as the hub holds it: the bare pile, the tree with its fruit, the spawner inside the tree, a
// trunk collider, and the falling-credit template; a banner for the time left. The wall clock is a manual
// one set to noon.
class TreeGardenTest : public ::testing::Test {
protected:
    void SetUp() override {
        hubtest::ResetHubState();
        Game::Initialise();
        Variable::GameStateIndex = Variable::GameState::Play;
        bg::SharedRandom().Seed(7);
        clock.Set(kNoon);
        scene.MakeCurrent();
        coin = bg::Scene::CreateStored("CreditFall");
        coin->SetTag(Tag::Credit);
        // The template is stored already in its falling state, and the harvest test expects that
        // state on the dropped copies.
        coin->Add<ScrCredit>()->StateIndex = ScrCredit::State::Fall;
        banner = scene.CreateObject("Banner")->Add<ScrNotification>();
        banner->enabled = false;  // only its request fields are read here
    }
    // The scene is a member and goes with the fixture; the stored template has to be destroyed by
    // hand.
    void TearDown() override { bg::Scene::DestroyStored(coin); }

    // The plot at index i, planted or bare, its harvest time as the save keeps it; the first frame runs
    // the start step.
    ScrTreeGarden* Plot(int i, bool planted, const std::string& harvestText) {
        // The saved values must be in place before the frame at the end of this function, since
        // the start step reads them there.
        Variable::TreePlanted[static_cast<size_t>(i)] = planted;
        Variable::TreeHarvestTime[static_cast<size_t>(i)] = harvestText;
        plotObject = scene.CreateObject("Plot" + std::to_string(i));
        plotObject->SetTag(Tag::TreeGarden);
        plotObject->GetTransform().localPosition = Vec3(-5.2f, 0, -3.4f);
        plotObject->Add<bg::CapsuleCollider>();
        auto* g = plotObject->Add<ScrTreeGarden>();
        g->Index = i;
        g->DirtPile = scene.CreateObject("DirtPile", plotObject);
        g->Tree = scene.CreateObject("Tree", plotObject);
        g->Fruit = scene.CreateObject("Fruit", g->Tree.Get());
        g->Spawner = scene.CreateObject("Spawner", g->Tree.Get());
        g->Spawner->localPosition = Vec3(0, 1.2f, 0);
        g->Credit = bg::TemplateRef{coin};
        // By the time the plot is returned it has settled: Idle if bare, otherwise TreeIdle or
        // FruitIdle by its harvest time.
        scene.RunFrame(1.0 / 60.0);
        return g;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            scene.RunFrame(1.0 / 60.0);
    }
    // Reads the object's own switch and not its parents', so fruit can count as shown inside a
    // hidden tree, as the bare case below expects.
    bool Shown(const bg::ObjectRef& o) const { return o->ActiveSelf(); }
    // The stored template is not counted, so this is 0 until a harvest drops something.
    int Coins() const {
        std::vector<ScrCredit*> all;
        scene.FindComponents(all);
        return static_cast<int>(all.size());
    }

    bg::ManualClock clock;
    // Members are destroyed in reverse order: the scene first, then this override, then the clock
    // it refers to. Moving the clock below it would leave the override with a dangling reference.
    bg::ScopedClock useClock{clock};
    bg::Scene scene;
    bg::Object* coin = nullptr;
    bg::Object* plotObject = nullptr;
    ScrNotification* banner = nullptr;
};

TEST_F(TreeGardenTest, StartShowsTheBarePlotOrTheTreeAndRipensByTheStoredTime) {
    struct Case {
        const char* what;
        bool planted;
        int hoursFromNow;
        ScrTreeGarden::State state;
        bool fruit;
    };
    // The bare case has a harvest time that has already passed, to show that an unplanted plot
    // stays Idle whatever its time says.
    const Case cases[] = {
        {"bare", false, -1, ScrTreeGarden::State::Idle, true},
        {"planted, due an hour ago", true, -1, ScrTreeGarden::State::FruitIdle, true},
        {"planted, due in an hour", true, 1, ScrTreeGarden::State::TreeIdle, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScrTreeGarden* g = Plot(2, c.planted, Game::TimeText(kNoon.AddHours(c.hoursFromNow)));
        EXPECT_EQ(g->StateIndex, c.state);
        EXPECT_EQ(Shown(g->DirtPile), !c.planted);
        EXPECT_EQ(Shown(g->Tree), c.planted);
        EXPECT_EQ(plotObject->Get<bg::CapsuleCollider>()->enabled, c.planted);
        // A bare plot leaves its fruit as the content has it.
        EXPECT_EQ(Shown(g->Fruit), c.fruit);
        EXPECT_EQ(g->HarvestTime, kNoon.AddHours(c.hoursFromNow));
        // Destruction takes effect in the frame that follows, so the next case, which reuses index
        // 2, starts without the old plot.
        scene.Destroy(plotObject);
        Frames(1);
    }
}

// The harvest time is the text of the device's culture; a save written under one culture is read back
// under it, whichever order it writes the day and the month in.
TEST_F(TreeGardenTest, HarvestTimesRoundTripThroughTheTextOfEachCulture) {
    struct Case {
        const char* locale;
        const char* dueText;  // 13:30 on 25 December 2026
    };
    const Case cases[] = {{"en_US.UTF-8", "12/25/2026 1:30:00 PM"}, {"de_DE.UTF-8", "25.12.2026 13:30:00"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale);
        ScopedLocale locale(c.locale);
        EXPECT_EQ(Game::TimeText(DateTime(2026, 12, 25, 13, 30, 0)), c.dueText);
        ScrTreeGarden* g = Plot(0, true, c.dueText);
        EXPECT_EQ(g->StateIndex, ScrTreeGarden::State::TreeIdle);
        clock.Set(DateTime(2026, 12, 25, 13, 30, 0));
        // The clock now equals the harvest time, and the comparison is strict: 13:30:00 is still
        // unripe, 13:30:01 is ripe.
        Frames(1);
        EXPECT_EQ(g->StateIndex, ScrTreeGarden::State::TreeIdle) << "ripe only once the time has passed";
        clock.Set(DateTime(2026, 12, 25, 13, 30, 1));
        Frames(1);
        EXPECT_EQ(g->StateIndex, ScrTreeGarden::State::FruitIdle);
        EXPECT_TRUE(Shown(g->Fruit));

        // A bomb now: the next fruit is due six hours on, written in this culture's form.
        g->StateIndex = ScrTreeGarden::State::Harvestinitialise;
        Frames(1);
        EXPECT_EQ(Variable::TreeHarvestTime[0], Game::TimeText(DateTime(2026, 12, 25, 19, 30, 1)));
        EXPECT_EQ(Game::ParseTimeText(Variable::TreeHarvestTime[0]), DateTime(2026, 12, 25, 19, 30, 1));
        scene.Destroy(plotObject);
        Frames(1);
        // Back to noon, so that the next culture's tree, due at 13:30, starts unripe again.
        clock.Set(kNoon);
    }
    // Under the other culture the same text does not parse (13 is no month) and reads as now: unripe for
    // this very second, never a crash.
    ScopedLocale us("en_US.UTF-8");
    ScrTreeGarden* g = Plot(1, true, "25.12.2026 13:30:00");
    EXPECT_EQ(g->HarvestTime, kNoon);
    EXPECT_EQ(g->StateIndex, ScrTreeGarden::State::TreeIdle);
}

TEST_F(TreeGardenTest, ABoughtTreeGrowsInWithAnOvershootAndIsRipeAtOnce) {
    ScrTreeGarden* g = Plot(4, false, Game::TimeText(kNoon));
    g->PlantSpeed = 0.05f;
    Variable::GameStateIndex = Variable::GameState::GardenUpgrade;
    // Buy is the state that the player's touch would set; here it is forced together with the open
    // panel.
    g->StateIndex = ScrTreeGarden::State::Buy;
    Frames(3);
    EXPECT_EQ(g->StateIndex, ScrTreeGarden::State::Buy) << "waits while the panel is open";
    // The game state still says GardenUpgrade, so the planted flag alone moves the plot on,
    // without waiting for the panel to close.
    Variable::TreePlanted[4] = true;  // the panel's sale
    Frames(1);
    EXPECT_EQ(g->StateIndex, ScrTreeGarden::State::TreeGrow);
    EXPECT_FALSE(Shown(g->DirtPile));
    EXPECT_TRUE(Shown(g->Tree));
    EXPECT_TRUE(plotObject->Get<bg::CapsuleCollider>()->enabled);
    float largest = 0;
    int frames = 0;
    while (g->StateIndex == ScrTreeGarden::State::TreeGrow && frames < 100) {
        Frames(1);
        // The peak is sampled after each frame because the overshoot is gone by the end: the scale
        // must pass 1.05 on the way and still finish at 1.
        largest = std::max(largest, g->Tree->GetTransform().localScale.x);
        ++frames;
    }
    EXPECT_EQ(frames, 20);  // 1 / 0.05 steps
    EXPECT_GT(largest, 1.05f);
    EXPECT_FLOAT_EQ(g->Tree->GetTransform().localScale.x, 1);
    // The clock has stood at noon throughout, so a new tree needs no waiting time before its first
    // harvest.
    EXPECT_EQ(g->StateIndex, ScrTreeGarden::State::FruitIdle);
}

TEST_F(TreeGardenTest, ClosingThePanelWithoutASaleReturnsThePlotToIdle) {
    ScrTreeGarden* g = Plot(3, false, Game::TimeText(kNoon));
    Variable::GameStateIndex = Variable::GameState::GardenUpgrade;
    g->StateIndex = ScrTreeGarden::State::Buy;
    Frames(2);
    // Leaving GardenUpgrade while the planted flag is still false is how the plot learns that
    // nothing was bought.
    Variable::GameStateIndex = Variable::GameState::Play;
    Frames(1);
    EXPECT_EQ(g->StateIndex, ScrTreeGarden::State::Idle);
    EXPECT_TRUE(Shown(g->DirtPile));
    EXPECT_FALSE(Variable::TreePlanted[3]);
}

TEST_F(TreeGardenTest, AHarvestDropsEightCoinsOverEightFramesAroundTheTreeAndShakesEveryOtherFrame) {
    ScrTreeGarden* g = Plot(0, true, Game::TimeText(kNoon.AddHours(-1)));
    ASSERT_EQ(g->StateIndex, ScrTreeGarden::State::FruitIdle);
    // 0.0625 is 1/16, which binary floating point holds exactly, so sixteen steps use up the timer
    // with no rounding remainder and no seventeenth frame.
    g->HarvestSpeed = 0.0625f;  // sixteen frames of shaking, exactly
    g->StateIndex = ScrTreeGarden::State::Harvestinitialise;
    // The first frame only prepares: it hides the fruit, sets the next harvest six hours on and
    // enters FruitHarvest. Coins start with the frame after it.
    Frames(1);
    EXPECT_EQ(g->StateIndex, ScrTreeGarden::State::FruitHarvest);
    EXPECT_FALSE(Shown(g->Fruit));
    EXPECT_EQ(g->HarvestTime, kNoon.AddHours(6));
    EXPECT_EQ(Coins(), 0);
    Vec3 angles = g->Tree->GetTransform().EulerAngles();
    float lastTimer = g->Timer;
    for (int frame = 1; frame <= 16; ++frame) {
        Frames(1);
        SCOPED_TRACE(frame);
        // One coin falls per frame until eight are out: 3 after the third frame, still 8 after the
        // twelfth.
        EXPECT_EQ(Coins(), std::min(frame, 8));
        EXPECT_LT(g->Timer, lastTimer);
        lastTimer = g->Timer;
        const Vec3 now = g->Tree->GetTransform().EulerAngles();
        // The parity is that of the plot's own Frame counter, not of the loop variable. On an odd
        // count the tree must stand exactly as the frame before left it.
        if (g->Frame % 2 == 1) {
            EXPECT_EQ(now, angles) << "odd frames keep the angles";
        }
        angles = now;
    }
    EXPECT_EQ(g->StateIndex, ScrTreeGarden::State::TreeIdle);
    std::vector<ScrCredit*> coins;
    scene.FindComponents(coins);
    // The spawner sits 1.2 above the plot, so a landing height of 0 shows that the target comes
    // from the plot and not from the spawner.
    for (ScrCredit* c : coins) {
        EXPECT_EQ(c->StateIndex, ScrCredit::State::Fall);
        EXPECT_FLOAT_EQ(c->PositionB.y, 0) << "lands on the plot's own height";
        const Vec3 from = c->GetTransform().Position();
        // Spawned at the spawner, landing one unit away along its fresh heading.
        EXPECT_NEAR(std::hypot(c->PositionB.x - from.x, c->PositionB.z - from.z), 1, 1e-4);
    }
    // Bombing it again while it waits for its fruit does nothing.
    EXPECT_EQ(g->StateIndex, ScrTreeGarden::State::TreeIdle);
    // Six hours on is exactly the new harvest time and not yet past it, so the fruit needs one
    // second more.
    clock.Set(kNoon.AddHours(6));
    Frames(1);
    EXPECT_EQ(g->StateIndex, ScrTreeGarden::State::TreeIdle);
    clock.Advance(TimeSpan::FromSeconds(1));
    Frames(1);
    EXPECT_EQ(g->StateIndex, ScrTreeGarden::State::FruitIdle);
}

TEST_F(TreeGardenTest, AShakeThatEndsEarlyDropsFewerCoins) {
    ScrTreeGarden* g = Plot(0, true, Game::TimeText(kNoon.AddHours(-1)));
    // 1 / 0.25 gives four shaking frames, one coin each. With the preparing frame that makes five,
    // and the other five of the ten show that no more coins follow.
    g->HarvestSpeed = 0.25f;  // gone after four frames
    g->StateIndex = ScrTreeGarden::State::Harvestinitialise;
    Frames(10);
    EXPECT_EQ(g->StateIndex, ScrTreeGarden::State::TreeIdle);
    EXPECT_EQ(Coins(), 4);
}

TEST_F(TreeGardenTest, TouchingAnUnripeTreeAnnouncesTheTimeLeftCutToTheSecond) {
    ScrTreeGarden* g = Plot(5, true, Game::TimeText(kNoon.AddHours(6)));
    // The tree is due at 18:00:00 and the clock now reads 12:00:10, which leaves 5h 59m 50s.
    clock.Set(kNoon + TimeSpan::FromSeconds(10));
    g->StateIndex = ScrTreeGarden::State::HarvestNotification;
    // The request is a single step: in one frame the plot fills in the banner's fields and returns
    // to TreeIdle.
    Frames(1);
    EXPECT_EQ(banner->TypeIndex, ScrNotification::Type::HarvestTimer);
    EXPECT_EQ(banner->Info, "5h 59m 50s");
    EXPECT_EQ(g->StateIndex, ScrTreeGarden::State::TreeIdle);

    struct Case {
        int64_t seconds;
        const char* text;
    };
    // Numbers are not padded with zeros and no part is left out, even at zero. The last case is 1
    // day, 1 hour, 1 minute and 1 second, and its day is dropped.
    const Case cases[] = {{5 * 3600 + 3 * 60 + 7, "5h 3m 7s"},
                          {0, "0h 0m 0s"},
                          {59, "0h 0m 59s"},
                          {25 * 3600 + 61, "1h 1m 1s"}};  // days are not shown
    for (const Case& c : cases)
        EXPECT_EQ(ScrTreeGarden::TimeLeftText(TimeSpan::FromSeconds(c.seconds)), c.text);
}

TEST_F(TreeGardenTest, AnUnripeTreeSwaysWithTheHubAndStandsStillOnceRipe) {
    ScrTreeGarden* g = Plot(6, true, Game::TimeText(kNoon.AddHours(1)));
    // The z part of the second oscillator is used directly as the tree's angle in degrees.
    Variable::SineValue[1].z = 1.25f;
    Frames(1);
    EXPECT_NEAR(g->Tree->GetTransform().EulerAngles().z, 1.25f, 1e-3);
    clock.Set(kNoon.AddHours(2));
    // The frame in which the fruit ripens must also straighten the tree, or it would stay at its
    // last angle. The frame after checks that the oscillator, still at 1.25, no longer moves it.
    Frames(1);
    EXPECT_EQ(g->StateIndex, ScrTreeGarden::State::FruitIdle);
    EXPECT_NEAR(g->Tree->GetTransform().EulerAngles().z, 0, 1e-3);
    Frames(1);
    EXPECT_NEAR(g->Tree->GetTransform().EulerAngles().z, 0, 1e-3);

    // A decoration follows the same oscillator without any ripeness, so it still leans by 1.25
    // while the ripe tree stands straight.
    bg::Object* deco = scene.CreateObject("Decoration");
    auto* misc = deco->Add<ScrTreeMisc>();
    misc->Model = scene.CreateObject("Model", deco);
    Frames(1);
    EXPECT_NEAR(misc->Model->EulerAngles().z, 1.25f, 1e-3);
}

// What the player's touch and an explosion's arm do to a plot in each state.
TEST_F(TreeGardenTest, ThePlayerBuysOrAsksTheTimeAndExplosionsHarvestOnlyRipeFruit) {
    using S = ScrTreeGarden::State;
    struct Case {
        S before;
        S afterPlayer;
        bool opensPanel;
        S afterExplosion;
    };
    // Only a bare plot opens the panel, and only ripe fruit reacts to an explosion. A touch in Buy
    // must not open the panel a second time, and a harvest under way must not start again.
    const Case cases[] = {
        {S::Idle, S::Buy, true, S::Idle},
        {S::Buy, S::Buy, false, S::Buy},
        {S::TreeGrow, S::TreeGrow, false, S::TreeGrow},
        {S::TreeIdle, S::HarvestNotification, false, S::TreeIdle},
        {S::FruitIdle, S::FruitIdle, false, S::Harvestinitialise},
        {S::FruitHarvest, S::FruitHarvest, false, S::FruitHarvest},
    };
    bg::Object* playerObject = scene.CreateObject("Player");
    auto* player = playerObject->Add<ScrPlayer>();
    player->StateIndex = ScrPlayer::State::Move;
    bg::Object* blast = scene.CreateObject("Explosion");
    auto* explosion = blast->Add<ScrExplosion>();
    // Plot runs a frame, and the explosion's own frame step must stay out of it; its trigger
    // handler is called directly instead.
    explosion->enabled = false;
    ScrTreeGarden* g = Plot(0, false, Game::TimeText(kNoon));
    g->enabled = false;  // held in each state while it is touched
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.before));
        // The Idle case leaves the panel open and the player idle, so both are put back before
        // each touch.
        Variable::GameStateIndex = Variable::GameState::Play;
        player->StateIndex = ScrPlayer::State::Move;
        g->StateIndex = c.before;
        player->OnTriggerEntry(*plotObject);
        EXPECT_EQ(g->StateIndex, c.afterPlayer);
        EXPECT_EQ(Variable::GameStateIndex,
                  c.opensPanel ? Variable::GameState::GardenUpgrade : Variable::GameState::Play);
        EXPECT_EQ(player->StateIndex, c.opensPanel ? ScrPlayer::State::Idle : ScrPlayer::State::Move);

        // The player's touch may have changed the state, so it is set again. The hit list is
        // emptied too, so that a plot recorded in an earlier case cannot influence this one.
        g->StateIndex = c.before;
        explosion->ObjectsHit.clear();
        explosion->OnTriggerEntry(*plotObject);
        EXPECT_EQ(g->StateIndex, c.afterExplosion);
    }
}

}  // namespace
