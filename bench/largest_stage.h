#pragma once

// The shipped content, loaded once per benchmark program, and the dungeon built from it at the largest
// grid (7 x 7) on a door stage, with the player in place: the stage the frame benchmarks measure.

#include "app/game_content.h"
#include "app/register.h"
#include "core/variable.h"
#include "dungeon/dungeon.h"
#include "platform/physics.h"

#include <cstdio>
#include <cstdlib>
#include <memory>

inline app::GameContent& ShippedContent() {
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

struct LargestStage {
    bg::Scene scene;
    std::unique_ptr<bg::PhysicsWorld> physics;
    bg::Object* dungeon = nullptr;

    // Copies the player and the (inactive) dungeon root; Build starts the generator.
    LargestStage() {
        scene.MakeCurrent();
        physics = std::make_unique<bg::PhysicsWorld>(scene, ShippedContent().content.CollisionPairs());
        Variable::ResetToStartValues();
        Variable::GameStateIndex = Variable::GameState::Play;
        Variable::DungeonLevel = 6;
        Variable::World = 1;
        Variable::Stage = 7;
        for (const bg::Object* root : ShippedContent().content.SceneRoots())
            if (root->name == "Player") scene.Instantiate(*root);
        for (const bg::Object* root : ShippedContent().content.SceneRoots())
            if (root->name == "Dungeon") dungeon = scene.Instantiate(*root);
        auto* gen = Generator();
        gen->MinSize = gen->MaxSize = 7;
        gen->Player = scene.FindRoot("Player");
    }
    ScrDungeon* Generator() const { return dungeon->Get<ScrDungeon>(); }
    void Build() {
        dungeon->SetActive(true);
        scene.RunFrame(0);
    }
};
