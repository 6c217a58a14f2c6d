/*
 * Chooses between the SDL frontend and one that draws nothing, and keeps the frame statistics for
 * both. In a headless frame PumpEvents stamps the start time and Present records the time since
 * then with 0 draw calls. PrintStats summarises what RecordFrame gathered while keepStats was set.
 */
#include "platform/frontend.h"

#include "platform/input.h"
#include "platform/log.h"
#include "platform/overlay.h"

#include <algorithm>
#include <chrono>

namespace bg {

std::unique_ptr<Frontend> CreateSdlFrontend(const FrontendOptions& options, std::string* error);

namespace {

double Now() {
    using Clock = std::chrono::steady_clock;
    // A steady clock does not jump when the system time is set, so differences are not negative.
    return std::chrono::duration<double>(Clock::now().time_since_epoch()).count();
}

// No window, no GL: the scene runs and nothing is drawn.
class HeadlessFrontend final : public Frontend {
public:
    explicit HeadlessFrontend(const FrontendOptions& options) {
        GameInput().screenSize = Vec2(static_cast<float>(options.width), static_cast<float>(options.height));
        renderer_ = CreateNullRenderer();
    }
    bool PumpEvents(Input&) override {
        frameStart_ = Now();
        return true;
    }
    double FrameSeconds(std::optional<double> fixedSeconds) override {
        // Not measured time: without a fixed step each frame counts as 1/60 s, however fast the
        // run goes.
        return fixedSeconds.value_or(1.0 / 60.0);
    }
    void Attach(Scene& scene) override { scene.render = nullptr; }
    void Present() override {
        Overlay::Clear();
        RecordFrame(static_cast<float>(Now() - frameStart_), 0);
    }
    bool Screenshot(const std::string& path) override {
        BG_LOG_WARN("screenshot", "%s: headless runs draw nothing; no screenshot written", path.c_str());
        return false;
    }
    bool Paused() const override { return false; }
    Renderer& GetRenderer() override { return *renderer_; }

private:
    std::unique_ptr<Renderer> renderer_;
    double frameStart_ = 0;
};

// Nearest-rank percentile for q from 0 to 1. It takes a copy because nth_element reorders the
// values. For ten values, q 0.95 gives 0.95 * 9 + 0.5 = 9.05, so index 9, the largest; q 0.5 gives
// index 5.
template <class T>
T Percentile(std::vector<T> v, double q) {
    if (v.empty()) return T{};
    const size_t k = std::min(v.size() - 1, static_cast<size_t>(q * static_cast<double>(v.size() - 1) + 0.5));
    std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
    return v[k];
}

}  // namespace

std::unique_ptr<Frontend> Frontend::Create(const FrontendOptions& options, std::string* error) {
    if (options.headless) return std::make_unique<HeadlessFrontend>(options);
    return CreateSdlFrontend(options, error);
}

void Frontend::RecordFrame(float seconds, int drawCalls) {
    if (!keepStats) return;
    frameTimes_.push_back(seconds);
    drawCalls_.push_back(drawCalls);
}

void Frontend::PrintStats(std::FILE* out) const {
    // The first frame carries the one-off work of uploading meshes and baking sprites; it is left out.
    std::vector<float> times(frameTimes_.begin() + (frameTimes_.size() > 1 ? 1 : 0), frameTimes_.end());
    // A run of a single frame keeps it, so there is still something to report. The frame count
    // printed below includes the first frame either way.
    std::vector<int> calls(drawCalls_.begin() + (drawCalls_.size() > 1 ? 1 : 0), drawCalls_.end());
    const float maxTime = times.empty() ? 0.0f : *std::max_element(times.begin(), times.end());
    const int maxCalls = calls.empty() ? 0 : *std::max_element(calls.begin(), calls.end());
    std::fprintf(
        out,
        "frames %zu, frame time median %.2f ms, p95 %.2f ms, max %.2f ms; draw calls per frame median %d, "
        "max %d\n",
        frameTimes_.size(), Percentile(times, 0.5) * 1000.0, Percentile(times, 0.95) * 1000.0,
        static_cast<double>(maxTime) * 1000.0, Percentile(calls, 0.5), maxCalls);
}

}  // namespace bg
