#pragma once

// Named quality presets for the GL renderer, and the controller that moves between them at run time to
// hold the frame rate.
//
//     full      4x multisampling, the GPU's shadow map (2048, or 1024 on a software rasteriser), lighting
//               per pixel with a four-tap soft shadow
//     software  no multisampling, lighting per vertex, one hardware-filtered shadow tap, 1024 shadow map
//     low       the software preset drawn at half the frame's resolution and scaled up once; 512 shadow map

#include "platform/render.h"

#include <array>
#include <deque>
#include <optional>
#include <string_view>
#include <vector>

namespace bg {

// Ordered from the most expensive to the cheapest; stepping down means the next one.
enum class QualityPreset { Full, Software, Low };
inline constexpr int kQualityPresetCount = 3;

const char* QualityPresetName(QualityPreset preset);
std::optional<QualityPreset> ParseQualityPreset(std::string_view name);
RenderQuality PresetQuality(QualityPreset preset);

// What a frame cost, as AdaptiveQuality judges it. `toSwapEnd` runs from the frame's start to the end of the
// swap, `toSwap` to its start; `gpu` is the GPU's own time for a recent frame (-1 unknown). A swap that waits
// for the display holds every frame to a whole refresh period, so the time to its end cannot tell a cheap
// frame from one that only just fits: there the larger of the CPU's time and the GPU's is the cost. Elsewhere
// (no vsync, the offscreen driver, a software rasteriser that draws in the swap) the time to the swap's end is.
double FrameCost(double toSwapEnd, double toSwap, double gpu, bool swapWaitsForDisplay);

// Steps the preset down while frames take longer than the budget and back up once they have plenty of
// room, judged on the median work time of a window of frames so single hitches do not count. The gap
// between the two thresholds is the hysteresis: a preset that just got cheaper is not made dearer again
// by the time it saved. Never more than one step a second, and a step restarts the window so the new
// preset is judged on its own frames.
//
// Each step also measures how much dearer the one preset is than its neighbour (the median before the
// step against the new preset's first window). A preset several times dearer than the room the frames
// leave (full on a software rasteriser, or on a weak GPU) would otherwise be tried again every few
// seconds and drop a second of frames each time; it is tried again only once the frames, scaled by that
// measure, would fit the budget.
//
// That measure can be fooled (the first frames after a step are dearer, or the scene eased just as it
// was taken), and a climb that fails costs a second of slow frames. So a climb undone within
// `climbHold` seconds doubles the wait before the next climb, up to `maxClimbWait`; one that holds
// resets it.
class AdaptiveQuality {
public:
    struct Settings {
        double frameBudget = 1.0 / 60.0;  // seconds of work a frame may take
        double stepDownAbove = 1.1;       // median over budget × this: one step cheaper
        double stepUpBelow = 0.55;        // median under budget × this: one step dearer
        double downWindow = 0.5;          // seconds of frames judged before stepping down
        double upWindow = 2.0;            // seconds of frames judged before stepping up
        double minStepInterval = 1.0;     // seconds between two steps, at least
        double climbHold = 5.0;           // seconds a climb must hold to count as a success
        double maxClimbWait = 32.0;       // seconds, the longest wait before a climb after failed ones
    };

    // Never steps dearer than `dearest`.
    AdaptiveQuality(QualityPreset start, const Settings& settings, QualityPreset dearest = QualityPreset::Full);
    explicit AdaptiveQuality(QualityPreset start, QualityPreset dearest = QualityPreset::Full)
        : AdaptiveQuality(start, Settings{}, dearest) {}

    // One frame that took workSeconds, ending at `now` (seconds on any steady clock). True when the preset
    // changed with it.
    bool AddFrame(double workSeconds, double now);
    QualityPreset Current() const { return current_; }

private:
    struct Frame {
        double end;
        float work;
    };
    // The median work time of the frames that ended at or after `since`.
    double MedianSince(double since);

    Settings settings_;
    QualityPreset current_;
    QualityPreset dearest_;
    double judgedSince_ = -1;  // when the current preset's frames began to count
    // costRatio_[i]: preset i's frames over preset i + 1's, as last measured across a step between them;
    // 0 until one is.
    std::array<double, kQualityPresetCount - 1> costRatio_{};
    int measuring_ = -1;        // the pair whose ratio the current preset's first window completes, or -1
    double medianBefore_ = 0;   // the median that led to that step
    double lastStep_ = -1e9;
    double climbedAt_ = -1;     // when the last climb happened, until it held or failed
    double climbWait_ = 0;      // seconds a preset must be judged before a climb; upWindow at first
    std::deque<Frame> frames_;
    std::vector<float> scratch_;
};

}  // namespace bg
