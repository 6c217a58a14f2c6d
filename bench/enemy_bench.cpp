#include "actors/enemy.h"
#include "bench/largest_stage.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// The shipped dungeon forced to the largest grid (7 x 7) on a door stage, with 20 grown enemies of the
// four kinds spread over its ground cells.
struct Stage : LargestStage {
    std::vector<ScrEnemy*> enemies;

    explicit Stage(int count = 20, float speed = -1) {
        Build();
        auto* gen = Generator();
        std::vector<bg::Object*> placed;
        scene.FindAllWithTag(bg::TagTable::Find("Enemy"), placed);
        for (bg::Object* o : placed)
            scene.Destroy(o);
        const char* kinds[] = {"EnemySlime", "EnemyBeetle", "EnemyGhost", "EnemyImp"};
        const size_t step = std::max<size_t>(1, gen->GroundGrid.size() / 20);
        for (size_t i = 0; i < static_cast<size_t>(count); ++i) {
            const bg::Vec2 cell = gen->GroundGrid[(i * step) % gen->GroundGrid.size()];
            bg::Object* o = scene.Instantiate(*ShippedContent().content.Template(kinds[i % 4]),
                                              bg::Vec3(cell.x * 0.8f, 0, cell.y * 0.8f), bg::Vec3(0));
            auto* e = o->Get<ScrEnemy>();
            e->Scale = 1;
            if (speed >= 0) e->MoveSpeed = speed;
            enemies.push_back(e);
        }
        scene.RunFrame(1.0 / 60.0);
    }
    // Back on their feet and looking about: wandering calls the four sight rays every frame.
    void KeepBusy() {
        Variable::GameStateIndex = Variable::GameState::Play;
        for (ScrEnemy* e : enemies) {
            if (e->StateIndex == ScrEnemy::State::Chase || e->StateIndex == ScrEnemy::State::Wander) continue;
            e->StateIndex = ScrEnemy::State::Idle;
            e->Timer = 0;
        }
    }
};

// state.range(0) enemies; state.range(1) 0 holds them still (sight rays only), 1 lets them walk.
void BM_EnemiesFrame(benchmark::State& state) {
    Stage stage(static_cast<int>(state.range(0)), state.range(1) ? -1.0f : 0.0f);
    int wandering = 0, frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (ScrEnemy* e : stage.enemies)
            wandering += e->StateIndex == ScrEnemy::State::Wander || e->StateIndex == ScrEnemy::State::Chase;
        ++frames;
        stage.KeepBusy();
        state.ResumeTiming();
        Variable::DeltaTime = 1;
        stage.scene.RunFrame(1.0 / 60.0);
    }
    state.counters["moving"] = frames ? static_cast<double>(wandering) / frames : 0;
}
// BLASTGRID_BENCH_FRAMES=N plays exactly N frames a case: under valgrind, an instruction count of the
// frame that does not depend on how fast the machine happened to be.
void FixedFrames(benchmark::internal::Benchmark* b) {
    if (const char* frames = std::getenv("BLASTGRID_BENCH_FRAMES"))
        b->Iterations(std::max(1, std::atoi(frames)));
}
// The busy frame at 20 enemies, and how it grows with their number (5, 20, 80 walking).
BENCHMARK(BM_EnemiesFrame)
    ->Args({20, 1})
    ->Args({20, 0})
    ->Args({0, 1})
    ->Args({5, 1})
    ->Args({80, 1})
    ->Unit(benchmark::kMicrosecond)
    ->Apply(FixedFrames);

}  // namespace

BENCHMARK_MAIN();
