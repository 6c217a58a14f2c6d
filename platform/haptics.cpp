#include "platform/haptics.h"

#include "platform/gamepad.h"

#include "platform/log.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>

namespace bg {

void NullHaptics::Rumble(float strength, float seconds) {
    ++rumbles;
    lastStrength = std::clamp(strength, 0.0f, 1.0f);
    lastSeconds = std::max(seconds, 0.0f);
}

namespace {

// The game controller that drives the game, whichever is plugged in at the moment of the request; without
// one every request is dropped.
class SdlHaptics : public Haptics {
public:
    void Rumble(float strength, float seconds) override { RumbleGamepad(strength, seconds); }
};

NullHaptics gNullHaptics;
Haptics* gCurrent = &gNullHaptics;

}  // namespace

std::unique_ptr<Haptics> CreateHaptics(bool headless) {
    if (headless) return std::make_unique<NullHaptics>();
    return std::make_unique<SdlHaptics>();
}

Haptics& CurrentHaptics() {
    return *gCurrent;
}
void SetCurrentHaptics(Haptics* haptics) {
    gCurrent = haptics ? haptics : &gNullHaptics;
}

}  // namespace bg
