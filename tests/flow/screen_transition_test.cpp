/*
 * Follows a screen cover through its whole cycle. It is activated fully covering, uncovers the
 * screen in FadeOut, deactivates itself and is left in FadeIn. The next activation covers the
 * screen again, after which it waits in TransitionDelay and then reloads the scene. Build stores
 * the cover as the scene's prototype, Activate stands in for the controller and Frame advances one
 * step, so call them in that order.
 */
#include "flow/screen_transition.h"

#include "app/register.h"
#include "core/variable.h"
#include "platform/time.h"

#include <gtest/gtest.h>

namespace {

using Type = ScrScreenTransition::Type;
using State = ScrScreenTransition::State;

// A stored cover, placed in a scene as its prototype so that a reload can be seen in LoadCount.
class TransitionTest : public ::testing::Test {
protected:
    static constexpr double kFrame = 0.125;  // exact in binary, so the delay's equality edge is reachable

    static void SetUpTestSuite() { app::RegisterGame(); }
    void SetUp() override {
        Variable::ResetToStartValues();
        Variable::DeltaTime = 1;
        bg::GameTime() = bg::Time{};
        scene = std::make_unique<bg::Scene>();
        scene->MakeCurrent();
    }
    // The scene goes first because it was given the stored object as its prototype. Clearing the
    // pointer lets this run again without destroying the object twice, as happens when a test
    // calls it by hand.
    void TearDown() override {
        scene.reset();
        if (stored) bg::Scene::DestroyStored(stored);
        stored = nullptr;
    }
    // Inactive at load like the scene's placeholder; the controller's activation is the Activate() call.
    void Build(Type type, bool reverse, bg::Color color = {0.2f, 0.4f, 0.6f, 1}) {
        stored = bg::Scene::CreateStored("ScreenTransition");
        stored->Add<bg::UiRect>();
        stored->Add<bg::UiImage>()->color = color;
        auto* t = stored->Add<ScrScreenTransition>();
        t->TypeIndex = type;
        t->Reverse = reverse;
        // At a DeltaTime of 1 a full fade takes four frames, and steps of 0.25 are exact in
        // binary, so the tests can compare values with plain equality.
        t->Speed = 0.25f;
        stored->SetActive(false);
        scene->SetPrototype({stored});
        scene->Load();
    }
    // Looked up on every call, because a reload replaces the object built from the prototype.
    bg::Object& Root() const { return *scene->FindRoot("ScreenTransition"); }
    ScrScreenTransition& Transition() const { return *Root().Get<ScrScreenTransition>(); }
    bg::UiImage& Image() const { return *Root().Get<bg::UiImage>(); }
    void Activate() const { Root().SetActive(true); }
    void Frame() const { scene->RunFrame(kFrame); }

    std::unique_ptr<bg::Scene> scene;
    bg::Object* stored = nullptr;
};

TEST_F(TransitionTest, AlphaCoverFadesToClearThenBackToOpaqueKeepingItsColour) {
    Build(Type::Alpha, false);
    Activate();
    std::vector<float> alphas;
    for (int i = 0; i < 4; ++i) {
        Frame();
        alphas.push_back(Image().color.a);
    }
    EXPECT_EQ(alphas, (std::vector<float>{0.75f, 0.5f, 0.25f, 0}));
    EXPECT_FALSE(Root().ActiveSelf());
    EXPECT_EQ(Transition().StateIndex, State::FadeIn);
    EXPECT_EQ(Image().type, bg::ImageType::Simple);

    Frame();  // an inactive cover does nothing
    EXPECT_EQ(Transition().Value, 0);
    Activate();
    // The fourth frame brings the cover back to opaque and moves it on to the delay in the same
    // step; no reload has happened yet, so the load count stays at 1.
    for (int i = 0; i < 4; ++i)
        Frame();
    EXPECT_EQ(Transition().StateIndex, State::TransitionDelay);
    EXPECT_EQ(Image().color, bg::Color(0.2f, 0.4f, 0.6f, 1));
    EXPECT_EQ(scene->LoadCount(), 1);
}

TEST_F(TransitionTest, WipesShrinkAndGrowWithTheirEdgeTravellingOneWay) {
    struct Case {
        Type type;
        bool reverse;
        bg::FillMethod method;
        int uncoverOrigin, coverOrigin;
    };
    // A fill shrinks towards its origin and grows away from it. Swapping the origin between the
    // two halves therefore keeps the edge moving the same way, and Reverse exchanges the two
    // origins.
    const Case cases[] = {{Type::Horizontal, false, bg::FillMethod::Horizontal, 0, 1},
                          {Type::Horizontal, true, bg::FillMethod::Horizontal, 1, 0},
                          {Type::Vertical, false, bg::FillMethod::Vertical, 0, 1},
                          {Type::Vertical, true, bg::FillMethod::Vertical, 1, 0}};
    for (const Case& c : cases) {
        // Type in the tens and Reverse in the units give each case its own number in a failure
        // message.
        SCOPED_TRACE(static_cast<int>(c.type) * 10 + c.reverse);
        TearDown();
        SetUp();
        Build(c.type, c.reverse);
        Activate();
        Frame();
        EXPECT_EQ(Image().type, bg::ImageType::Filled);
        EXPECT_EQ(Image().fillMethod, c.method);
        EXPECT_EQ(Image().fillOrigin, c.uncoverOrigin);
        EXPECT_EQ(Image().fillAmount, 0.75f);
        EXPECT_EQ(Image().color.a, 1);  // a wipe never fades
        for (int i = 0; i < 3; ++i)
            Frame();
        EXPECT_EQ(Image().fillAmount, 0);
        // The origin has already switched in the frame that ends the uncovering. With a fill of 0
        // nothing is drawn, so the swap cannot be seen.
        EXPECT_EQ(Image().fillOrigin, c.coverOrigin);
        Activate();
        Frame();
        EXPECT_EQ(Image().fillAmount, 0.25f);
        EXPECT_EQ(Image().fillOrigin, c.coverOrigin);
    }
}

TEST_F(TransitionTest, ReloadsOnTheFrameTheWaitReachesTheDelay) {
    Build(Type::Alpha, false);
    Activate();
    for (int i = 0; i < 4; ++i)
        Frame();
    Activate();
    for (int i = 0; i < 4; ++i)
        Frame();
    ASSERT_EQ(Transition().StateIndex, State::TransitionDelay);
    // Delay 0.5 s at 0.125 s a frame: the fourth frame's sum equals it, which is enough.
    for (int i = 0; i < 3; ++i) {
        // Three waiting frames add up to 0.375 s, still short of the delay.
        Frame();
        EXPECT_EQ(scene->LoadCount(), 1) << i;
    }
    Frame();
    EXPECT_EQ(scene->LoadCount(), 2);
    // The new load starts covered and waiting for the controller.
    EXPECT_FALSE(Root().ActiveSelf());
    // Value 1 is full cover, so the next activation begins by uncovering again.
    EXPECT_EQ(Transition().Value, 1);
    EXPECT_EQ(Transition().StateIndex, State::FadeOut);
}

TEST_F(TransitionTest, UncoveringStepsScaleWithTheFrameStep) {
    Build(Type::Alpha, false);
    Variable::DeltaTime = 2;  // 30 frames per second: twice the coverage per frame
    Activate();
    Frame();
    // One frame takes off 0.25 * 2, which leaves 1 - 0.5.
    EXPECT_EQ(Transition().Value, 0.5f);
}

}  // namespace
