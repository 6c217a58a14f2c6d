/*
 * Times two things on the largest stage: building it from nothing, and running one frame of it
 * under load. Preparation and teardown inside the loops happen while the clock is paused, so the
 * figures cover Build and RunFrame alone.
 */
#include "actors/bomb.h"
#include "actors/explosion.h"
#include "bench/largest_stage.h"
#include "platform/time.h"

#include <benchmark/benchmark.h>

namespace {

using Stage = LargestStage;

void BM_GenerateLargestStage(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto stage = std::make_unique<Stage>();
        state.ResumeTiming();
        stage->Build();
        state.PauseTiming();
        state.counters["objects"] = static_cast<double>(stage->scene.Objects().size());
        // Destroyed while the clock is paused; left to the end of the iteration, the teardown
        // would be timed too.
        stage.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_GenerateLargestStage)->Unit(benchmark::kMillisecond);

// One frame of the largest stage with 6 bombs burning and 2 explosions alive.
void BM_BusyFrame(benchmark::State& state) {
    Stage stage;
    stage.Build();
    auto* gen = stage.dungeon->Get<ScrDungeon>();
    const bg::Object* bombTemplate = ShippedContent().content.Template("Bomb");
    const bg::Object* blastTemplate = ShippedContent().content.Template("Explosion");
    auto cellPosition = [](const bg::Vec2& c) { return bg::Vec3(c.x * 0.8f, 0, c.y * 0.8f); };
    // Takes ground cells 0, 7, 14 up to 35 without wrapping, so the grid needs at least 36 of
    // them.
    for (int i = 0; i < 6; ++i) {
        bg::Object* b = stage.scene.Instantiate(
            *bombTemplate, cellPosition(gen->GroundGrid[static_cast<size_t>(i * 7)]), bg::Vec3(0));
        b->Get<ScrBomb>()->DetonationTimer = 1e9f;
    }
    std::vector<ScrExplosion*> alive;
    size_t next = 0;
    for (auto _ : state) {
        state.PauseTiming();
        alive.clear();
        stage.scene.FindComponents(alive);
        // Tops the explosions up to two: if one has ended since the last frame, one is added, five
        // ground cells further on.
        for (size_t n = alive.size(); n < 2; ++n) {
            const bg::Vec2 cell = gen->GroundGrid[(next += 5) % gen->GroundGrid.size()];
            stage.scene.Instantiate(*blastTemplate, cellPosition(cell), bg::Vec3(0));
        }
        state.ResumeTiming();
        stage.scene.RunFrame(1.0 / 60.0);
    }
}
BENCHMARK(BM_BusyFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
