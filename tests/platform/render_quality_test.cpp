#include "platform/render_quality.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

using bg::AdaptiveQuality;
using bg::QualityPreset;

TEST(QualityPreset, NamesRoundTripAndEachPresetIsCheaperThanTheOneBefore) {
    for (int i = 0; i < bg::kQualityPresetCount; ++i) {
        const auto p = static_cast<QualityPreset>(i);
        EXPECT_EQ(bg::ParseQualityPreset(bg::QualityPresetName(p)), p);
    }
    EXPECT_FALSE(bg::ParseQualityPreset("auto"));
    EXPECT_FALSE(bg::ParseQualityPreset("Full"));
    const bg::RenderQuality full = bg::PresetQuality(QualityPreset::Full);
    const bg::RenderQuality software = bg::PresetQuality(QualityPreset::Software);
    const bg::RenderQuality low = bg::PresetQuality(QualityPreset::Low);
    EXPECT_GT(full.samples, 0);
    EXPECT_FALSE(full.vertexLighting);
    EXPECT_EQ(software.samples, 0);
    EXPECT_TRUE(software.vertexLighting);
    EXPECT_LT(low.resolutionScale, 1.0f);
    EXPECT_LE(low.shadowMapSize, software.shadowMapSize);
}

// A fake frame clock: frames of a given work time, back to back, at 60 a second.
struct FakeClock {
    AdaptiveQuality& quality;
    double now = 0;
    std::vector<double> stepTimes;
    void Run(double seconds, double work) {
        for (const double end = now + seconds; now < end;) {
            now += 1.0 / 60.0;
            if (quality.AddFrame(work, now)) stepTimes.push_back(now);
        }
    }
};

TEST(AdaptiveQuality, StepsDownUnderSlowFramesAndBackUpWhenTheyRecover) {
    AdaptiveQuality quality(QualityPreset::Full);
    FakeClock clock{quality, 0, {}};
    clock.Run(0.4, 0.040);
    EXPECT_EQ(quality.Current(), QualityPreset::Full) << "half a second of frames is judged first";
    clock.Run(0.2, 0.040);
    EXPECT_EQ(quality.Current(), QualityPreset::Software);
    clock.Run(3, 0.040);
    EXPECT_EQ(quality.Current(), QualityPreset::Low) << "and on to the cheapest";
    clock.Run(3, 0.040);
    EXPECT_EQ(quality.Current(), QualityPreset::Low) << "there is nothing below low";
    ASSERT_EQ(clock.stepTimes.size(), 2u);
    EXPECT_GE(clock.stepTimes[1] - clock.stepTimes[0], 1.0) << "never more than one step a second";

    clock.stepTimes.clear();
    clock.Run(0.9, 0.004);
    EXPECT_EQ(quality.Current(), QualityPreset::Low) << "recovery is the median of two seconds";
    clock.Run(5, 0.004);
    EXPECT_EQ(quality.Current(), QualityPreset::Full);
    ASSERT_EQ(clock.stepTimes.size(), 2u);
    EXPECT_GE(clock.stepTimes[1] - clock.stepTimes[0], 2.0);
}

TEST(AdaptiveQuality, HoldsInsideTheHysteresisBandAndIgnoresSingleHitches) {
    struct Case {
        const char* what;
        QualityPreset start;
        double work;       // every frame's
        double hitch;      // every tenth frame's instead
    };
    const Case cases[] = {
        {"a frame just inside the budget does not step down", QualityPreset::Full, 0.016, 0.016},
        {"a frame using most of the budget does not step up", QualityPreset::Low, 0.012, 0.012},
        {"one slow frame in ten is a hitch, not a slow game", QualityPreset::Full, 0.008, 0.100},
        {"a fast game with hitches stays fast", QualityPreset::Software, 0.006, 0.100},
    };
    for (const Case& c : cases) {
        AdaptiveQuality quality(c.start);
        double now = 0;
        int changes = 0, frame = 0;
        for (; now < 10; ++frame) {
            now += 1.0 / 60.0;
            changes += quality.AddFrame(frame % 10 == 9 ? c.hitch : c.work, now) ? 1 : 0;
        }
        const bool fastGame = c.work < 0.009;
        if (fastGame && c.start != QualityPreset::Full) {
            EXPECT_EQ(quality.Current(), QualityPreset::Full) << c.what;
        } else {
            EXPECT_EQ(changes, 0) << c.what;
            EXPECT_EQ(quality.Current(), c.start) << c.what;
        }
    }
}

// Frames whose cost depends on the preset, as a real renderer's do: the clock runs `seconds` of frames,
// each costing what the current preset costs.
struct PresetClock {
    AdaptiveQuality& quality;
    double now = 0;
    int steps = 0;
    void Run(double seconds, const std::array<double, bg::kQualityPresetCount>& cost) {
        for (const double end = now + seconds; now < end;) {
            now += 1.0 / 60.0;
            steps += quality.AddFrame(cost[static_cast<size_t>(quality.Current())], now) ? 1 : 0;
        }
    }
};

TEST(AdaptiveQuality, APresetThatProvedSeveralTimesDearerIsTriedAgainOnlyWhenItWouldFit) {
    // A software rasteriser in a stage: full is five times the software preset, which leaves room.
    const std::array<double, 3> stage = {0.040, 0.008, 0.004};
    AdaptiveQuality quality(QualityPreset::Full);
    PresetClock clock{quality};
    clock.Run(60, stage);
    EXPECT_EQ(quality.Current(), QualityPreset::Software);
    EXPECT_EQ(clock.steps, 1) << "full was left once and not tried again every few seconds";

    // A light screen: full measured five times dearer would now fit.
    clock.steps = 0;
    clock.Run(5, {0.010, 0.002, 0.001});
    EXPECT_EQ(quality.Current(), QualityPreset::Full);
    EXPECT_EQ(clock.steps, 1);

    // Back in the stage it is left again, and stays left.
    clock.steps = 0;
    clock.Run(60, stage);
    EXPECT_EQ(quality.Current(), QualityPreset::Software);
    EXPECT_EQ(clock.steps, 1);
}

TEST(AdaptiveQuality, APresetOnlyALittleDearerIsStillJudgedByTheRoomLeft) {
    // Presets that cost about the same (a GPU): stepping down bought nothing, so the way back up is
    // the plain recovery rule, as before any ratio was measured.
    AdaptiveQuality quality(QualityPreset::Full);
    PresetClock clock{quality};
    clock.Run(1, {0.030, 0.028, 0.027});
    EXPECT_EQ(quality.Current(), QualityPreset::Software);
    clock.Run(4, {0.005, 0.0045, 0.004});
    EXPECT_EQ(quality.Current(), QualityPreset::Full);
}

TEST(AdaptiveQuality, AClimbThatFailsWaitsTwiceAsLongBeforeTheNextAndOneThatHoldsResetsTheWait) {
    // A step's first frames are dear (new targets, fresh shader variants), so the cheaper preset's first
    // window reads slow and the measured ratio low: 22 ms against 15.5 says software is only 1.4 times
    // low, and low's steady 7.5 ms suggests it would fit. It does not.
    AdaptiveQuality quality(QualityPreset::Software, QualityPreset::Software);
    double now = 0, lastStep = 0;
    std::vector<double> climbs;
    auto run = [&](double seconds, double software, double low) {
        for (const double end = now + seconds; now < end;) {
            now += 1.0 / 60.0;
            const bool atSoftware = quality.Current() == QualityPreset::Software;
            const double work = (atSoftware ? software : low) + (now - lastStep < 0.6 ? 0.008 : 0.0);
            if (!quality.AddFrame(work, now)) continue;
            lastStep = now;
            if (quality.Current() == QualityPreset::Software) climbs.push_back(now);
        }
    };
    run(90, 0.022, 0.0075);
    EXPECT_EQ(quality.Current(), QualityPreset::Low);
    ASSERT_GE(climbs.size(), 3u);
    EXPECT_LE(climbs.size(), 6u) << "about one climb every three seconds without the wait growing";
    for (size_t i = 2; i < climbs.size(); ++i)
        EXPECT_GE(climbs[i] - climbs[i - 1], 1.8 * (climbs[i - 1] - climbs[i - 2]) - 1.5) << "climb " << i;

    // A light screen where software fits: the next climb comes, at the latest, after the longest wait,
    // and holds.
    climbs.clear();
    run(40, 0.006, 0.003);
    EXPECT_EQ(quality.Current(), QualityPreset::Software);
    EXPECT_EQ(climbs.size(), 1u);

    // Having held, a later failed climb is tried again after the first wait, not the longest.
    climbs.clear();
    run(12, 0.022, 0.0075);
    ASSERT_GE(climbs.size(), 1u);
    EXPECT_LT(climbs[0] - (now - 12), 6.0);
}

TEST(AdaptiveQuality, OnADisplayThatPacesTheSwapFramesAreJudgedByTheirOwnCost) {
    // A GPU at 60 Hz with vsync: every swap ends on a refresh, so a frame that fits reads as 16.7 ms to the
    // swap's end whatever it cost, and one that misses reads as two periods.
    const double period = 1.0 / 60.0;
    struct Preset {
        double cpu, gpu;
    };
    const std::array<Preset, 3> heavy = {{{0.004, 0.024}, {0.004, 0.012}, {0.003, 0.006}}};
    const std::array<Preset, 3> light = {{{0.003, 0.006}, {0.003, 0.004}, {0.002, 0.002}}};
    for (const bool judgedByOwnCost : {false, true}) {
        AdaptiveQuality quality(QualityPreset::Full);
        double now = 0;
        auto run = [&](double seconds, const std::array<Preset, 3>& costs) {
            for (const double end = now + seconds; now < end;) {
                const Preset p = costs[static_cast<size_t>(quality.Current())];
                const double toSwapEnd = std::ceil(std::max(p.cpu, p.gpu) / period - 1e-9) * period;
                now += toSwapEnd;
                const double cost = judgedByOwnCost ? bg::FrameCost(toSwapEnd, p.cpu, p.gpu, true) : toSwapEnd;
                quality.AddFrame(cost, now);
            }
        };
        run(5, heavy);
        EXPECT_EQ(quality.Current(), QualityPreset::Software) << "a GPU that misses the refresh steps down";
        run(10, light);
        if (judgedByOwnCost)
            EXPECT_EQ(quality.Current(), QualityPreset::Full) << "and climbs back once frames leave room";
        else
            EXPECT_EQ(quality.Current(), QualityPreset::Software) << "the time to the swap's end never leaves room";
    }
    EXPECT_EQ(bg::FrameCost(0.020, 0.003, 0.012, false), 0.020) << "without vsync the swap's end is the cost";
    EXPECT_EQ(bg::FrameCost(0.0167, 0.003, -1, true), 0.0167) << "and where the GPU's time is unknown";
}

TEST(AdaptiveQuality, NeverStepsDearerThanItWasAllowed) {
    struct Case {
        const char* what;
        QualityPreset start, dearest, expected;
    };
    const Case cases[] = {
        {"a fast game stays at the dearest allowed", QualityPreset::Software, QualityPreset::Software,
         QualityPreset::Software},
        {"and climbs back to it from below", QualityPreset::Low, QualityPreset::Software, QualityPreset::Software},
        {"a start dearer than allowed begins at the dearest allowed", QualityPreset::Full, QualityPreset::Software,
         QualityPreset::Software},
    };
    for (const Case& c : cases) {
        AdaptiveQuality quality(c.start, c.dearest);
        PresetClock clock{quality};
        clock.Run(20, {0.002, 0.002, 0.002});
        EXPECT_EQ(quality.Current(), c.expected) << c.what;
    }
}

}  // namespace
