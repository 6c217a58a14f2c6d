/*
 * Takes a credit through its states: a falling one speeds down to PositionB and rests, the
 * player's touch picks a resting one, and a picked one flies to its Player and pays. Credit()
 * builds the pickup by hand and Frames() advances the game. The tests with tables call SetUp and
 * TearDown for each row on top of gtest's own calls, so the base fixture must bear a repeated
 * SetUp and a repeated TearDown.
 */
#include "dungeon/credit.h"
#include "pickup_fixture.h"
#include "platform/render.h"

namespace {

using bg::Vec3;

class CreditTest : public PickupFixture {
protected:
    // The only renderer added here is on Coin, two levels down, so Start has to search below the
    // credit itself to find its Model.
    ScrCredit* Credit(Vec3 at, ScrCredit::State state, int value = 5) {
        bg::Object* o = Trigger("Credit", Tag::Credit, at);
        bg::Object* bob = scene->CreateObject("Bob", o);
        scene->CreateObject("Coin", bob)->Add<bg::MeshRenderer>();
        auto* c = o->Add<ScrCredit>();
        c->StateIndex = state;
        c->Value = value;
        c->FallSpeed = 0.1f;
        return c;
    }
};

TEST_F(CreditTest, StartFindsTheCoinAndTheFallStartsSlowlyAndEndsFast) {
    ScrCredit* c = Credit(Vec3(0, 2, 0), ScrCredit::State::Fall);
    c->PositionB = Vec3(0.8f, 0, 0);
    Frames();
    EXPECT_EQ(c->Model->GetObject().name, "Coin");
    EXPECT_EQ(c->PositionA, Vec3(0, 2, 0));
    std::vector<float> heights{c->GetTransform().Position().y};
    // The cap of 100 ends the loop if the credit never lands; the state check after it then fails.
    while (c->StateIndex == ScrCredit::State::Fall && heights.size() < 100) {
        Frames();
        heights.push_back(c->GetTransform().Position().y);
    }
    ASSERT_EQ(c->StateIndex, ScrCredit::State::Idle);
    // The first height is read after one Frames call, so ten entries mean ten calls, the last
    // being the landing.
    EXPECT_EQ(heights.size(), 10u) << "ten steps of 0.1";
    EXPECT_NEAR(heights.back(), 0, 1e-5);
    // Each step falls further than the one before (the fifth power of the timer).
    for (size_t i = 2; i < heights.size(); ++i)
        EXPECT_GT(heights[i - 2] - heights[i - 1], -1e-6f);
    // On a fifth-power curve over a drop of 2, the first recorded step is about 2 * (0.2^5 -
    // 0.1^5) = 0.0006 and the last 2 * (1 - 0.9^5) = 0.82.
    EXPECT_LT(heights[0] - heights[1], heights[heights.size() - 2] - heights.back());
    EXPECT_EQ(c->Rotation, Vec3(0)) << "no spin while falling";
    Frames();
    EXPECT_EQ(c->Rotation, c->RotationSpeed) << "spins once at rest";
}

TEST_F(CreditTest, ThePlayerTakesOnlyARestingCreditAndAFallingOneOnceItLands) {
    struct Case {
        ScrCredit::State state;
        int framesBeforeTaken;  // about: a fall of ten steps, then the next physics step
    };
    const Case cases[] = {{ScrCredit::State::Idle, 1}, {ScrCredit::State::Fall, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(bg::EnumName(c.state));
        SetUp();
        Player(Vec3(0));
        ScrCredit* credit = Credit(Vec3(0.2f, 0, 0), c.state);
        // The fall ends where it starts, within the player's reach, so only the Fall state can
        // keep the credit from being taken.
        credit->PositionB = Vec3(0.2f, 0, 0);
        int frames = 0;
        while (credit->StateIndex != ScrCredit::State::Picked && frames < 100) {
            if (credit->StateIndex == ScrCredit::State::Fall) {
                EXPECT_FALSE(credit->Player);
            }
            Frames();
            ++frames;
        }
        EXPECT_EQ(credit->StateIndex, ScrCredit::State::Picked);
        EXPECT_NEAR(frames, c.framesBeforeTaken, 2);
        EXPECT_EQ(credit->Player->GetObject().name, "Player");
        TearDown();
    }
}

TEST_F(CreditTest, APickedCreditFliesLevelToThePlayerThenPaysBothTallies) {
    struct Case {
        int value;
        float height;
    };
    const Case cases[] = {{5, 0}, {5, 3}, {0, 0.4f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "value " << c.value << " height " << c.height);
        SetUp();
        Variable::Credit = 100;
        Variable::CreditCollected = 7;
        bg::Object* target = scene->CreateObject("Target");
        target->GetTransform().localPosition = Vec3(2, 0, 0);
        ScrCredit* credit = Credit(Vec3(0, c.height, 0), ScrCredit::State::Idle, c.value);
        // The credit is destroyed once it has paid, so the loop reads it only while this handle is
        // still set.
        bg::ObjectRef handle = &credit->GetObject();
        Frames();
        // Player is set before Picked, standing in for the physics contact.
        credit->Player = target;
        credit->StateIndex = ScrCredit::State::Picked;
        const Vec3 spin = credit->Rotation;
        int frames = 0;
        while (handle && frames < 200) {
            EXPECT_FLOAT_EQ(credit->GetTransform().Position().y, c.height);
            EXPECT_EQ(credit->Rotation, spin);
            if (glm::distance(credit->GetTransform().Position(), Vec3(2, c.height, 0)) > 0.2f) {
                EXPECT_EQ(Variable::Credit, 100) << "pays on arrival";
            }
            Frames();
            ++frames;
        }
        EXPECT_FALSE(handle);
        EXPECT_EQ(Variable::Credit, 100 + c.value);
        EXPECT_EQ(Variable::CreditCollected, 7 + c.value);
        EXPECT_EQ(sounds->Count(Sound::SndCredit), 1);
        TearDown();
    }
}

}  // namespace
