#pragma once

// Vibration: a short rumble on the device, where it has one. The null twin (the default, and the only
// backend in headless runs) does nothing and records the last request so tests can see it.

#include <memory>

namespace bg {

class Haptics {
public:
    virtual ~Haptics() = default;
    // strength 0..1, duration in seconds; requests outside those ranges are clamped.
    virtual void Rumble(float strength, float seconds) = 0;
};

class NullHaptics : public Haptics {
public:
    void Rumble(float strength, float seconds) override;
    int rumbles = 0;
    float lastStrength = 0;
    float lastSeconds = 0;
};

// The device's own haptics (CreateDeviceHaptics), otherwise the null twin.
std::unique_ptr<Haptics> CreateHaptics(bool headless);

// The desktop's is the rumble of the game controller that drives the game (platform/gamepad.h); the
// browser's buzzes the phone itself (platform/web/haptics_device.cpp).
std::unique_ptr<Haptics> CreateDeviceHaptics();

// The device the game's components talk to; never null (a NullHaptics until one is set).
Haptics& CurrentHaptics();
void SetCurrentHaptics(Haptics* haptics);

}  // namespace bg
