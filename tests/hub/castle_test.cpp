/*
 * Runs the castle's animation for 300 frames, checking the cloud heights after each frame and the
 * angles of the two groups at the end. The clouds are children of the turning group, so their
 * local positions show the bobbing alone.
 */
#include "hub/castle.h"

#include "platform/time.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using bg::Vec3;

class CastleTest : public ::testing::Test {
protected:
    void SetUp() override {
        Variable::ResetToStartValues();
        bg::GameTime() = bg::Time{};
        scene.MakeCurrent();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            // One unit of DeltaTime per frame makes the turn a fixed step: 0.25 degrees for the
            // clouds and -5 for the crows.
            Variable::DeltaTime = 1;
            scene.RunFrame(1.0 / 60.0);
        }
    }
    bg::Scene scene;
};

TEST_F(CastleTest, CloudsBobInOppositePhaseUnderAGroupTurningOneWayWhileTheCrowsCircleTheOther) {
    bg::Object* castle = scene.CreateObject("Castle");
    bg::Object* clouds = scene.CreateObject("Clouds", castle);
    bg::Object* cloud0 = scene.CreateObject("Cloud0", clouds);
    bg::Object* cloud1 = scene.CreateObject("Cloud1", clouds);
    bg::Object* crows = scene.CreateObject("Crows", castle);
    cloud0->GetTransform().localPosition = Vec3(-3, 3, 0.5f);
    cloud1->GetTransform().localPosition = Vec3(3, 4, -0.5f);
    auto* c = castle->Add<ScrCastle>();
    c->Clouds = clouds;
    c->Cloud0 = cloud0;
    c->Cloud1 = cloud1;
    c->Crows = crows;
    float highest = 0;
    for (int i = 0; i < 300; ++i) {
        Frames(1);
        const Vec3 a = cloud0->GetTransform().localPosition, b = cloud1->GetTransform().localPosition;
        // The starting heights 3 and 4 do not survive: the bob replaces them with a swing around 0
        // of at most 0.1.
        EXPECT_FLOAT_EQ(a.y, -b.y);
        EXPECT_LE(std::fabs(a.y), 0.1f + 1e-6f);
        highest = std::max(highest, a.y);
        EXPECT_EQ(a.x, -3);  // only the height moves
        EXPECT_EQ(b.z, -0.5f);
    }
    EXPECT_GT(highest, 0.099f);
    // Five seconds at 60 frames a second: the clouds a quarter of 300 degrees, the crows the other way.
    EXPECT_NEAR(clouds->GetTransform().localEulerAngles.y, 75, 1e-3f);
    // The angle is not wrapped: 300 steps of -5 degrees add up to more than four full turns.
    EXPECT_NEAR(crows->GetTransform().localEulerAngles.y, -1500, 1e-2f);
}

}  // namespace
