#include "actors/animal.h"
#include "bench/largest_stage.h"
#include "hub/world.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

// The shipped hub with its camera rig and the player, as the game controller would activate it: the
// world controller, the castle, the monument, the fat slime, every decoration, the wind and, when the
// save has finished enough worlds, every animal.
struct Hub {
    bg::Scene scene;
    std::unique_ptr<bg::PhysicsWorld> physics;
    bg::Object* player = nullptr;
    std::vector<ScrAnimal*> animals;

    explicit Hub(int world) {
        scene.MakeCurrent();
        physics = std::make_unique<bg::PhysicsWorld>(scene, ShippedContent().content.CollisionPairs());
        Variable::ResetToStartValues();
        Variable::GameStateIndex = Variable::GameState::Play;
        Variable::GameTypeIndex = Variable::GameType::World;
        Variable::World = world;
        std::vector<const bg::Object*> roots;
        for (const bg::Object* root : ShippedContent().content.SceneRoots())
            if (root->name == "Player" || root->name == "ViewManager" || root->name == "World") roots.push_back(root);
        scene.InstantiateAll(roots);
        player = scene.FindRoot("Player");
        scene.RunFrame(1.0 / 60.0);
        scene.FindComponents(animals);
    }
    // The player strolls round the plaza and out past the meadows, so dogs come and the flocks scatter.
    void Walk(int frame) {
        const float t = static_cast<float>(frame) / 60.0f;
        player->GetTransform().SetPosition(bg::Vec3(5.0f * std::sin(0.3f * t), 0, 1.0f + 3.0f * std::cos(0.2f * t)));
    }
};

// state.range(0): the world the save is in; 11 shows all ten animals, 1 none.
void BM_HubFrame(benchmark::State& state) {
    Hub hub(static_cast<int>(state.range(0)));
    int frame = 0, running = 0, active = 0;
    for (auto _ : state) {
        state.PauseTiming();
        hub.Walk(frame++);
        active = 0;
        for (ScrAnimal* a : hub.animals) {
            running += a->StateIndex == ScrAnimal::State::Run;
            active += a->IsActiveAndEnabled();
        }
        state.ResumeTiming();
        Variable::DeltaTime = 1;
        hub.scene.RunFrame(1.0 / 60.0);
    }
    state.counters["animals"] = active;
    state.counters["running"] = frame ? static_cast<double>(running) / frame : 0;
}
BENCHMARK(BM_HubFrame)->Arg(11)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
