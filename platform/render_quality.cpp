#include "platform/render_quality.h"

#include <algorithm>
#include <array>

namespace bg {

namespace {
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

AdaptiveQuality::AdaptiveQuality(QualityPreset start, const Settings& settings)
    : settings_(settings), current_(start) {}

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
    if (now - lastStep_ < settings_.minStepInterval || judged < settings_.downWindow) return false;
    const int index = static_cast<int>(current_);
    int next = index;
    if (index + 1 < kQualityPresetCount &&
        MedianSince(now - settings_.downWindow) > settings_.frameBudget * settings_.stepDownAbove)
        next = index + 1;
    else if (index > 0 && judged >= settings_.upWindow &&
             MedianSince(now - settings_.upWindow) < settings_.frameBudget * settings_.stepUpBelow)
        next = index - 1;
    if (next == index) return false;
    current_ = static_cast<QualityPreset>(next);
    lastStep_ = now;
    judgedSince_ = now;
    frames_.clear();
    return true;
}

}  // namespace bg
