#include "actors/landing_look.h"

#include "platform/time.h"

#include <gtest/gtest.h>

namespace {

// A player root with the look and a body child at the pose the animator would give it (hips 0.14 up).
class LandingLookTest : public ::testing::Test {
protected:
    void SetUp() override {
        bg::GameTime() = bg::Time{};
        scene.MakeCurrent();
        player = scene.CreateObject("Player");
        player->GetTransform().localPosition = {0.8f, 0, 0.8f};
        body = scene.CreateObject("Body", player);
        Pose();
        look = player->Add<ScrLandingLook>();
        look->Body = body;
    }
    // What the animator sets each frame; its own squash is a tenth, so the look must scale on top of it.
    void Pose() {
        body->GetTransform().localScale = kPoseScale;
        body->GetTransform().localPosition = {0, kHip * kPoseScale.y, 0};
    }
    void Frame(bool animated) {
        if (animated) Pose();
        scene.RunFrame(1.0 / 60);
    }
    // Where the feet are: the body's origin is the hips, and the legs scale with it.
    float Feet() const {
        return body->GetTransform().localPosition.y - kHip * body->GetTransform().localScale.y;
    }
    static constexpr float kHip = 0.14f;
    static constexpr bg::Vec3 kPoseScale{1.05f, 0.9f, 1.05f};
    bg::Scene scene;
    bg::Object* player = nullptr;
    bg::Object* body = nullptr;
    ScrLandingLook* look = nullptr;
};

// Arriving: dropped in from above, stretched as it falls, squashed with its feet down at touch-down, then
// back to the animator's pose exactly, whether or not anything rewrites the pose each frame.
TEST_F(LandingLookTest, ArrivingDropsInSquashesAndSettlesOnThePose) {
    for (const bool animated : {true, false}) {
        SCOPED_TRACE(animated ? "posed every frame" : "posed once");
        look->OnStart();
        Frame(animated);
        EXPECT_GT(Feet(), 0.5f * look->DropHeight) << "starts high";
        EXPECT_GT(body->GetTransform().localScale.y, kPoseScale.y - 1e-4f) << "not squashed in the air";
        float lowest = kPoseScale.y, highestFeet = 0;
        const int frames = static_cast<int>((look->DropTime + look->Duration) * 60) + 3;
        for (int i = 0; i < frames; ++i) {
            Frame(animated);
            const bg::Vec3 s = body->GetTransform().localScale;
            if (s.y < lowest - 1e-4f) {  // squashed, and more than before
                lowest = s.y;
                EXPECT_NEAR(Feet(), 0, 1e-4f) << "squashed with the feet on the ground";
                EXPECT_GT(s.x, kPoseScale.x) << "and wider";
            }
            if (i > frames / 2) highestFeet = std::max(highestFeet, Feet());
        }
        EXPECT_LT(lowest, kPoseScale.y * (1 - 0.8f * look->Amount));
        EXPECT_NEAR(highestFeet, 0, 1e-4f) << "on the ground once it touched down";
        EXPECT_FALSE(look->Landing);
        EXPECT_EQ(body->GetTransform().localScale, kPoseScale);
        EXPECT_FLOAT_EQ(body->GetTransform().localPosition.y, kHip * kPoseScale.y);
        EXPECT_EQ(player->GetTransform().localPosition, bg::Vec3(0.8f, 0, 0.8f)) << "the root never moves";
        EXPECT_EQ(player->GetTransform().localScale, bg::Vec3(1));
    }
}

// Steps never squash; being put down somewhere new at once (a stage's start cell) does, where it stands.
TEST_F(LandingLookTest, AJumpInPlaceSquashesAndStepsDoNot) {
    for (int i = 0; i < 60; ++i)
        Frame(true);
    ASSERT_FALSE(look->Landing);
    for (int i = 0; i < 30; ++i) {
        player->GetTransform().localPosition.x += 4.0f / 60;  // a quick run
        Frame(true);
        EXPECT_EQ(body->GetTransform().localScale, kPoseScale) << i;
    }
    player->GetTransform().localPosition = {5.6f, 0, 0.8f};
    Frame(true);
    EXPECT_TRUE(look->Landing);
    EXPECT_LT(body->GetTransform().localScale.y, kPoseScale.y * 0.9f) << "squashed at once";
    EXPECT_NEAR(Feet(), 0, 1e-4f) << "no drop from above";
}

}  // namespace
