/*
 * Water tiles and props are animated by sine waves of the shared clock, and these tests compare
 * the result with the same formulas worked out by hand. FrameAt sets the clock and runs a frame of
 * zero length, so any moment can be tested without stepping up to it. Water moves a child surface,
 * while a prop scales whichever object its Model names, which may be the prop itself.
 */
#include "dungeon/prop.h"
#include "dungeon/water.h"
#include "platform/time.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

constexpr float kEps = 1e-4f;

// Angles read back from a rotation lie in [0, 360); compare them as signed turns.
float Signed(float degrees) {
    // For example, 350 becomes -10, while 180 stays as it is.
    return degrees > 180 ? degrees - 360 : degrees;
}

class WaterPropTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene.MakeCurrent();
        bg::GameTime() = bg::Time{};
    }
    // Runs one frame that sees the elapsed time t.
    void FrameAt(double t) {
        // The frame adds no time of its own, so the components see exactly t.
        bg::GameTime().elapsed = t;
        scene.RunFrame(0);
    }
    ScrWater* Water(float tileHeading, bg::Object** model) {
        bg::Object* tile = scene.CreateObject("Water");
        tile->GetTransform().localPosition = {2.4f, 0, 1.6f};
        tile->GetTransform().localEulerAngles = {0, tileHeading, 0};
        *model = scene.CreateObject("Surface", tile);
        auto* w = tile->Add<ScrWater>();
        w->Model = *model;
        return w;
    }

    bg::Scene scene;
};

TEST_F(WaterPropTest, WaterBobsAndRocksOnTheSharedClockWhateverTheTileHeading) {
    struct Case {
        const char* name;
        bg::Vec3 amount, frequency;
        float tileHeading;
        double t;
    };
    // In the second case t is pi/5, so the bob's angle is 2.5 * pi/5 = pi/2 and its sine is 1: the
    // surface stands at its full 0.05. Both rocking angles are then about 9.51, that is 10 *
    // sin(72) and 10 * sin(108) in degrees.
    const Case cases[] = {
        {"defaults, start", {10, 0.05f, 10}, {2, 2.5f, 3}, 0, 0.0},
        {"defaults, a quarter bob", {10, 0.05f, 10}, {2, 2.5f, 3}, 0, 3.14159265 / 5},
        {"defaults, late", {10, 0.05f, 10}, {2, 2.5f, 3}, 0, 7.3},
        {"turned tile keeps heading 0", {10, 0.05f, 10}, {2, 2.5f, 3}, 90, 1.1},
        {"calm water", {0, 0, 0}, {2, 2.5f, 3}, 90, 2.0},
        {"own settings", {3, 0.02f, 4}, {1, 4, 0.5f}, 0, 0.9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bg::Object* model = nullptr;
        ScrWater* w = Water(c.tileHeading, &model);
        w->WaveAmount = c.amount;
        w->WaveFrequency = c.frequency;
        FrameAt(c.t);
        const float t = static_cast<float>(c.t);
        const float y = c.amount.y * std::sin(c.frequency.y * t);
        const float rx = c.amount.x * std::sin(c.frequency.x * t);
        const float rz = c.amount.z * std::sin(c.frequency.z * t);
        EXPECT_NEAR(w->Position.y, y, kEps);
        EXPECT_NEAR(w->Rotation.x, rx, kEps);
        EXPECT_NEAR(w->Rotation.z, rz, kEps);
        const bg::Vec3 local = model->GetTransform().localPosition;
        EXPECT_NEAR(local.x, 0, kEps);
        EXPECT_NEAR(local.y, y, kEps);
        EXPECT_NEAR(local.z, 0, kEps);
        // Read in world space: under a tile turned by 90 the surface must still have heading 0, so
        // that neighbouring tiles rock about the same axes.
        const bg::Vec3 world = model->GetTransform().EulerAngles();
        // The tolerance is wider than for the fields, as the angles have been through a rotation
        // and back.
        EXPECT_NEAR(Signed(world.x), rx, 1e-2f);
        EXPECT_NEAR(Signed(world.y), 0, 1e-2f);
        EXPECT_NEAR(Signed(world.z), rz, 1e-2f);
        scene.Destroy(&w->GetObject());
        scene.RunFrame(0);
    }
}

TEST_F(WaterPropTest, TilesCopiedAtDifferentTimesMoveInStep) {
    bg::Object* first = nullptr;
    bg::Object* second = nullptr;
    Water(0, &first);
    // The first tile runs a frame before the second exists. If tiles kept their own time, the
    // second would lag behind by this half second.
    FrameAt(0.5);
    Water(90, &second);
    FrameAt(1.25);
    EXPECT_NEAR(first->GetTransform().localPosition.y, second->GetTransform().localPosition.y, kEps);
    // For unit quaternions a dot product of 1 means equal rotations, so this compares all axes at
    // once, despite the tiles' different headings.
    EXPECT_NEAR(glm::dot(first->GetTransform().WorldRotation(), second->GetTransform().WorldRotation()), 1,
                1e-5f);
}

TEST_F(WaterPropTest, OnlyVariantZeroPulsesAndOthersKeepTheirMirroring) {
    const double quarter = 3.14159265 / 30;  // sin(15 t) = 1
    struct Case {
        int index;
        double t;
        float expectedX;  // scale x of the prop itself, which is also its Model
    };
    // Variant 0 follows 1 + 0.1 * sin(15 t). At three quarters of the cycle the sine is -1, which
    // gives 0.9.
    const Case cases[] = {
        {0, 0.0, 1.0f},         {0, quarter, 1.1f},
        {0, 3 * quarter, 0.9f}, {0, 0.77, 1 + 0.1f * std::sin(15 * 0.77f)},
        {1, quarter, -1.0f},    {5, 3 * quarter, -1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "index " << c.index << " at " << c.t);
        bg::Object* o = scene.CreateObject("Prop");
        // The mirrored x shows who writes the scale: the pulse replaces all three axes, so x
        // becomes positive for variant 0, while the other variants leave -1 in place.
        o->GetTransform().localScale = {-1, 1, 1};
        auto* p = o->Add<ScrProp>();
        p->Index = c.index;
        p->Model = o;
        FrameAt(c.t);
        const bg::Vec3 s = o->GetTransform().localScale;
        EXPECT_NEAR(s.x, c.expectedX, kEps);
        EXPECT_NEAR(s.y, c.index == 0 ? c.expectedX : 1.0f, kEps);
        EXPECT_NEAR(s.z, c.index == 0 ? c.expectedX : 1.0f, kEps);
        scene.Destroy(o);
        scene.RunFrame(0);
    }
}

TEST_F(WaterPropTest, APulsingChildLeavesThePropsMirroringAlone) {
    bg::Object* o = scene.CreateObject("Prop");
    o->GetTransform().localScale = {-1, 1, 1};
    bg::Object* flame = scene.CreateObject("Flame", o);
    // Index is not set, so the test also relies on the default being the variant that pulses.
    auto* p = o->Add<ScrProp>();
    p->Model = flame;
    FrameAt(3.14159265 / 30);
    // Compared exactly, because with a child as Model the prop's own scale must not be written at
    // all.
    EXPECT_EQ(o->GetTransform().localScale, bg::Vec3(-1, 1, 1));
    EXPECT_NEAR(flame->GetTransform().localScale.y, 1.1f, kEps);
}

}  // namespace
