/*
 * Power-ups are followed from their random start through collection to removal. Most tests run one
 * frame so the pickup can start, overwrite TypeIndex or StateIndex by hand, and read the outcome
 * from the globals, the banner and the recorded sounds after further frames. Only the touch test
 * brings in a real player and lets the physics layers do the collecting. Tests that loop over
 * cases call SetUp and TearDown themselves, so that each case begins with fresh globals and a new
 * scene.
 */
#include "dungeon/power_up.h"
#include "pickup_fixture.h"
#include "ui/notification.h"

namespace {

using bg::Vec3;
using Kind = ScrPowerUp::Type;
using Banner = ScrNotification::Type;

class PowerUpTest : public PickupFixture {
protected:
    void SetUp() override {
        PickupFixture::SetUp();
        // The banner lives in the scene that the base SetUp has just made, so it has to be created
        // after that call and is replaced on each repeat.
        banner = scene->CreateObject("Banner")->Add<ScrNotification>();
    }
    // The pickup as its template builds it: six looks under a bobbing parent.
    ScrPowerUp* PowerUp(Vec3 at, int extraModels = 0) {
        bg::Object* o = Trigger("PowerUp", Tag::PowerUp, at);
        bg::Object* bob = scene->CreateObject("Bob", o);
        bob->GetTransform().localPosition = Vec3(0, 0.4f, 0);
        auto* p = o->Add<ScrPowerUp>();
        // The list is filled after Add but before any frame runs, so the component must not need
        // it until its first frame.
        for (int i = 0; i < 6 + extraModels; ++i)
            p->Models.push_back(scene->CreateObject("Look", bob));
        return p;
    }

    ScrNotification* banner = nullptr;
};

TEST_F(PowerUpTest, StartShowsExactlyOneOfTheSixLooksAndTakesItsKind) {
    // Seven slots let the kinds 1 to 6 index directly; slot 0 stays unused.
    std::vector<int> seen(7, 0);
    for (int i = 0; i < 60; ++i) {
        ScrPowerUp* p = PowerUp(Vec3(0), 1);
        Frames();
        const int kind = static_cast<int>(p->TypeIndex);
        ASSERT_GE(kind, 1);
        ASSERT_LE(kind, 6);
        ++seen[static_cast<size_t>(kind)];
        // Kinds count from one and Models from zero, so kind 3 must show Models[2] and hide the
        // other five.
        for (int m = 0; m < 6; ++m)
            EXPECT_EQ(p->Models[static_cast<size_t>(m)]->ActiveSelf(), m == kind - 1) << "look " << m;
        EXPECT_TRUE(p->Models[6]->ActiveSelf()) << "a seventh entry is not one of the six";
        EXPECT_EQ(p->Model.Get(), &p->Models[static_cast<size_t>(kind - 1)]->GetTransform());
        scene->Destroy(&p->GetObject());
    }
    // With even odds, a given kind is missed in all sixty draws with a chance of (5/6)^60, about
    // 0.00002, and the seed set in SetUp keeps the shared random sequence the same on each run.
    for (int kind = 1; kind <= 6; ++kind)
        EXPECT_GT(seen[static_cast<size_t>(kind)], 0) << "kind " << kind;
}

TEST_F(PowerUpTest, EachKindGrantsItsEffectOnceAndAsksForItsBanner) {
    struct Case {
        Kind kind;
        Banner banner;
    };
    const Case cases[] = {
        {Kind::BlastRange, Banner::BlastRange},
        {Kind::ExtraBomb, Banner::ExtraBomb},
        {Kind::FireSuit, Banner::FireSuit},
        {Kind::PassThrough, Banner::WallWalker},
        {Kind::RemoteDetonator, Banner::RemoteDetonator},
        {Kind::SpeedShoes, Banner::SpeedShoes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(bg::EnumName(c.kind));
        // The framework has already run SetUp once; running it again per kind puts the counters
        // back to their start, so one kind's grants cannot show up in the next one's checks.
        SetUp();
        // Twice: the counted kinds have no ceiling and the switched ones stay on and still announce.
        for (int round = 1; round <= 2; ++round) {
            ScrPowerUp* p = PowerUp(Vec3(0));
            // The first frame lets the pickup draw its random kind, which would otherwise replace
            // the one set below.
            Frames();
            p->TypeIndex = c.kind;
            p->StateIndex = ScrPowerUp::State::Collected;
            banner->enabled = false;  // read the request before the banner takes it
            Frames();
            EXPECT_EQ(p->StateIndex, ScrPowerUp::State::Animate);
            EXPECT_EQ(banner->TypeIndex, c.banner);
            EXPECT_EQ(sounds->Count(Sound::SndPowerUp), round);
            Frames(5);
            EXPECT_EQ(sounds->Count(Sound::SndPowerUp), round) << "granted once";
            // Cleared so that the second round has to ask for the banner again instead of passing
            // on the first round's request.
            banner->TypeIndex = Banner::None;
            // The globals live through both rounds, so a counted kind stands at 1 and then 2. For
            // a switched kind n is 0, and its flag is compared further down.
            const int n =
                c.kind == Kind::BlastRange || c.kind == Kind::ExtraBomb || c.kind == Kind::SpeedShoes ? round
                                                                                                      : 0;
            EXPECT_EQ(Variable::BlastRange, c.kind == Kind::BlastRange ? n : 0);
            EXPECT_EQ(Variable::ExtraBomb, c.kind == Kind::ExtraBomb ? n : 0);
            EXPECT_EQ(Variable::SpeedShoes, c.kind == Kind::SpeedShoes ? n : 0);
            EXPECT_EQ(Variable::FireSuit, c.kind == Kind::FireSuit);
            EXPECT_EQ(Variable::PassThrough, c.kind == Kind::PassThrough);
            EXPECT_EQ(Variable::RemoteDetonator, c.kind == Kind::RemoteDetonator);
        }
        TearDown();
    }
}

TEST_F(PowerUpTest, TheModelRisesToTwoCellsWhereverItWasDroppedThenShrinksAndGoes) {
    for (float dropHeight : {0.0f, 3.0f}) {
        SCOPED_TRACE(dropHeight);
        ScrPowerUp* p = PowerUp(Vec3(1.6f, dropHeight, 0.8f));
        // The pickup removes itself during the loop, after which p dangles. The reference turns
        // false at that point, so it is tested before p is used.
        bg::ObjectRef handle = &p->GetObject();
        Frames();
        p->StateIndex = ScrPowerUp::State::Collected;
        int frames = 0;
        float lowestScale = 1;
        while (handle && frames < 2000) {
            // Destroy is the last state that can be observed before the object goes, so the final
            // pose is checked here. The height is a world height, the same for a drop at 0 and at
            // 3.
            if (p->StateIndex == ScrPowerUp::State::Destroy) {
                EXPECT_NEAR(p->Model->Position().y, 2 * Variable::CellSize, 0.01f);
                EXPECT_LE(p->Model->localScale.z, 0.1f);
            }
            if (handle) lowestScale = std::min(lowestScale, p->Model->localScale.z);
            Frames();
            ++frames;
        }
        EXPECT_FALSE(handle) << "removed after the rise and the shrink";
        // Reaching 2000 means the loop gave up rather than saw the pickup go.
        EXPECT_LT(frames, 2000);
        EXPECT_LE(lowestScale, 0.1f);
    }
}

TEST_F(PowerUpTest, IdleSpinsOneWayAndTheCollectedSpinTheOther) {
    ScrPowerUp* p = PowerUp(Vec3(0));
    Frames();
    // Read after the first frame, so whatever that frame did to the angle drops out of the
    // comparison. DeltaTime is 1 here, so each later frame turns by exactly one speed step.
    const float y0 = p->Rotation.y;
    Frames(3);
    EXPECT_FLOAT_EQ(p->Rotation.y, y0 - 3 * p->IdleRotationSpeed);
    p->StateIndex = ScrPowerUp::State::Animate;
    Frames(2);
    EXPECT_FLOAT_EQ(p->Rotation.y, y0 - 3 * p->IdleRotationSpeed + 2 * p->CollectedRotationSpeed);
}

TEST_F(PowerUpTest, ThePlayerCollectsOnlyAnIdlePowerUpOnFirstTouch) {
    struct Case {
        ScrPowerUp::State before, after;
    };
    const Case cases[] = {{ScrPowerUp::State::Idle, ScrPowerUp::State::Animate},
                          {ScrPowerUp::State::Animate, ScrPowerUp::State::Animate}};
    for (const Case& c : cases) {
        SCOPED_TRACE(bg::EnumName(c.before));
        SetUp();
        // Three units away, the trigger with its radius of 0.3 is out of the player's reach while
        // both start up. It is moved into reach only once the kind and state are set.
        ScrPowerUp* p = PowerUp(Vec3(0, 0, 3));
        Player(Vec3(0));
        Frames();
        p->TypeIndex = Kind::BlastRange;
        p->StateIndex = c.before;
        // Held still so only the touch counts, not the animation.
        p->IdleRotationSpeed = p->CollectedRotationSpeed = p->MoveSpeed = p->ScaleSpeed = 0;
        p->GetTransform().localPosition = Vec3(0, 0, 0.2f);
        // The overlap lasts for ten frames, so a count of 1 also shows that staying in contact
        // does not grant the effect again.
        Frames(10);
        EXPECT_EQ(p->StateIndex, c.after);
        EXPECT_EQ(Variable::BlastRange, c.before == ScrPowerUp::State::Idle ? 1 : 0);
        TearDown();
    }
}

TEST_F(PowerUpTest, WithoutABannerTheEffectStillApplies) {
    scene->Destroy(&banner->GetObject());
    // A frame runs so that the banner is really gone before the pickup is created.
    Frames();
    ScrPowerUp* p = PowerUp(Vec3(0));
    Frames();
    p->TypeIndex = Kind::ExtraBomb;
    p->StateIndex = ScrPowerUp::State::Collected;
    Frames();
    EXPECT_EQ(Variable::ExtraBomb, 1);
    EXPECT_EQ(p->StateIndex, ScrPowerUp::State::Animate);
}

}  // namespace
