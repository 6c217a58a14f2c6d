/*
 * Maps quality presets to names and renderer settings, and decides from measured frame costs when
 * to move to a neighbouring preset. FrameCost reduces one frame's timings to a single number of
 * the kind AdaptiveQuality::AddFrame takes; when that returns true, Current() gives the preset to
 * pass to PresetQuality. The enum's values run from dearest to cheapest and serve as array indices
 * and in comparisons, so reordering them changes all of this code.
 */
#include "platform/render_quality.h"

#include <algorithm>
#include <array>

namespace bg {

namespace {
// Indexed by the enum's value, so the order must match QualityPreset.
constexpr std::array<const char*, kQualityPresetCount> kNames = {"full", "software", "low"};
}

const char* QualityPresetName(QualityPreset preset) {
    return kNames[static_cast<size_t>(preset)];
}

std::optional<QualityPreset> ParseQualityPreset(std::string_view name) {
    for (size_t i = 0; i < kNames.size(); ++i)
        if (name == kNames[i]) return static_cast<QualityPreset>(i);
    return std::nullopt;
}

RenderQuality PresetQuality(QualityPreset preset) {
    RenderQuality q;
    switch (preset) {
        case QualityPreset::Full:
            q.samples = 4;
            break;
        case QualityPreset::Software:
            q.samples = 0;
            q.shadowMapSize = 1024;
            q.vertexLighting = true;
            q.staticShadows = true;
            break;
        case QualityPreset::Low:
            q.samples = 0;
            q.shadowMapSize = 512;
            q.vertexLighting = true;
            q.staticShadows = true;
            q.resolutionScale = 0.5f;
            q.flatMovingShadows = true;
            q.meshDetail = 0.5f;
            break;
    }
    return q;
}

double FrameCost(double toSwapEnd, double toSwap, double gpu, bool swapWaitsForDisplay) {
    // Without a GPU time (-1) the end of the swap is the best figure left, even when the swap
    // waits.
    if (!swapWaitsForDisplay || gpu < 0) return toSwapEnd;
    return std::max(toSwap, gpu);
}

// A larger value is a cheaper preset, so std::max limits the start: Full with a dearest of
// Software begins at Software.
AdaptiveQuality::AdaptiveQuality(QualityPreset start, const Settings& settings, QualityPreset dearest)
    : settings_(settings), current_(std::max(start, dearest)), dearest_(dearest), climbWait_(settings.upWindow) {}

// Takes the upper middle value: of four frames, the third smallest. At least one frame must lie in
// the range; AddFrame ensures that by storing the current frame first.
double AdaptiveQuality::MedianSince(double since) {
    scratch_.clear();
    for (const Frame& f : frames_)
        if (f.end >= since) scratch_.push_back(f.work);
    const auto mid = scratch_.begin() + static_cast<std::ptrdiff_t>(scratch_.size() / 2);
    std::nth_element(scratch_.begin(), mid, scratch_.end());
    return *mid;
}

bool AdaptiveQuality::AddFrame(double workSeconds, double now) {
    if (judgedSince_ < 0) judgedSince_ = now;
    frames_.push_back({now, static_cast<float>(workSeconds)});
    while (frames_.front().end < now - settings_.upWindow)
        frames_.pop_front();
    const double judged = now - judgedSince_;
    if (judged < settings_.downWindow) return false;
    const bool mayStep = now - lastStep_ >= settings_.minStepInterval;
    // A pending measurement goes on even when a step is not yet allowed: with the defaults it
    // completes 0.5 s after a step, while the next step needs 1 s.
    if (measuring_ < 0 && !mayStep) return false;
    const int index = static_cast<int>(current_);
    const double recent = MedianSince(now - settings_.downWindow);
    if (measuring_ >= 0) {
        // The dearer preset's frames over the cheaper one's. A scene that changed across the step can make
        // either end wrong: the next step between the two measures again.
        const bool cameDown = measuring_ < index;
        const double dearer = cameDown ? medianBefore_ : recent, cheaper = cameDown ? recent : medianBefore_;
        // A median of 30 ms before a step down and 10 ms after it gives 3. The lower bound of 1
        // also keeps a measured ratio apart from 0, which means unmeasured.
        costRatio_[static_cast<size_t>(measuring_)] = std::clamp(dearer / std::max(cheaper, 1e-6), 1.0, 8.0);
        measuring_ = -1;
    }
    if (climbedAt_ >= 0 && now - climbedAt_ >= settings_.climbHold) {
        climbedAt_ = -1;
        climbWait_ = settings_.upWindow;
    }
    if (!mayStep) return false;
    int next = index;
    double before = recent;
    if (index + 1 < kQualityPresetCount && recent > settings_.frameBudget * settings_.stepDownAbove) {
        next = index + 1;
        if (climbedAt_ >= 0) {
            climbedAt_ = -1;
            // With the defaults, failed climbs raise the wait from 2 s to 4, 8, 16 and at last 32.
            climbWait_ = std::min(climbWait_ * 2, std::max(settings_.maxClimbWait, settings_.upWindow));
        }
    } else if (index > static_cast<int>(dearest_) && judged >= climbWait_) {
        const double median = MedianSince(now - settings_.upWindow);
        const double ratio = costRatio_[static_cast<size_t>(index - 1)];
        // At the default budget of 16.7 ms the median must be under 9.2 ms; a known ratio of 3
        // tightens that to about 5.6 ms.
        if (median < settings_.frameBudget * settings_.stepUpBelow &&
            (ratio == 0 || median * ratio < settings_.frameBudget)) {
            next = index - 1;
            before = median;
            climbedAt_ = now;
        }
    }
    if (next == index) return false;
    current_ = static_cast<QualityPreset>(next);
    measuring_ = std::min(index, next);
    medianBefore_ = before;
    lastStep_ = now;
    judgedSince_ = now;
    frames_.clear();
    return true;
}

}  // namespace bg
