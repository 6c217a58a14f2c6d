/*
 * Checks where the camera rests and how a shake moves it. ShakeScene resets the global clock and
 * variables, builds a camera under a rig and runs one zero-length frame, so the resting place is
 * settled before a test reads it or calls Shake.
 */
#include "flow/camera_shake.h"

#include "platform/time.h"

#include <gtest/gtest.h>

namespace {

// The shaker's WorldPosition and WorldRotation differ from the camera's own placement (height 14
// against 11), so a test can tell which one was used. The game type has to be set before the frame
// runs.
struct ShakeScene {
    bg::Scene scene;
    bg::Object* camera = nullptr;
    ScrCameraShake* shake = nullptr;
    explicit ShakeScene(Variable::GameType place) {
        bg::GameTime() = bg::Time{};
        Variable::ResetToStartValues();
        Variable::GameTypeIndex = place;
        scene.MakeCurrent();
        camera = scene.CreateObject("Camera", scene.CreateObject("Rig"));
        camera->GetTransform().localPosition = {0, 11, -6};
        camera->GetTransform().localEulerAngles = {59, 0, 0};
        shake = camera->Add<ScrCameraShake>();
        shake->WorldPosition = {0, 14, -7};
        shake->WorldRotation = {60, 0, 0};
        scene.RunFrame(0);
    }
};

TEST(CameraShakeTest, TheHubIsFramedOnItsOwnAndAStageKeepsTheScenesPlace) {
    ShakeScene stage(Variable::GameType::Dungeon);
    EXPECT_EQ(stage.camera->GetTransform().localPosition, bg::Vec3(0, 11, -6));
    ShakeScene hub(Variable::GameType::World);
    EXPECT_EQ(hub.camera->GetTransform().localPosition, bg::Vec3(0, 14, -7));
    EXPECT_EQ(hub.camera->GetTransform().localEulerAngles, bg::Vec3(60, 0, 0));
}

TEST(CameraShakeTest, ABlastShakesTheCameraAndItSettlesBackOnItsRest) {
    ShakeScene s(Variable::GameType::Dungeon);
    const bg::Vec3 rest = s.camera->GetTransform().localPosition;
    s.shake->Shake(0.7f);
    s.shake->Shake(0.7f);
    // 0.7 + 0.7 would be 1.4, so this reads the cap and not the sum.
    EXPECT_EQ(s.shake->Strength, 1.0f) << "blasts add up, never past full strength";
    float largest = 0;
    for (int i = 0; i < 10; ++i) {
        s.scene.RunFrame(1.0 / 60);
        largest = std::max(largest, glm::length(s.camera->GetTransform().localPosition - rest));
    }
    EXPECT_GT(largest, 0.02f);
    EXPECT_LE(largest, s.shake->Amount + 1e-5f);
    // With the ten frames above this makes 40 / 60, about 0.67 s. The comparison with rest is
    // exact, so no leftover offset is tolerated.
    for (int i = 0; i < 30; ++i) s.scene.RunFrame(1.0 / 60);  // past Duration
    EXPECT_EQ(s.shake->Strength, 0.0f);
    EXPECT_EQ(s.camera->GetTransform().localPosition, rest);
}

}  // namespace
