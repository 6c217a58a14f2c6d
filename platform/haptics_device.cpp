#include "platform/gamepad.h"
#include "platform/haptics.h"

namespace bg {

namespace {

// The game controller that drives the game, whichever is plugged in at the moment of the request; without
// one every request is dropped.
class SdlHaptics : public Haptics {
public:
    void Rumble(float strength, float seconds) override { RumbleGamepad(strength, seconds); }
};

}  // namespace

std::unique_ptr<Haptics> CreateDeviceHaptics() {
    return std::make_unique<SdlHaptics>();
}

}  // namespace bg
