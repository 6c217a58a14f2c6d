/*
 * Keeps a running average of the frame time, prints it over the game and handles the debug keys.
 * OnFrame feeds the average, OnLateFrame reads the keys, and OnOverlay prints the average through
 * Label, adding the clock shift when there is one. That shift lives in a file-wide clock rather
 * than in the component, so it survives the scene reloads the other keys ask for.
 */
#include "flow/debug_overlay.h"

#include "core/game.h"
#include "core/variable.h"
#include "platform/clock.h"
#include "platform/debug.h"
#include "platform/input.h"
#include "platform/overlay.h"
#include "platform/time.h"

#include <cmath>
#include <cstdio>

namespace {
// The wall clock as the game reads it, moved on by whole hours from the debug keys, so a fruit's ripening
// can be watched without waiting. Wraps whichever clock was installed when the key was first pressed.
class ShiftedClock final : public bg::Clock {
public:
    explicit ShiftedClock(bg::Clock& base) : Base(base) {}
    bg::DateTime Now() override { return Base.Now() + Shift; }
    bg::TimeSpan Shift;

private:
    bg::Clock& Base;
};

ShiftedClock* Shifted = nullptr;

void ShiftClock(int hours) {
    if (!Shifted) {
        // Built when the first key press reaches this line, so its base is the clock installed at
        // that moment, which must outlive it. Being static, it stays valid for Shifted and the
        // installed clock after the call returns.
        static ShiftedClock shifted(bg::clock());
        Shifted = &shifted;
        bg::SetClock(Shifted);
    }
    Shifted->Shift = Shifted->Shift + bg::TimeSpan::FromSeconds(int64_t{3600} * hours);
}
}  // namespace

int ScrDEBUG::ClockShiftHours() {
    return Shifted ? static_cast<int>(Shifted->Shift.WholeSeconds() / 3600) : 0;
}

void ScrDEBUG::Describe(bg::FieldList<ScrDEBUG>& f) {
    f.Add("DELTATIME", &ScrDEBUG::DELTATIME);
}

std::string ScrDEBUG::Label(float deltaTime) {
    const double ms = static_cast<double>(deltaTime) * 1000.0;
    char buffer[64];
    if (deltaTime > 0) {
        std::snprintf(buffer, sizeof buffer, "%.1f ms (%.0f FPS)", ms, 1.0 / static_cast<double>(deltaTime));
    } else {
        // Before the first measured frame the rate is unbounded.
        std::snprintf(buffer, sizeof buffer, "%.1f ms (\u221e FPS)", ms);
    }
    return buffer;
}

void ScrDEBUG::OnFrame() {
    if (!bg::DebugEnabled()) return;
    // Each frame closes a tenth of the gap: from 0, a steady 0.020 s gives 0.002, then 0.0038.
    DELTATIME += (bg::GameTime().unscaledDeltaTime - DELTATIME) * 0.1f;
}

void ScrDEBUG::OnLateFrame() {
    if (!bg::DebugEnabled()) return;
    const bg::Input& input = bg::GameInput();
    bg::Scene* scene = GetObject().GetScene();
    if (input.KeyPressed("R") && scene) scene->RequestReload();
    if (input.KeyPressed("I")) {
        Game::Initialise();
        if (scene) scene->RequestReload();
    }
    if (input.KeyPressed("L")) {
        Variable::DungeonLevel += 1;
        if (scene) scene->RequestReload();
    }
    if (input.KeyPressed("C")) Variable::Credit += 1000;
    if (input.KeyPressed("H")) ShiftClock(1);
}

void ScrDEBUG::OnOverlay() {
    if (!bg::DebugEnabled()) return;
    const bg::Vec2 screen = bg::GameInput().screenSize;
    // Two percent of the screen height in whole pixels, used as line height and text size: 1080
    // gives 21.
    const int h = static_cast<int>(screen.y) * 2 / 100;
    std::string text = Label(DELTATIME);
    if (const int hours = ClockShiftHours()) text += "  clock +" + std::to_string(hours) + " h";
    bg::Overlay::Label({0, 0}, {screen.x, static_cast<float>(h)}, text, static_cast<float>(h), {0, 0, 0.5f, 1},
                       bg::TextAlign::UpperLeft);
}
