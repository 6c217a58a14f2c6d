/*
 * Checks the flames, camera shake and vibration that go with a blast. The flame tests read the
 * size and opacity curve directly from Look, then let Light build a whole fire and run frames
 * until it removes itself. The last test runs one frame per setting and reads the shake strength
 * and the rumble count. The fixture resets the clock and the variables and supplies a stored puff
 * for the flames.
 */
#include "actors/blast_flames.h"
#include "actors/blast_juice.h"

#include "flow/camera_shake.h"
#include "platform/haptics.h"
#include "platform/render.h"
#include "platform/time.h"

#include <gtest/gtest.h>

namespace {

class BlastJuiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        bg::GameTime() = bg::Time{};
        Variable::ResetToStartValues();
        scene.MakeCurrent();
        puff = bg::Scene::CreateStored("Puff");
        puff->Add<bg::MeshRenderer>();
    }
    void TearDown() override { bg::Scene::DestroyStored(puff); }
    bg::Scene scene;
    bg::Object* puff = nullptr;
};

TEST_F(BlastJuiceTest, FlamesSwellThenFadeOutOverTheirDuration) {
    ScrBlastFlames f;
    const float d = f.Duration, s = f.SwellTime;
    EXPECT_EQ(f.Look(-0.01f).x, 0) << "not lit yet";
    EXPECT_LT(f.Look(0).x, f.Look(s).x) << "swells";
    EXPECT_NEAR(f.Look(s).x, f.PeakScale, 1e-4);
    EXPECT_EQ(f.Look(s).y, 1);
    // Each sample becomes the ceiling for the next, so the opacity may hold or fall but not rise;
    // 1e-6 allows for rounding.
    float alpha = 1;
    for (float t = s; t <= d; t += 0.02f) {
        EXPECT_LE(f.Look(t).y, alpha + 1e-6f) << t;
        alpha = f.Look(t).y;
    }
    EXPECT_NEAR(f.Look(d).y, 0, 1e-5) << "clear at the end";
}

TEST_F(BlastJuiceTest, FlamesLightEveryCellTheArmsReachAndOutliveTheBlast) {
    bg::Object* fire = scene.CreateObject("Fire");
    fire->GetTransform().localPosition = {1.6f, 0, 1.6f};
    auto* flames = fire->Add<ScrBlastFlames>();
    flames->Puff.object = puff;
    flames->Light({{0, 0, 1}, {1, 0, 0}, {0, 0, -1}, {-1, 0, 0}}, {2, 0, 1, 3});
    ASSERT_EQ(fire->Children().size(), 1u + 2 + 0 + 1 + 3);
    // Child 0 is the centre, so child 2 is the second puff of the +z arm: 1.6 + 2 * 0.8 = 3.2.
    EXPECT_EQ(fire->Children()[2]->GetTransform().Position(), bg::Vec3(1.6f, 0, 1.6f + 2 * 0.8f));
    EXPECT_FLOAT_EQ(flames->Delays.back(), 3 * flames->Stagger) << "the far cells light last, as the arm grows";
    const bg::ObjectRef ref(fire);
    int frames = 0;
    while (ref && frames < 100) {
        scene.RunFrame(1.0 / 60);
        ++frames;
    }
    // 0.4 s plus the stagger of the longest arm, at 60 frames a second.
    EXPECT_NEAR(frames, (flames->Duration + 3 * flames->Stagger) * 60, 1.5);
}

TEST_F(BlastJuiceTest, ABlastShakesTheCameraAndVibratesOnlyWhenTheSettingsAllow) {
    bg::NullHaptics haptics;
    bg::SetCurrentHaptics(&haptics);
    auto* shake = scene.CreateObject("Camera")->Add<ScrCameraShake>();
    for (const bool vibration : {true, false}) {
        Variable::Vibration = vibration;
        // Cleared so that the second pass can't succeed on shake left from the first.
        shake->Strength = 0;
        const int before = haptics.rumbles;
        scene.CreateObject("Blast")->Add<ScrBlastJuice>();
        scene.RunFrame(1.0 / 60);
        EXPECT_GT(shake->Strength, 0) << vibration;
        EXPECT_EQ(haptics.rumbles - before, vibration ? 1 : 0);
    }
    // The haptics object is local to this test, so the global pointer must not outlive it.
    bg::SetCurrentHaptics(nullptr);
}

}  // namespace
