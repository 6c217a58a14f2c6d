// A phone's vibration motor through navigator.vibrate, which knows only how long, not how hard: the
// pulse is made shorter for a weaker request, so a blast still feels lighter than a hit. A browser
// without the motor (or one that refuses before the first touch) ignores it. A game controller the
// page sees is asked as well, where the browser lets it rumble.

#include "platform/gamepad.h"
#include "platform/haptics.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>

EM_JS(void, blastgrid_vibrate, (int ms), {
    if (typeof navigator !== 'undefined' && navigator.vibrate) navigator.vibrate(ms);
});

namespace bg {

namespace {

class PhoneHaptics : public Haptics {
public:
    void Rumble(float strength, float seconds) override {
        const float level = std::clamp(strength, 0.0f, 1.0f);
        const int ms = static_cast<int>(std::lround(level * std::clamp(seconds, 0.0f, 5.0f) * 1000.0f));
        if (ms > 0) blastgrid_vibrate(ms);
        RumbleGamepad(strength, seconds);
    }
};

}  // namespace

std::unique_ptr<Haptics> CreateDeviceHaptics() {
    return std::make_unique<PhoneHaptics>();
}

}  // namespace bg
