/*
 * Chooses the haptics backend and holds a non-owning pointer to the current one, so a device has
 * to outlive its time as current or be replaced first.
 */
#include "platform/haptics.h"

#include <algorithm>

namespace bg {

void NullHaptics::Rumble(float strength, float seconds) {
    ++rumbles;
    lastStrength = std::clamp(strength, 0.0f, 1.0f);
    lastSeconds = std::max(seconds, 0.0f);
}

namespace {

NullHaptics gNullHaptics;
Haptics* gCurrentHaptics = &gNullHaptics;

}  // namespace

std::unique_ptr<Haptics> CreateHaptics(bool headless) {
    if (headless) return std::make_unique<NullHaptics>();
    return CreateDeviceHaptics();
}

Haptics& CurrentHaptics() {
    return *gCurrentHaptics;
}
void SetCurrentHaptics(Haptics* haptics) {
    // Null selects the static twin, so CurrentHaptics always has an object to return.
    gCurrentHaptics = haptics ? haptics : &gNullHaptics;
}

}  // namespace bg
