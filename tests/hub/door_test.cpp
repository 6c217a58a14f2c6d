/*
 * Checks a door that swings open when pushed, stays open while the player is near and shuts once
 * the player has moved away. Push stands in for the contact by setting the player and the Opening
 * state; the frames that follow do the turning.
 */
#include "hub/door.h"

#include "platform/time.h"

#include <gtest/gtest.h>

namespace {

class DoorTest : public ::testing::Test {
protected:
    void SetUp() override {
        Variable::ResetToStartValues();
        Variable::DeltaTime = 1;
        bg::GameTime() = bg::Time{};
        scene.MakeCurrent();
        player = scene.CreateObject("Player");
        bg::Object* hinge = scene.CreateObject("Door");
        hinge->GetTransform().localEulerAngles = {0, 270, 0};
        door = hinge->Add<ScrDoor>();
        door->Direction = {0, 1};
        // This first frame lets the door work out its closed and opened rotations before a test
        // reads them.
        scene.RunFrame(0);
    }
    // The player's contact, as it arrives every physics step while it stands in the doorway.
    void Push() {
        door->Player = player;
        door->StateIndex = ScrDoor::State::Opening;
    }
    bg::Scene scene;
    bg::Object* player = nullptr;
    ScrDoor* door = nullptr;
};

TEST_F(DoorTest, OpensAQuarterTurnOnTheSixteenthFrameAndShutsWhenThePlayerIsAway) {
    EXPECT_EQ(door->ClosedRotation, bg::Vec3(0, 270, 0));
    // Direction (0, 1) adds a quarter turn around y: 270 + 90 = 360, kept as 360 and not wrapped
    // to 0.
    EXPECT_EQ(door->OpenedRotation, bg::Vec3(0, 360, 0));
    Push();
    int frames = 0;
    while (door->StateIndex == ScrDoor::State::Opening && frames < 100) {
        scene.RunFrame(1.0 / 60.0);
        ++frames;
    }
    EXPECT_EQ(frames, 16);
    EXPECT_EQ(door->Rotation, bg::Vec3(0, 360, 0));
    scene.RunFrame(1.0 / 60.0);
    EXPECT_EQ(door->StateIndex, ScrDoor::State::Opened);  // the player is still at the door
    // Player and door both began at the origin; a distance of 1.7 is enough to start the closing.
    player->GetTransform().localPosition = {0, 0, 1.7f};
    scene.RunFrame(1.0 / 60.0);
    EXPECT_EQ(door->StateIndex, ScrDoor::State::Closing);
    for (int i = 0; i < 40; ++i) scene.RunFrame(1.0 / 60.0);
    EXPECT_EQ(door->StateIndex, ScrDoor::State::Closed);
    EXPECT_EQ(door->Rotation, bg::Vec3(0, 270, 0));
}

TEST_F(DoorTest, AHalfClosedDoorReopensFromWhereItIs) {
    Push();
    // Twenty frames are more than the sixteen that opening takes, so the door is fully open before
    // the player leaves.
    for (int i = 0; i < 20; ++i) scene.RunFrame(1.0 / 60.0);
    player->GetTransform().localPosition = {0, 0, 5};
    for (int i = 0; i < 4; ++i) scene.RunFrame(1.0 / 60.0);
    ASSERT_EQ(door->StateIndex, ScrDoor::State::Closing);
    const float partly = door->Rotation.y;
    EXPECT_GT(partly, 270);
    EXPECT_LT(partly, 360);
    Push();
    // The player is still 5 away, so the push has to turn the door even at that distance.
    scene.RunFrame(1.0 / 60.0);
    EXPECT_GT(door->Rotation.y, partly);
}

}  // namespace
