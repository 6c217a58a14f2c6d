/*
 * Simulates short-lived particles in a per-emitter pool whose live entries always fill the front,
 * indices 0 up to run_.count. Play and Simulate decide how many particles are due, Emit caps that
 * to the free slots, and Spawn fills each slot from the emitter's settings and its own random
 * state. Simulate then ages, moves and retires particles, and applies the stop action on the step
 * in which the emitter dies out. ColorOf and SizeOf derive the look from age alone, so drawing
 * changes no state.
 */
#include "platform/particles.h"

#include "platform/time.h"

#include <algorithm>
#include <cmath>

BG_ENUM_NAMES(bg::ParticleShape, {bg::ParticleShape::Sphere, "Sphere"},
              {bg::ParticleShape::Hemisphere, "Hemisphere"}, {bg::ParticleShape::Cone, "Cone"});
BG_ENUM_NAMES(bg::ParticleBlend, {bg::ParticleBlend::Alpha, "Alpha"},
              {bg::ParticleBlend::Additive, "Additive"});
BG_ENUM_NAMES(bg::ParticleStopAction, {bg::ParticleStopAction::None, "None"},
              {bg::ParticleStopAction::Disable, "Disable"}, {bg::ParticleStopAction::Destroy, "Destroy"});

namespace bg {

namespace {

// Emitters draw from their own generators, never from the game's shared one: effects must not change the
// random stream that lays out a dungeon.
constexpr uint32_t kFirstEmitterSeed = 0x9E3779B9u;
uint32_t emitterSeedCounter = kFirstEmitterSeed;

uint32_t NextEmitterSeed() {
    emitterSeedCounter = emitterSeedCounter * 1664525u + 1013904223u;
    // Setting the lowest bit keeps the seed nonzero; the xorshift in Random01 would return zero
    // forever from a zero state.
    return emitterSeedCounter | 1u;
}

}  // namespace

float ParticleEmitter::Random01() {
    uint32_t x = run_.rng;
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    run_.rng = x;
    // The top 24 bits fit a float exactly, so the largest result is 16777215/16777216 and 1 is
    // never returned.
    return static_cast<float>(x >> 8) * (1.0f / 16777216.0f);
}

void ParticleEmitter::RestartSeeds() {
    emitterSeedCounter = kFirstEmitterSeed;
}

void ParticleEmitter::OnCreate() {
    // At least one slot is made, so an empty pool can only mean that OnCreate has not run; Play
    // and Emit rely on that.
    run_.pool.resize(static_cast<size_t>(std::clamp(maxParticles, 1, 10000)));
    run_.rng = NextEmitterSeed();
}

void ParticleEmitter::OnActivate() {
    if (playOnAwake) Play();
}

void ParticleEmitter::OnFrame() {
    Simulate(GameTime().deltaTime);
}

void ParticleEmitter::Play() {
    if (run_.pool.empty()) OnCreate();
    run_.playing = true;
    run_.time = 0;
    run_.emitDebt = 0;
    Emit(burst);
}

void ParticleEmitter::Stop(bool clear) {
    run_.playing = false;
    if (clear) run_.count = 0;
}

void ParticleEmitter::Emit(int n) {
    if (run_.pool.empty()) OnCreate();
    // Particles beyond the pool's capacity are dropped, not postponed: with 64 slots and 60 live,
    // a burst of 10 adds 4.
    for (int i = 0; i < n && run_.count < static_cast<int>(run_.pool.size()); ++i)
        Spawn();
}

// Needs a free slot, which Emit checks before each call.
void ParticleEmitter::Spawn() {
    const Transform& t = GetTransform();
    const Quat rot = t.WorldRotation();
    Vec3 dir;
    switch (shape) {
        case ParticleShape::Sphere:
        case ParticleShape::Hemisphere: {
            // A uniform height plus a uniform angle spreads directions evenly over the sphere; two
            // uniform angles would crowd the poles.
            const float z = 2 * Random01() - 1, phi = 2 * kPi * Random01();
            const float r = std::sqrt(std::max(0.0f, 1 - z * z));
            dir = Vec3(r * std::cos(phi), z, r * std::sin(phi));
            if (shape == ParticleShape::Hemisphere) dir.y = std::fabs(dir.y);
            break;
        }
        case ParticleShape::Cone: {
            const float cosMax = std::cos(glm::radians(std::clamp(coneAngle, 0.0f, 180.0f)));
            // Height runs from 1 down to cosMax, about 0.906 for 25 degrees, which covers the cap
            // around local up evenly.
            const float y = 1 - Random01() * (1 - cosMax), phi = 2 * kPi * Random01();
            const float r = std::sqrt(std::max(0.0f, 1 - y * y));
            dir = Vec3(r * std::cos(phi), y, r * std::sin(phi));
            break;
        }
    }
    dir = rot * dir;
    Particle& p = run_.pool[static_cast<size_t>(run_.count++)];
    p.position = t.Position() + dir * (radius * Random01());
    p.velocity = dir * Range(speed);
    p.age = 0;
    // The floor keeps the age / lifetime division in ColorOf and SizeOf away from zero.
    p.lifetime = std::max(0.01f, Range(lifetime));
    p.size = Range(size);
    p.angle = 360 * Random01();
    // A spin of 90 gives 45 to 135 degrees per second, in either direction.
    p.spin = spin * (Random01() < 0.5f ? -1.0f : 1.0f) * (0.5f + Random01());
    const float az = 2 * Random01() - 1, aphi = 2 * kPi * Random01();
    const float ar = std::sqrt(std::max(0.0f, 1 - az * az));
    p.axis = Vec3(ar * std::cos(aphi), az, ar * std::sin(aphi));
}

void ParticleEmitter::Simulate(float dt) {
    const bool wasAlive = IsAlive();
    if (run_.playing) {
        run_.time += dt;
        run_.emitDebt += rate * dt;
        const int due = static_cast<int>(run_.emitDebt);
        // The fraction carries over: at rate 10 and steps of 0.016 s the debt grows by 0.16, so
        // the seventh step emits one and keeps 0.12.
        run_.emitDebt -= static_cast<float>(due);
        Emit(due);
        if (run_.time >= duration) {
            if (loop && duration > 0) {
                // Keeps the overshoot, so 1.02 s into a 1 s cycle continues at 0.02.
                run_.time = std::fmod(run_.time, duration);
                Emit(burst);
            } else {
                run_.playing = false;
            }
        }
    }
    // Clamped at zero because a long step with strong drag would otherwise reverse the velocity.
    const float keep = std::max(0.0f, 1 - drag * dt);
    for (int i = 0; i < run_.count;) {
        Particle& p = run_.pool[static_cast<size_t>(i)];
        p.age += dt;
        if (p.age >= p.lifetime) {
            // The last live particle fills the gap, and i stays put so that the moved one is still
            // updated in this step.
            p = run_.pool[static_cast<size_t>(--run_.count)];
            continue;
        }
        p.velocity.y -= gravity * dt;
        p.velocity *= keep;
        p.position += p.velocity * dt;
        p.angle += p.spin * dt;
        ++i;
    }
    // Comes last, so nothing here touches the emitter once its object is disabled or destroyed.
    if (wasAlive && !IsAlive()) {
        switch (stopAction) {
            case ParticleStopAction::None:
                break;
            case ParticleStopAction::Disable:
                GetObject().SetActive(false);
                break;
            case ParticleStopAction::Destroy:
                if (Scene* s = GetObject().GetScene()) s->Destroy(&GetObject());
                break;
        }
    }
}

Color ParticleEmitter::ColorOf(const Particle& p) const {
    return glm::mix(startColor, endColor, std::clamp(p.age / p.lifetime, 0.0f, 1.0f));
}

float ParticleEmitter::SizeOf(const Particle& p) const {
    // With size 0.2 and endSize 0.3, a particle at half its life measures 0.2 * 0.65 = 0.13.
    return p.size * glm::mix(1.0f, endSize, std::clamp(p.age / p.lifetime, 0.0f, 1.0f));
}

void ParticleEmitter::Describe(FieldList<ParticleEmitter>& f) {
    f.Add("MaxParticles", &ParticleEmitter::maxParticles).Range(0, 4096);
    f.Add("PlayOnAwake", &ParticleEmitter::playOnAwake);
    f.Add("Loop", &ParticleEmitter::loop);
    f.Add("Duration", &ParticleEmitter::duration).Above(0.0f);
    f.Add("Rate", &ParticleEmitter::rate).Range(0.0f, 10000.0f);
    f.Add("Burst", &ParticleEmitter::burst).Range(0, 4096);
    f.Add("Lifetime", &ParticleEmitter::lifetime);
    f.Add("Speed", &ParticleEmitter::speed);
    f.Add("Size", &ParticleEmitter::size);
    f.Add("EndSize", &ParticleEmitter::endSize).Min(0.0f);
    f.Add("StartColor", &ParticleEmitter::startColor);
    f.Add("EndColor", &ParticleEmitter::endColor);
    f.Add("Gravity", &ParticleEmitter::gravity);
    f.Add("Drag", &ParticleEmitter::drag).Min(0.0f);
    f.Add("Shape", &ParticleEmitter::shape);
    f.Add("Radius", &ParticleEmitter::radius).Min(0.0f);
    f.Add("ConeAngle", &ParticleEmitter::coneAngle).Range(0.0f, 180.0f);
    f.Add("Spin", &ParticleEmitter::spin);
    f.Add("Blend", &ParticleEmitter::blend);
    f.Add("Model", &ParticleEmitter::model);
    f.Add("StopAction", &ParticleEmitter::stopAction);
    f.Operation("Play", &ParticleEmitter::Play);
}

}  // namespace bg
