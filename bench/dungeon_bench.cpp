#include "actors/bomb.h"
#include "actors/explosion.h"
#include "app/game_content.h"
#include "app/register.h"
#include "core/variable.h"
#include "dungeon/dungeon.h"
#include "platform/physics.h"
#include "platform/time.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

namespace {

app::GameContent& Content() {
    static app::GameContent* content = [] {
        app::RegisterGame();
        auto* c = new app::GameContent();
        std::string error;
        if (!c->Load(BLASTGRID_CONTENT_DIR, &error)) {
            std::fprintf(stderr, "content: %s\n", error.c_str());
            std::exit(1);
        }
        return c;
    }();
    return *content;
}

// A copy of the shipped dungeon root forced to the largest grid (7 x 7) on a door stage.
struct Stage {
    bg::Scene scene;
    std::unique_ptr<bg::PhysicsWorld> physics;
    bg::Object* dungeon = nullptr;
    Stage() {
        scene.MakeCurrent();
        physics = std::make_unique<bg::PhysicsWorld>(scene, Content().content.CollisionPairs());
        Variable::ResetToStartValues();
        Variable::GameStateIndex = Variable::GameState::Play;
        Variable::DungeonLevel = 6;
        Variable::World = 1;
        Variable::Stage = 7;
        for (const bg::Object* root : Content().content.SceneRoots()) {
            if (root->name == "Player") scene.Instantiate(*root);
        }
        for (const bg::Object* root : Content().content.SceneRoots()) {
            // The stored root is inactive, so its copy waits for Build to start it.
            if (root->name == "Dungeon") dungeon = scene.Instantiate(*root);
        }
        auto* gen = dungeon->Get<ScrDungeon>();
        gen->MinSize = gen->MaxSize = 7;
        gen->Player = scene.FindRoot("Player");
    }
    void Build() {
        dungeon->SetActive(true);
        scene.RunFrame(0);
    }
};

void BM_GenerateLargestStage(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto stage = std::make_unique<Stage>();
        state.ResumeTiming();
        stage->Build();
        state.PauseTiming();
        state.counters["objects"] = static_cast<double>(stage->scene.Objects().size());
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
    const bg::Object* bombTemplate = Content().content.Template("Bomb");
    const bg::Object* blastTemplate = Content().content.Template("Explosion");
    auto cellPosition = [](const bg::Vec2& c) { return bg::Vec3(c.x * 0.8f, 0, c.y * 0.8f); };
    for (int i = 0; i < 6; ++i) {
        bg::Object* b = stage.scene.Instantiate(*bombTemplate, cellPosition(gen->GroundGrid[static_cast<size_t>(i * 7)]),
                                                bg::Vec3(0));
        b->Get<ScrBomb>()->DetonationTimer = 1e9f;
    }
    std::vector<ScrExplosion*> alive;
    size_t next = 0;
    for (auto _ : state) {
        state.PauseTiming();
        alive.clear();
        stage.scene.FindComponents(alive);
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
