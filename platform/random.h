#pragma once

#include <cstdint>

namespace bg {

// The game's one pseudo-random source. The algorithm and the range mappings are fixed here, bit for
// bit, so that a dungeon level gives the same layout with every compiler and on every platform:
//
//   generator: PCG32 (XSH-RR output, 64-bit LCG state, multiplier 6364136223846793005,
//              increment 1442695040888963407).
//   Seed(s):   state = 0; step; state += (uint64)(uint32)s; step.  (The reference pcg32 seeding with
//              the fixed increment.)
//   Range(min, max) for whole numbers: max <= min gives min; otherwise min + (NextU32() % (max - min)),
//              the span computed in 64-bit so any int32 pair works. Half-open: max is never returned.
//   Range(min, max) for floats: t = (NextU32() >> 8) / 16777215.0f, a float in [0, 1] with both ends
//              reachable; result = min + (max - min) * t in float arithmetic. Closed: both ends possible.
//   Value():   Range(0.0f, 1.0f).
//
// The modulo mapping has a bias of at most span / 2^32, invisible at the game's small spans, and keeps
// one draw per call so streams stay aligned when the code asks for ranges of different sizes.
class Random {
public:
    explicit Random(int32_t seed = 0) { Seed(seed); }

    void Seed(int32_t seed);
    uint32_t NextU32();
    int32_t Range(int32_t min, int32_t max);
    float Range(float min, float max);
    float Value() { return Range(0.0f, 1.0f); }

    uint64_t State() const { return state_; }

private:
    uint64_t state_ = 0;
};

// The shared generator every component draws from (reseeded by the dungeon generator).
Random& SharedRandom();

}  // namespace bg
