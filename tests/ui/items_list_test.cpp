#include "ui/items_list.h"

#include "platform/input.h"
#include "platform/time.h"

#include <gtest/gtest.h>

#include <cmath>

// The carousel on a row of five items built in code, stepped one frame at a time at 60 frames a second with
// the pointer as the shop's drag area would see it.

namespace {

class ItemsListTest : public ::testing::Test {
protected:
    void SetUp() override {
        Variable::ResetToStartValues();
        Variable::DeltaTime = 1;
        bg::GameTime() = bg::Time{};
        bg::GameInput() = bg::Input{};
        bg::GameInput().screenSize = {720, 1280};
        scene.MakeCurrent();
        bg::Object* root = scene.CreateObject("Carousel");
        root->GetTransform().localPosition = {0, -40, 2};
        bg::Object* row = scene.CreateObject("List", root);
        list = root->Add<ScrItemsList>();
        list->List = row;
        for (int i = 0; i < 5; ++i)
            list->Items.push_back(scene.CreateObject("Item", row));
        list->Spacing = 1.5f;
        list->MaxSpeed = 0.6f;
        list->Dampening = 0.02f;
        list->DefaultRotation = {0, 180, 0};
        list->RotationSpeed = {0, 2, 0};
        list->ScaleMax = 2;
        list->ScaleMin = 1;
        list->Index = 1;
    }
    void TearDown() override { bg::GameInput() = bg::Input{}; }

    void Frame(float pointerX, bool held) {
        bg::Input& in = bg::GameInput();
        in.BeginFrame();
        if (held || in.PointerHeld()) {
            bg::InputEvent e;
            e.kind = held ? (in.PointerHeld() ? bg::InputEvent::Kind::Move : bg::InputEvent::Kind::Down)
                          : bg::InputEvent::Kind::Up;
            e.position = {pointerX, 640};
            in.Apply(e);
        }
        scene.RunFrame(1.0 / 60.0);
    }
    // Finger down at x, dragged by dx pixels per frame for `frames` frames, then lifted.
    void Drag(float x, float dx, int frames) {
        Frame(x, true);
        list->StateIndex = ScrItemsList::State::Init;
        Frame(x, true);
        for (int i = 0; i < frames; ++i) {
            x += dx;
            Frame(x, true);
        }
        list->StateIndex = ScrItemsList::State::End;
        Frame(x, false);
    }
    // Frames until the carousel is back at rest; -1 when it never settles.
    int Settle(int limit = 600) {
        for (int i = 0; i < limit; ++i) {
            if (list->StateIndex == ScrItemsList::State::Idle) return i;
            Frame(0, false);
        }
        return -1;
    }
    float RowX() const { return list->List->Position().x; }

    bg::Scene scene;
    ScrItemsList* list = nullptr;
};

TEST_F(ItemsListTest, StartsOnTheItemInUseLargerThanTheOthers) {
    Frame(0, false);
    EXPECT_FLOAT_EQ(list->PositionX, 1.5f);
    EXPECT_FLOAT_EQ(RowX(), -1.5f);
    EXPECT_EQ(list->List->Position().y, -40);
    EXPECT_EQ(list->List->Position().z, 2);
    EXPECT_EQ(list->Items[1]->localScale, bg::Vec3(2));
    EXPECT_EQ(list->Items[0]->localScale, bg::Vec3(1));
    EXPECT_FLOAT_EQ(list->Items[3]->localPosition.x, 4.5f);
    // Only the centred item turns, RotationSpeed a frame.
    Frame(0, false);
    EXPECT_NEAR(list->Items[1]->localEulerAngles.y, 184, 1e-3);
    EXPECT_EQ(list->Items[2]->localEulerAngles, bg::Vec3(0, 180, 0));
}

TEST_F(ItemsListTest, TheRowFollowsTheFingerAndKeepsStillWhileHeld) {
    Frame(0, false);
    Frame(0, false);
    Frame(300, true);
    list->StateIndex = ScrItemsList::State::Init;
    Frame(300, true);
    EXPECT_EQ(list->Items[1]->localEulerAngles, bg::Vec3(0, 180, 0)) << "its spin is undone while held";
    // 45 pixels left on a 720-pixel screen: 0.8 world units, the row moves left and higher items come in.
    Frame(255, true);
    EXPECT_NEAR(list->Speed, -0.8f, 1e-5);
    EXPECT_NEAR(list->PositionX, 2.3f, 1e-5);
    EXPECT_EQ(list->Index, 2);
    EXPECT_EQ(list->Items[2]->localEulerAngles, bg::Vec3(0, 180, 0));
    // Far beyond the row's end the centre stops at the last item.
    for (int i = 0; i < 10; ++i) Frame(255 - 200.0f * static_cast<float>(i + 1), true);
    EXPECT_FLOAT_EQ(list->PositionX, 6.0f);
    EXPECT_EQ(list->Index, 4);
    for (int i = 0; i < 10; ++i) Frame(200.0f * static_cast<float>(i), true);
    EXPECT_FLOAT_EQ(list->PositionX, 0.0f) << "the carousel's own world x bounds the other end";
}

TEST_F(ItemsListTest, AFastReleaseCoastsAtMostMaxSpeedSlowingThenGlidesOntoTheNearestItem) {
    Frame(0, false);
    // A flick of 30 pixels a frame to the right is 0.533 units a frame: under MaxSpeed, it coasts at it.
    Drag(400, 30, 2);
    ASSERT_EQ(list->StateIndex, ScrItemsList::State::Free);
    float last = std::fabs(list->Speed);
    Frame(0, false);
    EXPECT_NEAR(std::fabs(list->Speed), last - 0.02f, 1e-5) << "Dampening lost per frame";
    // A 200-pixel flick is faster than MaxSpeed: the first coasting frame clamps it.
    Drag(200, -200, 1);
    Frame(0, false);
    EXPECT_LE(std::fabs(list->Speed), 0.6f);
    ASSERT_GE(Settle(), 0);
    EXPECT_FLOAT_EQ(list->PositionX, 1.5f * static_cast<float>(list->Index));
    EXPECT_EQ(list->Speed, 0);
    EXPECT_EQ(list->Rotation, bg::Vec3(0, 180, 0)) << "the spin restarts from DefaultRotation";
}

TEST_F(ItemsListTest, CoastingIntoAnEndStopsThereOnTheEndItem) {
    Frame(0, false);
    Drag(100, 120, 1);  // towards item 0, fast
    ASSERT_GE(Settle(), 0);
    EXPECT_EQ(list->Index, 0);
    EXPECT_FLOAT_EQ(list->PositionX, 0);
    Drag(600, -150, 3);
    ASSERT_GE(Settle(), 0);
    EXPECT_EQ(list->Index, 4);
    EXPECT_FLOAT_EQ(RowX(), -6.0f);
}

TEST_F(ItemsListTest, ATapWithoutADragGlidesBackToTheSameItem) {
    Frame(0, false);
    Drag(300, 0, 0);
    EXPECT_GE(Settle(), 0);
    EXPECT_EQ(list->Index, 1);
    EXPECT_FLOAT_EQ(list->PositionX, 1.5f);
}

TEST_F(ItemsListTest, TheCentredItemRoundsHalvesToEvenAndGrowsWhileOthersShrink) {
    Frame(0, false);
    struct Case {
        float positionX;
        int index;
    } cases[] = {{0.75f, 0}, {2.25f, 2}, {3.74f, 2}, {3.76f, 3}, {5.25f, 4}};
    for (const Case& c : cases) {
        list->StateIndex = ScrItemsList::State::Scroll;
        list->Speed = 0;
        list->PositionX = c.positionX;
        // Scrolling with the finger still: no move, so the position stays as set.
        bg::GameInput().BeginFrame();
        scene.RunFrame(1.0 / 60.0);
        EXPECT_EQ(list->Index, c.index) << c.positionX;
    }
    // Item 4 centred: each frame it and the others close 0.125 of the way to their sizes.
    EXPECT_NEAR(list->Items[4]->localScale.x, 1 + 0.125f, 1e-4);
    for (int i = 0; i < 60; ++i) {
        bg::GameInput().BeginFrame();
        scene.RunFrame(1.0 / 60.0);
    }
    const float settled = list->Items[4]->localScale.x;
    EXPECT_GE(settled, 0.99f * 2);
    EXPECT_LT(settled, 2.0f) << "growth stops once the item is within 1% of ScaleMax";
    EXPECT_LT(list->Items[1]->localScale.x, 1.05f);
}

}  // namespace
