// Rendered frames of the largest stage from the shipped content, seen through the game's camera, with and
// without the themed surroundings past its walls: the two run side by side, so their cost reads off one run.
// The first pair draws with a window's default quality; the second with the software preset, the one the
// game picks on a software rasteriser, so it shows what a player there pays for them.
// The CPU column is the whole process's, the software rasteriser's threads included: on a busy machine it
// moves less than the real time does.

#include "bench/largest_stage.h"
#include "platform/frontend.h"
#include "platform/input.h"
#include "platform/render.h"
#include "platform/render_quality.h"
#include "platform/time.h"

#include <benchmark/benchmark.h>

namespace {

void BM_RenderLargestStage(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    bg::FrontendOptions options;
    options.width = static_cast<int>(state.range(1));
    options.height = static_cast<int>(state.range(2));
    if (state.range(3) != 0) options.preset = bg::QualityPreset::Software;
    state.SetLabel(state.range(3) != 0 ? "software" : "default");
    std::string error;
    std::unique_ptr<bg::Frontend> frontend = bg::Frontend::Create(options, &error);
    if (!frontend) {
        state.SkipWithError(error.c_str());
        return;
    }
    LargestStage stage;
    for (const bg::Object* root : ShippedContent().content.SceneRoots())
        if (root->name == "Sun" || root->name == "ViewManager") stage.scene.Instantiate(*root);
    if (bg::Object* surroundings = stage.dungeon->FindChild("Surroundings"))
        surroundings->SetActive(state.range(0) != 0);
    stage.Build();
    if (bg::Object* rig = stage.scene.FindRoot("ViewManager"))
        rig->GetTransform().SetPosition(stage.scene.FindRoot("Player")->GetTransform().Position());
    frontend->Attach(stage.scene);
    bg::GameTime().targetFrameRate = 0;  // no pacing: measure the work
    const auto frame = [&] {
        bg::GameInput().BeginFrame();
        frontend->PumpEvents(bg::GameInput());
        stage.scene.RunFrame(1.0 / 60.0);
        frontend->Present();
        frontend->GetRenderer().Finish();
    };
    // Past the frames after which still casters count as standing and their shadows are baked once: the
    // timed frames are the ones a player sees for nearly all of a stage, not the first second's.
    for (int i = 0; i < 40; ++i) frame();
    int bakes = 0;
    for (auto _ : state) {
        frame();
        bakes += frontend->GetRenderer().Stats().shadowBakes;
    }
    const bg::RenderStats& stats = frontend->GetRenderer().Stats();
    state.counters["draws"] = stats.drawCalls;
    state.counters["instances"] = stats.meshInstances;
    state.counters["triangles"] = stats.triangles;
    state.counters["unshadowed"] = stats.unshadowed;
    state.counters["shadow_bakes"] = bakes;
    state.counters["flushes"] = stats.flushes;
}
BENCHMARK(BM_RenderLargestStage)
    ->ArgNames({"surroundings", "w", "h", "software"})
    ->Args({0, 720, 1280, 0})
    ->Args({1, 720, 1280, 0})
    ->Args({0, 720, 1280, 1})
    ->Args({1, 720, 1280, 1})
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
