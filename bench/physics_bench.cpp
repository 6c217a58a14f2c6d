/*
 * Times the physics world by itself: a full step with walking movers, and single raycasts. Both
 * cases build the same Arena, whose pillars stand on even cells and whose movers start on odd
 * ones.
 */
#include "platform/physics.h"
#include "platform/time.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

using bg::Vec3;

constexpr float kCell = 0.8f;

// A dungeon-sized floor: 15 x 15 pillars with a free cell between neighbours, and 20 movers walking
// the corridors (and into the pillars) in every direction.
struct Arena {
    // Declared before the world, which is constructed from it and must be destroyed first.
    bg::Scene scene;
    // Layer 1 is the movers, layer 2 the blocks: movers are paired with blocks and with each
    // other, blocks not among themselves.
    bg::PhysicsWorld world{scene, {{1, 2}, {1, 1}}};
    std::vector<bg::CharacterMover*> movers;

    Arena() {
        bg::LayerTable::Reset();
        bg::LayerTable::Add("Player");
        bg::LayerTable::Add("Solid");
        scene.MakeCurrent();
        bg::Object* root = scene.CreateObject("Blocks");
        for (int i = 0; i < 15; ++i) {
            for (int j = 0; j < 15; ++j) {
                bg::Object* b = scene.CreateObject("block", root);
                b->layer = 2;
                b->GetTransform().localPosition = Vec3(2 * i * kCell, 0, 2 * j * kCell);
                b->Add<bg::BoxCollider>()->Size = Vec3(kCell, kCell, kCell);
            }
        }
        for (int k = 0; k < 20; ++k) {
            bg::Object* m = scene.CreateObject("mover");
            m->layer = 1;
            // Mover 5 starts at cell (11, 5) and mover 15 at (3, 15); no two share a cell.
            m->GetTransform().localPosition =
                Vec3((2 * (k % 14) + 1) * kCell, 0, (2 * (k / 2 % 14) + 1) * kCell);
            movers.push_back(m->Add<bg::CharacterMover>());
        }
    }
    void Step(int step) {
        for (size_t k = 0; k < movers.size(); ++k) {
            // Headings lie 0.7 radians apart and turn by 0.01 a step, so movers keep meeting new
            // obstacles.
            const float a = 0.7f * static_cast<float>(k) + 0.01f * static_cast<float>(step);
            movers[k]->Move(Vec3(2.5f * std::cos(a), 0, 2.5f * std::sin(a)));
        }
        world.Step(bg::Time::kFixedStep);
        // The callbacks do nothing, but the reporting itself counts towards the step.
        world.ReportTriggers([](bg::Object&, bg::Object&) {}, [](bg::Object&, bg::Object&) {});
    }
};

void BM_PhysicsStep(benchmark::State& state) {
    Arena arena;
    int step = 0;
    // Fifty untimed steps get the movers under way first.
    for (int i = 0; i < 50; ++i)
        arena.Step(step++);
    for (auto _ : state)
        arena.Step(step++);
    state.counters["bodies"] = arena.world.BodyCount();
}
BENCHMARK(BM_PhysicsStep)->Unit(benchmark::kMicrosecond);

// An enemy's look around: four rays of three cells from a corridor cell.
void BM_Raycast(benchmark::State& state) {
    Arena arena;
    arena.Step(0);
    const Vec3 dirs[] = {{0, 0, 1}, {1, 0, 0}, {0, 0, -1}, {-1, 0, 0}};
    int k = 0;
    for (auto _ : state) {
        bg::RaycastHit hit;
        // Walks the 14 x 14 odd cells: k = 15 gives cell (3, 3) and direction 3. The rays run
        // along the corridors, between the pillar rows.
        const Vec3 origin((2 * (k % 14) + 1) * kCell, 0.4f, (2 * (k / 14 % 14) + 1) * kCell);
        benchmark::DoNotOptimize(arena.world.Raycast(origin, dirs[k % 4], 3 * kCell, ~0u, &hit));
        ++k;
    }
}
BENCHMARK(BM_Raycast);

}  // namespace

BENCHMARK_MAIN();
