/*
 * Checks what the hub's world does to the objects it is given: how many animals it shows, how its
 * wind follows the camera rig, and the pulse it shares with the monument. The fixture adds the
 * world to an inactive root, so a test can fill in its fields and children first and then activate
 * the root to let it start.
 */
#include "hub/world.h"

#include "hub/monument.h"
#include "platform/time.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using bg::Vec3;

class WorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        Variable::ResetToStartValues();
        bg::GameTime() = bg::Time{};
        scene = std::make_unique<bg::Scene>();
        scene->MakeCurrent();
        root = scene->CreateObject("World");
        // Kept inactive until the test has wired everything; otherwise a frame could start the
        // world with empty fields.
        root->SetActive(false);
        world = root->Add<ScrWorld>();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            Variable::DeltaTime = 1;
            scene->RunFrame(1.0 / 60.0);
        }
    }
    std::unique_ptr<bg::Scene> scene;
    bg::Object* root = nullptr;
    ScrWorld* world = nullptr;
};

TEST_F(WorldTest, ShowsOneAnimalMoreForEachFinishedWorld) {
    struct Case {
        int world;
        int shown;
    };
    // The number shown is the world number less one, held between 0 and the six animals there are:
    // world 1 shows none, world 40 all six.
    for (const Case c : {Case{1, 0}, Case{2, 1}, Case{3, 2}, Case{5, 4}, Case{40, 6}}) {
        SetUp();
        Variable::World = c.world;
        for (int i = 0; i < 6; ++i) {
            bg::Object* animal = scene->CreateObject("Animal" + std::to_string(i), root);
            animal->SetActive(i % 2 == 0);  // whatever the content left them in
            world->Animals.push_back(animal);
        }
        root->SetActive(true);
        scene->RunFrame(0);
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(world->Animals[static_cast<size_t>(i)]->ActiveSelf(), i < c.shown)
                << "world " << c.world << ", animal " << i;
    }
}

TEST_F(WorldTest, TheWindRidesWithTheCameraRigAndTheMonumentBreathesWithThePulse) {
    bg::Object* rig = scene->CreateObject("ViewManager");
    bg::Object* wind = scene->CreateObject("Wind", root);
    bg::Object* monument = scene->CreateObject("Monument", root);
    bg::Object* marker = scene->CreateObject("Marker", monument);
    monument->Add<ScrMonument>()->Trigger = marker;
    world->ViewManager = rig;
    world->WindEffect = wind;
    world->StateIndex = ScrWorld::State::Null;
    root->SetActive(true);
    // Both start outside the expected range of 0.95 to 1.05, so the first sample replaces them.
    float smallest = 2, largest = 0;
    // 90 frames are 1.5 seconds, enough for the pulse to reach both of its extremes.
    for (int i = 0; i < 90; ++i) {
        rig->GetTransform().localPosition = Vec3(0.1f * static_cast<float>(i), 0, -2);
        Frames(1);
        EXPECT_EQ(wind->GetTransform().Position(), rig->GetTransform().Position());
        const float s = marker->GetTransform().localScale.x;
        // The monument may run before the world in a frame: it follows this frame's pulse or the last's.
        const float pulse = Variable::SineValue[0].x;
        // Recomputes the pulse as it stood one frame earlier, from the elapsed time less one
        // frame.
        const float before = std::sin(static_cast<float>(bg::GameTime().elapsed - 1.0 / 60.0) * world->ScaleSpeed);
        EXPECT_TRUE(std::fabs(s - (1 + 0.05f * pulse)) < 1e-5f || std::fabs(s - (1 + 0.05f * before)) < 1e-5f) << i;
        smallest = std::min(smallest, s);
        largest = std::max(largest, s);
    }
    EXPECT_NEAR(smallest, 0.95f, 1e-3f);
    EXPECT_NEAR(largest, 1.05f, 1e-3f);
}

}  // namespace
