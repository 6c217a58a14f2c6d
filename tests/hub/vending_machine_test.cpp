/*
 * Takes a vending machine through sales and checks that the use animation plays to its end before
 * one pickup appears at the drop pad. SetUp loads a small animation library from inline JSON,
 * wires the animator to it, and runs one frame so that the machine is ready. A test starts a sale
 * by writing the Buy state and then follows the machine through Animate back to Idle.
 */
#include "hub/vending_machine.h"

#include "core/vocabulary.h"
#include "platform/time.h"

#include "hub_state.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using bg::Vec3;

// A machine with a half-second use animation beside its drop pad, under a parent, and a stored pickup.
class VendingMachineTest : public ::testing::Test {
protected:
    void SetUp() override {
        hubtest::ResetHubState();
        // Half a second without looping gives the animation a definite end, about 30 frames at 60
        // a second, which the sale test measures.
        const bg::Json clip = {
            {"length", 0.5},
            {"loop", false},
            {"tracks",
             {{{"path", "Body"},
               {"property", "localScale"},
               {"keys",
                {{{"time", 0}, {"value", {1, 1, 1}}}, {{"time", 0.5}, {"value", {1.1, 0.9, 1.1}}}}}}}}};
        const bg::Json set = {{"clips", {{"use", clip}}},
                              {"states", {{"VendingMachineUse", {{"clip", "use"}}}}}};
        std::string error;
        ASSERT_TRUE(library.Load({{"Machine", set}}, &error)) << error;
        scene.MakeCurrent();
        pickup = bg::Scene::CreateStored("PowerUp");
        parent = scene.CreateObject("Hub");
        bg::Object* o = scene.CreateObject("VendingMachine", parent);
        o->GetTransform().localPosition = Vec3(3, 0, 0.6f);
        scene.CreateObject("Body", o);
        auto* animator = o->Add<bg::Animator>();
        // The set is looked up and handed over directly, so no current library has to be
        // installed.
        animator->Controller = bg::AnimationSetRef{"Machine", library.FindSet("Machine")};
        machine = o->Add<ScrVendingMachine>();
        machine->PowerUp = bg::TemplateRef{pickup};
        bg::Object* pad = scene.CreateObject("Pad", o);
        pad->GetTransform().localPosition = Vec3(0.6f, 0, -0.95f);
        machine->Trigger = pad;
        Frames(1);
    }
    void TearDown() override { bg::Scene::DestroyStored(pickup); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            scene.RunFrame(1.0 / 60.0);
    }
    // Looks only among the parent's direct children, so a pickup placed under the machine or at
    // the top level would be missed and fail the count. The newest is taken to be the last.
    std::vector<bg::Object*> Pickups() const {
        std::vector<bg::Object*> out;
        for (bg::Object* o : parent->Children())
            if (o->name == "PowerUp") out.push_back(o);
        return out;
    }

    // Declared before the scene so that it is destroyed after it: the animator in the scene holds
    // a pointer to a set in this library.
    bg::AnimationLibrary library;
    bg::Scene scene;
    bg::Object* pickup = nullptr;
    bg::Object* parent = nullptr;
    ScrVendingMachine* machine = nullptr;
};

TEST_F(VendingMachineTest, EachSalePlaysTheUseAnimationThenDropsOnePickupAtThePad) {
    ASSERT_TRUE(machine->AnimationController);
    // The second sale shows that the machine can be used again and that the first pickup stays
    // where it is.
    for (int sale = 1; sale <= 2; ++sale) {
        SCOPED_TRACE(sale);
        machine->StateIndex = ScrVendingMachine::State::Buy;
        Frames(1);
        EXPECT_EQ(machine->StateIndex, ScrVendingMachine::State::Animate);
        EXPECT_EQ(machine->AnimationController->CurrentState(), AnimState::VendingMachineUse);
        int frames = 1;
        while (machine->StateIndex == ScrVendingMachine::State::Animate && frames < 200) {
            EXPECT_EQ(Pickups().size(), static_cast<size_t>(sale - 1)) << "nothing drops before the end";
            Frames(1);
            ++frames;
        }
        // A tolerance of 2.5 frames allows for the frames in which the states change over: 28 to
        // 32 frames pass.
        EXPECT_NEAR(frames / 60.0, 0.5, 2.5 / 60);
        EXPECT_EQ(machine->StateIndex, ScrVendingMachine::State::Idle);
        ASSERT_EQ(Pickups().size(), static_cast<size_t>(sale)) << "a sibling of the machine";
        const Vec3 at = Pickups().back()->GetTransform().Position();
        const Vec3 pad = machine->Trigger->Position();
        // Compared in world space: the machine at (3, 0, 0.6) plus the pad's offset gives (3.6, 0,
        // -0.35).
        EXPECT_NEAR(glm::distance(at, pad), 0, 1e-5);
        EXPECT_EQ(Pickups().back()->GetTransform().EulerAngles(), Vec3(0));
        Frames(5);
        EXPECT_EQ(Pickups().size(), static_cast<size_t>(sale)) << "one pickup per sale";
    }
}

TEST_F(VendingMachineTest, ThePadBreathesWithTheTriggerPulseInEveryState) {
    for (auto state : {ScrVendingMachine::State::Idle, ScrVendingMachine::State::Animate}) {
        machine->StateIndex = state;
        // The pad's scale is 1 + 0.05 times the pulse, so 1 gives 1.05 and -1 gives 0.95.
        Variable::SineValue[0] = Vec3(1);
        Frames(1);
        EXPECT_FLOAT_EQ(machine->Trigger->localScale.y, 1.05f);
        Variable::SineValue[0] = Vec3(-1);
        Frames(1);
        EXPECT_FLOAT_EQ(machine->Trigger->localScale.x, 0.95f);
    }
}

}  // namespace
