#pragma once

// The game's whole scene from the shipped content, drawn by an offscreen 720 x 1280 frontend: where the
// rendered frame benchmarks of the hub and of the stage start (at another size where a benchmark asks).

#include "largest_stage.h"

#include "platform/frontend.h"
#include "platform/render_quality.h"

#include <cstdlib>
#include <memory>
#include <string>

struct RenderedGame {
    std::unique_ptr<bg::Frontend> frontend;
    bg::Scene scene;
    std::unique_ptr<bg::PhysicsWorld> physics;
    std::string error;

    // Opens the frontend and readies the scene to load as a fresh game of the given type; the caller sets
    // what else its start needs (level, clock) before Load.
    bool Open(bg::QualityPreset preset, Variable::GameType type, int width = 720, int height = 1280) {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        bg::FrontendOptions options;
        options.width = width;
        options.height = height;
        options.preset = preset;
        frontend = bg::Frontend::Create(options, &error);
        if (!frontend) return false;
        const app::GameContent& content = ShippedContent();
        scene.MakeCurrent();
        physics = std::make_unique<bg::PhysicsWorld>(scene, content.content.CollisionPairs());
        Variable::ResetToStartValues();
        Variable::GameStateIndex = Variable::GameState::Play;
        Variable::GameTypeIndex = type;
        scene.SetPrototype(content.content.SceneRoots());
        return true;
    }
};
