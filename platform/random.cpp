/*
 * Advances a 64-bit state and scrambles the old one into 32 bits, which the ranges map; equal
 * seeds and call orders repeat the same values.
 */
#include "platform/random.h"

namespace bg {

namespace {
constexpr uint64_t kMultiplier = 6364136223846793005ULL;
constexpr uint64_t kIncrement = 1442695040888963407ULL;
}  // namespace

void Random::Seed(int32_t seed) {
    state_ = 0;
    NextU32();
    state_ += static_cast<uint64_t>(static_cast<uint32_t>(seed));
    NextU32();
}

uint32_t Random::NextU32() {
    const uint64_t old = state_;
    state_ = old * kMultiplier + kIncrement;
    const uint32_t xorShifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    const uint32_t rot = static_cast<uint32_t>(old >> 59u);
    // With rot 0 the mask makes the left shift 0; a shift by 32 would be undefined.
    return (xorShifted >> rot) | (xorShifted << ((32u - rot) & 31u));
}

int32_t Random::Range(int32_t min, int32_t max) {
    // Returns without a draw, so the stream does not advance here.
    if (max <= min) return min;
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - static_cast<int64_t>(min));
    const uint64_t offset = NextU32() % span;
    return static_cast<int32_t>(static_cast<int64_t>(min) + static_cast<int64_t>(offset));
}

float Random::Range(float min, float max) {
    // Dropping 8 bits leaves 24, which a float holds exactly.
    const float t = static_cast<float>(NextU32() >> 8) / 16777215.0f;
    return min + (max - min) * t;
}

Random& SharedRandom() {
    static Random random;
    return random;
}

}  // namespace bg
