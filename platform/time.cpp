/*
 * Splits each measured frame time into a capped game clock and an uncapped real clock, kept in one
 * process-wide object.
 */
#include "platform/time.h"

#include <algorithm>

namespace bg {

void Time::BeginFrame(double rawSeconds) {
    if (rawSeconds < 0) rawSeconds = 0;
    unscaledDeltaTime = static_cast<float>(rawSeconds);
    deltaTime = std::min(unscaledDeltaTime, kMaxFrameTime);
    elapsed += deltaTime;
    unscaledElapsed += rawSeconds;
    ++frameCount;
}

Time& GameTime() {
    static Time time;
    return time;
}

}  // namespace bg
