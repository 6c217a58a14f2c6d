/*
 * Checks the small helpers that game code leans on: headings, price inflation, rounding,
 * countdowns, random choices, animation control and tween curves. Most tests compare results with
 * worked values. Game time, the random generator and the current animation library are shared by
 * the whole process, so the tests that use them set them to a known state first.
 */
#include "core/function.h"

#include "platform/animation.h"
#include "platform/random.h"
#include "platform/time.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(FunctionTest, TopDownHeadings) {
    struct Case {
        bg::Vec3 to;
        float heading;
    };
    // The values fit 90 - atan2(z, x): +z is 0 and +x is 90. With no horizontal difference
    // atan2(0, 0) is 0, so an identical point and one straight above both give 90.
    const Case cases[] = {{{0, 0, 1}, 0}, {{1, 0, 0}, 90}, {{0, 0, -1}, 180}, {{-1, 0, 0}, -90}, {{0, 0, 0}, 90},
                          {{0, 5, 0}, 90}, {{2, 0, 2}, 45}};
    for (const Case& c : cases) {
        EXPECT_NEAR(Function::TopDownOrintation({0, 0, 0}, c.to), c.heading, 1e-4)
            << c.to.x << "," << c.to.y << "," << c.to.z;
    }
    EXPECT_NEAR(Function::SideScrollOrintation({0, 0, 0}, {0, 1, 0}), 0, 1e-4);
}

TEST(FunctionTest, CalculateInflationRoundsHalvesToEven) {
    struct Case {
        float value, inflation, index, lot, price;
    };
    // The price grows by whole lots and linearly: index 12 in lots of 4 is 3 steps, 50 * (1 + 3 *
    // 0.25) = 87.5, rounded to 88. Index 4 gives 62.5, which goes to the even 62.
    const Case cases[] = {{50, 0.25f, 2, 4, 50},  {50, 0.25f, 4, 4, 62},  {50, 0.25f, 12, 4, 88},
                          {100, 0.5f, 3, 4, 100}, {100, 0.5f, 4, 4, 150}, {100, 0.5f, 11, 4, 200}};
    for (const Case& c : cases)
        EXPECT_EQ(Function::CalculateInflation(c.value, c.inflation, c.index, c.lot), c.price) << c.index;
}

TEST(FunctionTest, RoundingConventions) {
    EXPECT_EQ(Function::RoundToInt(2.5f), 2);
    EXPECT_EQ(Function::RoundToInt(3.5f), 4);
    EXPECT_EQ(Function::RoundToInt(-2.5f), -2);
    // Truncation would give 0 here; flooring goes down to -1.
    EXPECT_EQ(Function::FloorToInt(-0.5f), -1);
}

TEST(FunctionTest, CountdownCountsThisFrame) {
    bg::Time& time = bg::GameTime();
    // Drops whatever frame state earlier tests left in the shared clock.
    time = bg::Time{};
    // Frame times are capped at 1/3 s, so the alarm is reached with 0.3 s left and not with 0.25 s.
    time.BeginFrame(0.3);
    // 0.7 plus this frame's 0.3 reaches 1; with 0.25 it stops at 0.95.
    EXPECT_TRUE(Function::Countdown(0.7f, 1));
    time.BeginFrame(0.25);
    EXPECT_FALSE(Function::Countdown(0.7f, 1));
}

TEST(FunctionTest, ChoicesFollowTheSharedGenerator) {
    bg::SharedRandom().Seed(42);
    const std::string first = Function::ChooseString({"a", "b", "c"});
    const float sign = Function::RandomSign();
    // The same seed repeats the results only if the draws come in the same order, string first and
    // sign second.
    bg::SharedRandom().Seed(42);
    EXPECT_EQ(Function::ChooseString({"a", "b", "c"}), first);
    EXPECT_EQ(Function::RandomSign(), sign);
    EXPECT_TRUE(sign == 1.0f || sign == -1.0f);
}

TEST(FunctionTest, AnimationPlayAndEndDriveTheControllersBaseState) {
    bg::AnimationLibrary library;
    std::string error;
    ASSERT_TRUE(library.Load({{"Pet", bg::Json::parse(R"({
        "clips": { "idle": { "length": 1, "loop": true }, "jump": { "length": 2 } },
        "states": { "Idle": "idle", "Jump": "jump" }, "default": "Idle" })")}},
                             &error))
        << error;
    // The library is a local of this test, so the shared pointer has to be cleared before it goes
    // out of scope.
    bg::SetCurrentAnimationLibrary(&library);
    bg::Scene scene;
    scene.MakeCurrent();
    auto* animator = scene.CreateObject("Pet")->Add<bg::Animator>();
    animator->Controller.name = "Pet";
    scene.RunFrame(0);

    Function::AnimationPlay(animator, "Jump", false, 0);
    EXPECT_EQ(animator->CurrentState(), "Jump");
    EXPECT_FALSE(animator->IsFading());
    animator->Advance(1.5f);  // three quarters of the jump
    // 1.5 s of a 2 s clip is exactly 0.75, so the threshold itself counts as ended.
    EXPECT_TRUE(Function::AnimationEnd(animator, 0.75f));
    EXPECT_FALSE(Function::AnimationEnd(animator, 0.8f));

    Function::AnimationPlay(animator, "Idle", true, 0.25f);
    // The new state is reported as current at once, while the fade is still running.
    EXPECT_EQ(animator->CurrentState(), "Idle");
    EXPECT_TRUE(animator->IsFading());
    animator->Advance(1.25f);  // a looping state: 1.25 reads as 0.25 of its second cycle
    EXPECT_FALSE(Function::AnimationEnd(animator, 0.5f));
    EXPECT_TRUE(Function::AnimationEnd(animator, 0.25f));

    // Without a controller: nothing, and never ended.
    Function::AnimationPlay(nullptr, "Jump", true, 0.1f);
    // Even a threshold of 0 is not met without an animator.
    EXPECT_FALSE(Function::AnimationEnd(nullptr, 0));
    bg::SetCurrentAnimationLibrary(nullptr);
}

TEST(TweenTest, CurvesMeetTheirEndsAndBackCurvesOvershoot) {
    using F = float (*)(float);
    const F curves[] = {Tween::EaseInSine,  Tween::EaseOutSine,  Tween::EaseInCubic, Tween::EaseOutCubic,
                        Tween::EaseInQuint, Tween::EaseOutQuint, Tween::EaseInBack,  Tween::EaseOutBack};
    for (F f : curves) {
        EXPECT_NEAR(f(0), 0, 1e-5);
        EXPECT_NEAR(f(1), 1, 1e-5);
    }
    // Back curves leave the 0 to 1 range between their ends, so callers must accept values outside
    // it.
    EXPECT_LT(Tween::EaseInBack(0.5f), 0);
    EXPECT_GT(Tween::EaseOutBack(0.58f), 1.09f);
    // 1 - 0.5^3 = 0.875, and below it 0.5^5 = 0.03125.
    EXPECT_NEAR(Tween::EaseOutCubic(0.5f), 0.875f, 1e-6);
    EXPECT_NEAR(Tween::EaseInQuint(0.5f), 0.03125f, 1e-6);
    EXPECT_NEAR(Tween::EaseOutSine(0.5f), std::sin(3.1415927f * 0.25f), 1e-6);
}

}  // namespace
