#include "platform/haptics.h"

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

// The first connected game controller that can rumble; without one every request is dropped.
class SdlHaptics : public Haptics {
public:
    SdlHaptics() {
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
            BG_LOG_INFO("haptics", "no controller support: %s", SDL_GetError());
            return;
        }
        initialised_ = true;
        for (int i = 0; i < SDL_NumJoysticks() && !controller_; ++i) {
            if (SDL_IsGameController(i)) controller_ = SDL_GameControllerOpen(i);
        }
    }
    ~SdlHaptics() override {
        if (controller_) SDL_GameControllerClose(controller_);
        if (initialised_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    }
    void Rumble(float strength, float seconds) override {
        if (!controller_) return;
        const auto level = static_cast<uint16_t>(std::clamp(strength, 0.0f, 1.0f) * 0xffff);
        const auto ms = static_cast<uint32_t>(std::clamp(seconds, 0.0f, 5.0f) * 1000);
        SDL_GameControllerRumble(controller_, level, level, ms);
    }

private:
    SDL_GameController* controller_ = nullptr;
    bool initialised_ = false;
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
