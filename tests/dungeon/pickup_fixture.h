/*
 * Tests derived from this fixture run pickups frame by frame under repeatable conditions. SetUp
 * puts the global game state back to its start, seeds the shared random source, then builds
 * layers, scene and physics in that order, because the physics world needs both the scene and the
 * layer numbers. Tests place objects through the helpers and advance the scene with Frames. The
 * recorder sits on the object that Variable::AudioManager points to, so what was played can be
 * read from sounds.
 */
#pragma once

// A scene with real physics and the game's pickup layers, a player that touches what it overlaps, and
// a sound sink that records what the game asked to play.

#include "actors/player.h"
#include "core/function.h"
#include "core/variable.h"
#include "core/vocabulary.h"
#include "platform/physics.h"
#include "platform/random.h"
#include "platform/time.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

class SoundRecorder : public bg::Component, public SoundSink {
public:
    static constexpr const char* kTypeName = "SoundRecorder";
    void SoundPlay(std::string_view name, float, float) override { played.emplace_back(name); }
    void SoundStop(std::string_view) override {}
    int Count(std::string_view name) const {
        int n = 0;
        for (const auto& p : played)
            n += p == name ? 1 : 0;
        return n;
    }
    std::vector<std::string> played;
};

class PickupFixture : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterVocabulary();
        Variable::ResetToStartValues();
        Variable::GameStateIndex = Variable::GameState::Play;
        Variable::DeltaTime = 1;
        bg::GameTime() = bg::Time{};
        bg::SharedRandom().Seed(7);
        bg::LayerTable::Reset();
        for (auto l : Layer::All)
            bg::LayerTable::Add(l);
        bg::LayerTable::Add("Pickup");
        // The old physics world was built on the old scene, so it goes before that scene is
        // replaced. Tests that call SetUp again in a loop arrive here with a world still alive on
        // their first pass.
        physics.reset();
        scene = std::make_unique<bg::Scene>();
        scene->MakeCurrent();
        const int pickup = bg::LayerTable::Find("Pickup");
        physics = std::make_unique<bg::PhysicsWorld>(
            *scene, std::vector<std::pair<int, int>>{{bg::LayerTable::Find(Layer::PlayerNormal), pickup}});
        bg::Object* audio = scene->CreateObject("Audio");
        sounds = audio->Add<SoundRecorder>();
        Variable::AudioManager = audio;
    }
    void TearDown() override {
        // The audio object belongs to the scene, which dies with the fixture, so the global
        // pointer must not outlive it.
        Variable::AudioManager = nullptr;
        physics.reset();
    }

    // A player as the game builds it, standing still in Idle.
    ScrPlayer* Player(bg::Vec3 at) {
        bg::Object* o = scene->CreateObject("Player");
        o->SetTag(Tag::Player);
        o->layer = bg::LayerTable::Find(Layer::PlayerNormal);
        o->GetTransform().localPosition = at;
        o->Add<bg::CharacterMover>();
        return o->Add<ScrPlayer>();
    }
    // A trigger volume on the pickup layer, tagged as the player looks for it.
    bg::Object* Trigger(std::string_view name, std::string_view tag, bg::Vec3 at, float radius = 0.3f) {
        bg::Object* o = scene->CreateObject(name);
        o->SetTag(tag);
        o->layer = bg::LayerTable::Find("Pickup");
        o->GetTransform().localPosition = at;
        auto* c = o->Add<bg::CircleCollider>();
        c->IsTrigger = true;
        c->Radius = radius;
        return o;
    }
    void Frames(int n = 1, double dt = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i) {
            scene->RunFrame(dt);
            // DeltaTime counts sixtieths of a second: 1/60 gives 1 and 1/30 gives 2. It is written
            // after the frame, so a changed dt reaches it one frame late.
            Variable::DeltaTime = static_cast<float>(dt * 60);
        }
    }

    std::unique_ptr<bg::Scene> scene;
    std::unique_ptr<bg::PhysicsWorld> physics;
    SoundRecorder* sounds = nullptr;
};
