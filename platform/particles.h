#pragma once

// Particle emitters: bursts and continuous streams of short-lived particles, simulated on the CPU in a
// fixed pool that is sized once when the emitter is created, so a running effect never allocates.
// Particles live in world space: moving the emitter leaves emitted particles behind. They draw as soft
// round billboards, or, with a Model, as small lit models (debris).
//
// The simulation runs in headless runs too, so what the game observes (IsPlaying, the stop action that
// switches an effect's object off when it has played) is the same with or without a window.

#include "platform/fields.h"
#include "platform/model.h"

#include <cstdint>
#include <vector>

namespace bg {

enum class ParticleShape { Sphere, Hemisphere, Cone };
enum class ParticleBlend { Alpha, Additive };
// What the emitter does to its object once it has stopped and its last particle is gone.
enum class ParticleStopAction { None, Disable, Destroy };

struct Particle {
    Vec3 position{0, 0, 0};
    Vec3 velocity{0, 0, 0};
    Vec3 axis{0, 1, 0};  // spin axis of model particles
    float age = 0;
    float lifetime = 1;
    float size = 1;
    float angle = 0;  // degrees
    float spin = 0;   // degrees per second
};

class ParticleEmitter : public Component {
public:
    static constexpr const char* kTypeName = "ParticleEmitter";

    void OnCreate() override;
    void OnActivate() override;
    void OnFrame() override;

    // Starts a cycle (its burst first); Stop ends emission and lets live particles finish, or clears them.
    void Play();
    void Stop(bool clear = false);
    // Emits up to n particles now, playing or not.
    void Emit(int n);
    bool IsPlaying() const { return run_.playing; }
    // Playing, or particles still alive.
    bool IsAlive() const { return run_.playing || run_.count > 0; }
    int Count() const { return run_.count; }
    const Particle* Particles() const { return run_.pool.data(); }
    // Colour and size of a particle at its age, for drawing.
    Color ColorOf(const Particle& p) const;
    float SizeOf(const Particle& p) const;
    // Advances the simulation by dt seconds (OnFrame does so with the frame time).
    void Simulate(float dt);
    // Emitters created from here on draw the sequences they would after the program's start, so a scene
    // built twice in one process (pictures compared side by side) shows the same effects.
    static void RestartSeeds();

    int maxParticles = 64;
    bool playOnAwake = true;
    bool loop = false;
    float duration = 1;         // seconds of one emission cycle
    float rate = 0;             // particles per second while a cycle runs
    int burst = 10;             // particles at the start of each cycle
    Vec2 lifetime{0.4f, 0.8f};  // seconds, min and max
    Vec2 speed{1, 2};           // units per second, min and max
    Vec2 size{0.1f, 0.2f};      // world units, min and max
    float endSize = 0.3f;       // size at the end of life, as a fraction of the start
    Color startColor{1, 1, 1, 1};
    Color endColor{1, 1, 1, 0};
    float gravity = 0;  // units per second squared, downwards
    float drag = 0;     // fraction of velocity lost per second
    ParticleShape shape = ParticleShape::Hemisphere;
    float radius = 0.1f;   // emission volume
    float coneAngle = 25;  // degrees either side of the emitter's up, for Cone
    float spin = 0;        // degrees per second, random sign
    ParticleBlend blend = ParticleBlend::Alpha;
    ModelRef model;
    ParticleStopAction stopAction = ParticleStopAction::None;

    static void Describe(FieldList<ParticleEmitter>& f);

private:
    float Random01();
    float Range(Vec2 r) { return r.x + (r.y - r.x) * Random01(); }
    void Spawn();

    // The simulation's state; a copied emitter (a template's copy) starts empty.
    struct Runtime {
        Runtime() = default;
        Runtime(const Runtime&) {}
        Runtime& operator=(const Runtime&) = delete;
        std::vector<Particle> pool;
        int count = 0;
        bool playing = false;
        float time = 0;
        float emitDebt = 0;
        uint32_t rng = 0;
    };
    Runtime run_;
};

}  // namespace bg
