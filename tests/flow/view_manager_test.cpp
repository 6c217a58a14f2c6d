/*
 * Checks that the view rig starts over the player, follows by an eighth of the remaining gap per
 * physics step, and that a narrow screen widens its camera's field of view. Both tests use a
 * zero-length first frame to run the start code alone.
 */
#include "flow/view_manager.h"

#include "platform/render.h"
#include "platform/time.h"

#include <gtest/gtest.h>

namespace {

TEST(ViewManagerTest, StartsOverThePlayerAndClosesAFixedFractionPerStep) {
    bg::GameTime() = bg::Time{};
    Variable::ResetToStartValues();
    Variable::DeltaTime = 1;
    bg::Scene scene;
    scene.MakeCurrent();
    bg::Object* player = scene.CreateObject("Player");
    player->GetTransform().localPosition = {2, 0.7f, 3};
    bg::Object* rig = scene.CreateObject("Rig");
    rig->GetTransform().localPosition = {-5, 0, -5};
    auto* view = rig->Add<ScrViewManager>();
    view->Player = player;
    scene.RunFrame(0);  // start only: no physics step at zero time
    // The player's height of 0.7 is not taken over; only x and z are.
    EXPECT_EQ(rig->GetTransform().Position(), bg::Vec3(2, 0, 3));

    player->GetTransform().localPosition = {4, 0, 3};
    rig->GetTransform().localPosition.y = 1;  // lifted: drifts back down at the same rate
    scene.RunFrame(0.02);
    EXPECT_NEAR(rig->GetTransform().Position().x, 2 + 2 * 0.125f, 1e-5);
    EXPECT_NEAR(rig->GetTransform().Position().y, 1 - 0.125f, 1e-5);
    scene.RunFrame(0.02);
    // The first step leaves 0.875 of the 2 unit gap, x = 2.25, and the second 0.875 of that, x =
    // 2.46875.
    EXPECT_NEAR(rig->GetTransform().Position().x, 4 - 2 * 0.875f * 0.875f, 1e-5);
}

TEST(ViewManagerTest, NarrowScreensWidenTheFieldOfView) {
    bg::GameTime() = bg::Time{};
    Variable::ResetToStartValues();
    bg::Scene scene;
    scene.MakeCurrent();
    bg::Object* rig = scene.CreateObject("Rig");
    rig->Add<ScrViewManager>();
    auto* camera = scene.CreateObject("Camera", rig)->Add<bg::Camera>();
    camera->fieldOfView = 40;
    camera->SetAspect(0.5f);  // 1080 x 2160
    scene.RunFrame(0);
    EXPECT_NEAR(camera->fieldOfView, 45, 1e-4);
}

}  // namespace
