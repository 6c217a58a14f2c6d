/*
 * Checks how a touched bush jumps to ScaleMax and then eases back towards size 1. A frame in state
 * Colliding applies the jump and moves on to ScaleBack, and the easing ends in Idle. Two tests set
 * Colliding by hand; the third uses the physics world and the real player, so that the contact
 * itself sets off the jump.
 */
#include "hub/decoration.h"

#include "actors/player.h"
#include "core/vocabulary.h"
#include "platform/physics.h"
#include "platform/time.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using bg::Vec3;
using State = ScrDecoration::State;

class DecorationTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterVocabulary();
        Variable::ResetToStartValues();
        Variable::GameStateIndex = Variable::GameState::Play;
        bg::GameTime() = bg::Time{};
        // The layers must be in the table before the collision pair, the bush and the player look
        // them up by name.
        bg::LayerTable::Reset();
        bg::LayerTable::Add(Layer::PlayerNormal);
        bg::LayerTable::Add("Trigger");
        scene = std::make_unique<bg::Scene>();
        scene->MakeCurrent();
        physics = std::make_unique<bg::PhysicsWorld>(
            *scene, std::vector<std::pair<int, int>>{{bg::LayerTable::Find("Trigger"),
                                                      bg::LayerTable::Find(Layer::PlayerNormal)}});
        bush = scene->CreateObject("Bush");
        bush->SetTag(Tag::Decoration);
        bush->layer = bg::LayerTable::Find("Trigger");
        auto* trigger = bush->Add<bg::CircleCollider>();
        trigger->IsTrigger = true;
        trigger->Radius = 0.3f;
        decoration = bush->Add<ScrDecoration>();
        decoration->ScaleMax = 1.3f;
    }
    void TearDown() override { physics.reset(); }

    // The real player: its contact with the bush is what makes it jump.
    bg::Object* Player(const Vec3& at) {
        bg::Object* o = scene->CreateObject("Player");
        o->SetTag(Tag::Player);
        o->layer = bg::LayerTable::Find(Layer::PlayerNormal);
        o->GetTransform().localPosition = at;
        o->Add<bg::CharacterMover>()->Radius = 0.3f;
        o->Add<ScrPlayer>();
        return o;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            Variable::DeltaTime = 1;
            scene->RunFrame(1.0 / 60.0);
        }
    }
    float Scale() const { return bush->GetTransform().localScale.x; }

    std::unique_ptr<bg::Scene> scene;
    std::unique_ptr<bg::PhysicsWorld> physics;
    bg::Object* bush = nullptr;
    ScrDecoration* decoration = nullptr;
};

// Eased back by a tenth of the rest each frame: it settles once its size rounds to a hundredth of 1, just
// short of 1 from either side, and stays there.
TEST_F(DecorationTest, JumpsToItsSizeAndEasesBackUntilItRoundsToOne) {
    struct Case {
        float scaleMax;
        float settled;  // where it stops: the first value within 0.005 of 1
    };
    // The rest falls below 0.005 after 39 steps from 1.3 (0.3 * 0.9^39 is about 0.0049) and after
    // 44 steps from 0.5 (0.5 * 0.9^44 is about 0.0049), well inside the cap of 200 frames.
    for (const Case c : {Case{1.3f, 1.004f}, Case{0.5f, 0.996f}}) {
        // Gives each case a new bush, so the second run does not begin at the size where the first
        // one settled.
        SetUp();
        decoration->ScaleMax = c.scaleMax;
        decoration->StateIndex = State::Colliding;
        Frames(1);
        EXPECT_EQ(decoration->StateIndex, State::ScaleBack);
        EXPECT_FLOAT_EQ(Scale(), c.scaleMax);
        float last = Scale();
        int frames = 0;
        while (decoration->StateIndex == State::ScaleBack && frames < 200) {
            Frames(1);
            EXPECT_LT(std::fabs(Scale() - 1), std::fabs(last - 1));
            last = Scale();
            ++frames;
        }
        EXPECT_EQ(decoration->StateIndex, State::Idle);
        EXPECT_NEAR(Scale(), c.settled, 0.001f) << c.scaleMax;
        EXPECT_NE(Scale(), 1.0f);
        Frames(10);
        EXPECT_EQ(Scale(), last);  // left where it settled
    }
}

TEST_F(DecorationTest, TheSecondOfTwoQuickTouchesJumpsItBackToItsFullSize) {
    decoration->StateIndex = State::Colliding;
    Frames(5);
    ASSERT_EQ(decoration->StateIndex, State::ScaleBack);
    // One frame of jump and four of easing leave 1 + 0.3 * 0.9^4, about 1.197, so the return to
    // 1.3 below can be told from easing.
    ASSERT_LT(Scale(), 1.25f);
    decoration->StateIndex = State::Colliding;
    Frames(1);
    EXPECT_FLOAT_EQ(Scale(), 1.3f);
    EXPECT_EQ(decoration->StateIndex, State::ScaleBack);
}

TEST_F(DecorationTest, ThePlayerWalkingInMakesItJumpOnceAndAgainOnlyWhenItComesBack) {
    bg::Object* player = Player(Vec3(2, 0, 0));
    Frames(2);
    EXPECT_EQ(decoration->StateIndex, State::Idle);
    int jumps = 0;
    auto count = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            Frames(1);
            // Just the jump frame has exactly 1.3; one easing step later the size is 1.27, so a
            // jump is counted once.
            if (decoration->StateIndex == State::ScaleBack && Scale() == 1.3f) ++jumps;
        }
    };
    // Both radii are 0.3, so at size 1 the two touch when closer than 0.6: 0.4 is inside and the
    // earlier 2 is well clear.
    player->GetTransform().SetPosition(Vec3(0.4f, 0, 0));
    // Standing in the bush while it grows and shrinks is one touch, not one per change of its size.
    count(120);
    EXPECT_EQ(jumps, 1);
    EXPECT_EQ(decoration->StateIndex, State::Idle);
    // The first contact has to end before another can count, which takes the running total from 1
    // to 2.
    player->GetTransform().SetPosition(Vec3(2, 0, 0));
    count(5);
    player->GetTransform().SetPosition(Vec3(-0.4f, 0, 0));
    count(5);
    EXPECT_EQ(jumps, 2);
}

}  // namespace
