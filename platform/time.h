#pragma once

#include <cstdint>

namespace bg {

// Frame timing as the game sees it. The frame loop feeds the measured (or --fixed-dt) frame time in;
// components read it back. Frame time is capped at kMaxFrameTime like a mobile engine, so a stall
// (loading, a debugger break) never turns into one huge simulation step.
struct Time {
    static constexpr float kMaxFrameTime = 1.0f / 3.0f;
    static constexpr float kFixedStep = 0.02f;
    // A capped frame asks for at most ceil(kMaxFrameTime / kFixedStep) physics steps.
    static constexpr int kMaxStepsPerFrame = 17;

    float deltaTime = 0;          // capped frame time in seconds (0 while paused)
    float unscaledDeltaTime = 0;  // measured frame time, uncapped
    double elapsed = 0;           // sum of capped frame times since the process started
    double unscaledElapsed = 0;
    int64_t frameCount = 0;
    int targetFrameRate = 60;
    float fixedAccumulator = 0;

    // Starts a new frame with the raw frame time in seconds.
    void BeginFrame(double rawSeconds);
};

Time& GameTime();

}  // namespace bg
