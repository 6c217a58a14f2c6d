/*
 * Times sound synthesis at two scales: the whole content folder, and four single recipes. The
 * whole-folder run counts reading the recipes in its time, while each single run reads its recipe
 * once before the timed loop, so that only rendering is measured there.
 */
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "platform/audio.h"
#include "platform/synth.h"

namespace {

const std::filesystem::path kSounds = std::filesystem::path(BLASTGRID_CONTENT_DIR) / "sounds";

// What the cold start pays for sound: read every recipe and synthesise every clip, on one thread.
void BM_LoadAndSynthesiseAllContent(benchmark::State& state) {
    for (auto _ : state) {
        // Built inside the loop so each iteration starts from an empty library and pays the full
        // cost again.
        bg::ClipLibrary library;
        std::string error;
        if (!library.LoadFolder(kSounds, &error)) state.SkipWithError(error.c_str());
        library.SynthesiseAll();
        benchmark::DoNotOptimize(library.Find("World"));
    }
}
BENCHMARK(BM_LoadAndSynthesiseAllContent)->Unit(benchmark::kMillisecond);

void BM_RenderRecipe(benchmark::State& state, const char* name) {
    bg::SoundRecipe recipe;
    std::string error;
    if (!bg::LoadSoundRecipe(kSounds / (std::string(name) + ".json"), &recipe, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    size_t samples = 0;
    for (auto _ : state) {
        bg::AudioClip clip = bg::RenderSound(recipe, name);
        // Remembered from the last iteration for the counter, so a time can be set against the
        // amount of audio rendered.
        samples = clip.Samples.size();
        benchmark::DoNotOptimize(clip.Samples.data());
    }
    state.counters["samples"] = double(samples);
}
BENCHMARK_CAPTURE(BM_RenderRecipe, World, "World")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RenderRecipe, Dungeon, "Dungeon")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RenderRecipe, RaceTrack, "RaceTrack")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RenderRecipe, SndExplosion, "SndExplosion")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
