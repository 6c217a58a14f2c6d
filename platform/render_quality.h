#pragma once

// Named quality presets for the GL renderer, and the controller that moves between them at run time to
// hold the frame rate.
//
//     full      4x multisampling, the GPU's shadow map (2048, or 1024 on a software rasteriser), lighting
//               per pixel with a four-tap soft shadow
//     software  no multisampling, lighting per vertex, one hardware-filtered shadow tap, 1024 shadow map
//     low       the software preset drawn at half the frame's resolution and scaled up once; 512 shadow map

#include "platform/render.h"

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

// Steps the preset down while frames take longer than the budget and back up once they have plenty of
// room, judged on the median work time of a window of frames so single hitches do not count. The gap
// between the two thresholds is the hysteresis: a preset that just got cheaper is not made dearer again
// by the time it saved. Never more than one step a second, and a step restarts the window so the new
// preset is judged on its own frames.
class AdaptiveQuality {
public:
    struct Settings {
        double frameBudget = 1.0 / 60.0;  // seconds of work a frame may take
        double stepDownAbove = 1.1;       // median over budget × this: one step cheaper
        double stepUpBelow = 0.55;        // median under budget × this: one step dearer
        double downWindow = 0.5;          // seconds of frames judged before stepping down
        double upWindow = 2.0;            // seconds of frames judged before stepping up
        double minStepInterval = 1.0;     // seconds between two steps, at least
    };

    AdaptiveQuality(QualityPreset start, const Settings& settings);
    explicit AdaptiveQuality(QualityPreset start) : AdaptiveQuality(start, Settings{}) {}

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
    double judgedSince_ = -1;  // when the current preset's frames began to count
    double lastStep_ = -1e9;
    std::deque<Frame> frames_;
    std::vector<float> scratch_;
};

}  // namespace bg
