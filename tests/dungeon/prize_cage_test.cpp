/*
 * A prize cage is driven through its whole life: it grows high above its cell, falls onto it,
 * waits idle, then opens to show one prize. The phases share the progress in Value, which
 * RevealSpeed advances, so the tests count frames to check the timing. Two tests set the state by
 * hand to reach the opening, while the last one uses a real player whose touch must win the stage.
 * The animation library built in SetUp supplies the states that the prizes play.
 */
#include "dungeon/prize_cage.h"
#include "core/function.h"
#include "pickup_fixture.h"
#include "platform/animation.h"

namespace {

using bg::Vec3;
using State = ScrPrizeCage::State;

// Edge of a grid cell in world units, so the five cells of height used below come to 4.
constexpr float kCell = 0.8f;

class PrizeCageTest : public PickupFixture {
protected:
    void SetUp() override {
        PickupFixture::SetUp();
        std::string error;
        // The clip has no tracks, so the states can be told apart by name while playing them moves
        // nothing that the tests measure.
        const bg::Json clip = {{"length", 1}, {"loop", true}, {"tracks", bg::Json::array()}};
        ASSERT_TRUE(library.Load({{"Prize",
                                   {{"clips", {{"c", clip}}},
                                    {"states", {{"Bounce", {{"clip", "c"}}}, {"Sway", {{"clip", "c"}}}}}}}},
                                 &error))
            << error;
    }
    // A cage with four bars turned to face outwards, a lid, and one prize per given animation state.
    ScrPrizeCage* Cage(Vec3 at, const std::vector<std::string>& states = {"Bounce", "Sway", "Bounce"}) {
        bg::Object* o = Trigger("PrizeCage", Tag::PrizeCage, at, 0.4f);
        auto* cage = o->Add<ScrPrizeCage>();
        for (float heading : {0.0f, 90.0f, 180.0f, 270.0f}) {
            bg::Object* bar = scene->CreateObject("Bar", o);
            bar->GetTransform().localEulerAngles = Vec3(0, heading, 0);
            cage->Bars.push_back(bar);
        }
        bg::Object* top = scene->CreateObject("Top", o);
        top->GetTransform().localPosition = Vec3(0, 0.76f, 0);
        cage->Top = top;
        for (size_t i = 0; i < states.size(); ++i) {
            bg::Object* prize = scene->CreateObject("Prize" + std::to_string(i), o);
            auto* animator = prize->Add<bg::Animator>();
            animator->Controller = {"Prize", library.FindSet("Prize")};
            cage->Rewards.push_back({"World " + std::to_string(i + 1), prize, states[i]});
        }
        // A tenth per frame makes each phase last ten frames, the step count that the timing
        // checks rely on.
        cage->RevealSpeed = 0.1f;
        return cage;
    }
    // Gives the number of frames it ran, 0 if the cage is already in that state. A state that is
    // never reached shows up as the limit, so callers compare the count or check StateIndex
    // afterwards.
    int FramesUntil(ScrPrizeCage* cage, State state, int limit = 500) {
        int n = 0;
        while (cage->StateIndex != state && n < limit) {
            Frames();
            ++n;
        }
        return n;
    }

    bg::AnimationLibrary library;
};

TEST_F(PrizeCageTest, GrowsFiveCellsUpDropsOntoItsCellAndOpensEachPhaseInTenSteps) {
    const Vec3 cell(1.6f, 0, 2.4f);
    ScrPrizeCage* cage = Cage(cell);
    bg::Transform& t = cage->GetTransform();
    Frames();
    EXPECT_EQ(t.Position(), cell + Vec3(0, 5 * kCell, 0));
    // One step has been taken, so progress is 0.1. The usual ease-out cubic, 1 - (1 - t)^3, turns
    // that into a scale of 0.271.
    EXPECT_NEAR(t.localScale.x, Tween::EaseOutCubic(0.1f), 1e-5);
    // Nine, because the frame above was the first of the ten.
    EXPECT_EQ(FramesUntil(cage, State::Fall), 9);
    EXPECT_NEAR(t.localScale.x, 1, 1e-6);
    Frames();
    // The fall starts slowly: the ease-in cubic of 0.1 is 0.001, so the cage has dropped only
    // 0.004 from its height of 4.
    EXPECT_NEAR(t.Position().y, 5 * kCell - 5 * kCell * Tween::EaseInCubic(0.1f), 1e-5);
    EXPECT_EQ(FramesUntil(cage, State::Idle), 9);
    EXPECT_NEAR(glm::distance(t.Position(), cell), 0, 1e-5);
    EXPECT_EQ(cage->FinishPoint, cell + Vec3(0, 5 * kCell, 0))
        << "the lid flies back up to where the cage fell from";
    // The lid's flight starts where it rests on the landed cage, at the 0.76 it was given as its
    // local height.
    EXPECT_NEAR(glm::distance(cage->StartPoint, cell + Vec3(0, 0.76f, 0)), 0, 1e-5);
    Frames(30);
    EXPECT_EQ(cage->StateIndex, State::Idle) << "waits for the player";

    cage->StateIndex = State::Open;
    EXPECT_EQ(FramesUntil(cage, State::Opened), 10);
    const float headings[] = {0, 90, 180, 270};
    for (size_t i = 0; i < 4; ++i) {
        // Each bar tips over by 95 degrees about its own x axis. Because the headings differ, the
        // bars fall outwards in four directions rather than all one way.
        const Vec3 e = cage->Bars[i]->GetTransform().localEulerAngles;
        EXPECT_NEAR(e.x, 95, 1e-4);
        EXPECT_NEAR(e.y, headings[i], 1e-4) << "keeps its own heading";
    }
    const bg::Transform& lid = cage->Top->GetTransform();
    EXPECT_NEAR(glm::distance(lid.Position(), cell + Vec3(0, 5 * kCell, 0)), 0, 1e-4);
    // The lid shrinks to nothing over the same ten steps in which the prize grows to full size.
    EXPECT_NEAR(lid.localScale.x, 0, 1e-6);
    EXPECT_NEAR(cage->Prize->GetTransform().localScale.x, 1, 1e-6);
    Frames(5);
    EXPECT_EQ(cage->StateIndex, State::Opened);
}

TEST_F(PrizeCageTest, TheWorldPicksThePrizeAndTheLastOneCoversLaterWorlds) {
    struct Case {
        int world;
        size_t expected;
        const char* state;
    };
    // Worlds count from one and prizes from zero, with both ends clamped: world 2 takes index 1,
    // world 0 takes index 0, and world 7 would be index 6 but stops at the last one, 2.
    const Case cases[] = {
        {0, 0, "Bounce"}, {1, 0, "Bounce"}, {2, 1, "Sway"}, {3, 2, "Bounce"}, {7, 2, "Bounce"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.world);
        SetUp();
        // Set after SetUp, which resets the globals, and before the first frame, in which the cage
        // picks its prize.
        Variable::World = c.world;
        ScrPrizeCage* cage = Cage(Vec3(0));
        Frames();
        for (size_t i = 0; i < cage->Rewards.size(); ++i)
            EXPECT_EQ(cage->Rewards[i].Object->ActiveSelf(), i == c.expected) << "prize " << i;
        EXPECT_EQ(cage->Prize, cage->Rewards[c.expected].Object);
        // The prize waits at half size; opening the cage is what brings it to 1.
        EXPECT_NEAR(cage->Prize->GetTransform().localScale.x, 0.5f, 1e-6);
        EXPECT_EQ(cage->Prize->Get<bg::Animator>()->CurrentState(), c.state);
        TearDown();
    }
}

TEST_F(PrizeCageTest, ThePrizeTurnsTheShorterWayToThePlayer) {
    struct Case {
        float prizeHeading;
        Vec3 playerOffset;
        float firstStep;  // the first frame covers a tenth of the signed turn
    };
    // The player's direction gives the target heading and the shorter signed turn is split into
    // ten steps. From 10 to 0 the turn is -10, so the first step is -1; going the long way round
    // would give 35.
    const Case cases[] = {
        {0, {1, 0, 0}, 9},      // 90 to the right
        {10, {0, 0, 1}, -1},    // heading 0 lies 10 back, not 350 on
        {350, {0, 0, 1}, 1},    // and from the other side
        {0, {0, 0, -1}, 18},    // half a turn goes the positive way
        {270, {0, 0, -1}, -9},  // 180 from 270 is 90 back
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.prizeHeading);
        SetUp();
        ScrPrizeCage* cage = Cage(Vec3(0));
        bg::Object* player = scene->CreateObject("Target");
        player->GetTransform().localPosition = c.playerOffset * 3.0f;
        Frames();
        cage->StateIndex = State::Idle;
        // The frame above has already advanced the growth. Opening has to begin from zero
        // progress, or its first step would not be a tenth of the turn.
        cage->Value = 0;
        // A plain object without a collider stands in for the player, so no touch can change the
        // state and only the turn is measured.
        cage->Player = player;
        cage->Prize->GetTransform().SetEulerAngles(Vec3(0, c.prizeHeading, 0));
        cage->StateIndex = State::Open;
        Frames();
        float turned = cage->Prize->GetTransform().EulerAngles().y - c.prizeHeading;
        // Headings a whole turn apart are the same, so the difference is brought to within half a
        // turn: 359.9 becomes -0.1.
        turned -= std::round(turned / 360) * 360;
        EXPECT_NEAR(turned, c.firstStep, 1e-3);
        FramesUntil(cage, State::Opened);
        const float target = Function::TopDownOrintation(Vec3(0), player->GetTransform().Position());
        float off = cage->Prize->GetTransform().EulerAngles().y - target;
        off -= std::round(off / 360) * 360;
        EXPECT_NEAR(off, 0, 0.5f) << "faces the player once open";
        TearDown();
    }
}

TEST_F(PrizeCageTest, ThePlayersTouchWinsTheStageOnlyOnceTheCageWaits) {
    ScrPrizeCage* cage = Cage(Vec3(0, 0, 0.3f));
    // Half the speed used elsewhere gives twenty frames per phase. The three frames after landing
    // can then bring Value to 0.15 at most, well below the 0.5 checked later.
    cage->RevealSpeed = 0.05f;
    ScrPlayer* player = Player(Vec3(0));
    while (cage->StateIndex != State::Idle) {
        // SetUp reset the clock, so frameCount covers this test alone, and the limit ends the loop
        // if the cage never lands.
        ASSERT_LT(bg::GameTime().frameCount, 200);
        EXPECT_EQ(Variable::GameStateIndex, Variable::GameState::Play) << "growing or falling";
        EXPECT_NE(player->StateIndex, ScrPlayer::State::Null);
        Frames();
    }
    Frames(3);
    EXPECT_EQ(cage->StateIndex, State::Open);
    EXPECT_LT(cage->Value, 0.5f) << "won at the touch, before the opening plays out";
    EXPECT_EQ(Variable::GameStateIndex, Variable::GameState::Win);
    EXPECT_EQ(player->StateIndex, ScrPlayer::State::Null);
    EXPECT_EQ(cage->Player->GetObject().name, "Player");
    EXPECT_NEAR(player->Rotation.y, 0, 1e-3) << "faces the cage, which lies along +z";
    Frames(40);
    EXPECT_EQ(cage->StateIndex, State::Opened);
    // The player stays beside the cage throughout the opening, yet the win may be announced only
    // once.
    EXPECT_EQ(sounds->Count(Sound::Win), 1);
}

}  // namespace
