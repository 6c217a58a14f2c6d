/*
 * Checks how ScrFatSlime turns towards its player: first the size and sign of one frame's turn,
 * then the heading it settles on. The script's Rotation and the object's transform are checked
 * apart, because the kinematic body takes over the heading in physics steps.
 */
#include "actors/fat_slime.h"

#include "platform/physics.h"
#include "platform/time.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using bg::Vec3;

class FatSlimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        Variable::ResetToStartValues();
        bg::GameTime() = bg::Time{};
        // The scene is not rebuilt: a repeated SetUp adds a new player and slime to it, and the
        // pointers move on to that pair.
        scene.MakeCurrent();
        player = scene.CreateObject("Player");
        bg::Object* o = scene.CreateObject("FatSlime");
        o->Add<bg::RigidBody>()->BodyType = bg::RigidBodyType::Kinematic;
        slime = o->Add<ScrFatSlime>();
        slime->Player = bg::TransformRef(player);
        // A frame of zero length runs the scene once before a test sets its heading.
        scene.RunFrame(0);
    }
    void Frame() {
        Variable::DeltaTime = 1;
        scene.RunFrame(1.0 / 60.0);
    }
    bg::Scene scene;
    bg::Object* player = nullptr;
    ScrFatSlime* slime = nullptr;
};

// Where the player stands against the slime's heading, and the way the first frame turns.
TEST_F(FatSlimeTest, TurnsTheShortWayTowardsThePlayerByATenthOfTheRestEachFrame) {
    struct Case {
        const char* what;
        float heading;  // the slime's heading before the frame
        Vec3 player;    // wanted heading: 0 at +z, 90 at +x
        float turn;     // the first frame's turn
    };
    const float justAbove = 180.5f;
    const float s = std::sin(glm::radians(justAbove)), c = std::cos(glm::radians(justAbove));
    // The turn is a tenth of the shortest difference. At 180.5 degrees that is -179.5, so -17.95;
    // from 720 to 90 it is 90 after whole turns are removed, so 9.
    const Case cases[] = {
        {"a quarter turn to the right", 0, Vec3(1, 0, 0), 9},
        {"straight behind turns the positive way", 0, Vec3(0, 0, -1), 18},
        {"just past straight behind turns the negative way", 0, Vec3(s, 0, c), -(360 - justAbove) * 0.1f},
        {"from far past a full turn the same way", 720, Vec3(1, 0, 0), 9},
        {"on the slime: the wanted heading is 90", 0, Vec3(0), 9},
    };
    for (const Case& k : cases) {
        SetUp();
        slime->Rotation.y = k.heading;
        player->GetTransform().localPosition = k.player;
        Frame();
        EXPECT_NEAR(slime->Rotation.y - k.heading, k.turn, 2e-3f) << k.what;
    }
}

TEST_F(FatSlimeTest, TheBodyTakesTheTurnAtEachPhysicsStep) {
    player->GetTransform().localPosition = Vec3(1, 0, 0);
    // After 120 frames 90 * 0.9^120 is left, about 0.0003 degrees.
    for (int i = 0; i < 120; ++i)
        Frame();
    EXPECT_NEAR(slime->Rotation.y, 90, 1e-2f);
    EXPECT_NEAR(slime->GetTransform().EulerAngles().y, 90, 0.5f);
}

}  // namespace
