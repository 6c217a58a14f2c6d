/*
 * Pins the generator's output to exact values for fixed seeds, then checks reseeding and the
 * bounds of the integer and float Range calls. Each test seeds its own generator, so tests don't
 * depend on one another's draws.
 */
#include "platform/random.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// The stream is part of the game: dungeon layouts follow it. A change here changes every level.
TEST(RandomTest, GoldenStream) {
    bg::Random r(0);
    const uint32_t expected[] = {3894649422u, 2055130073u, 2315086854u,
                                 2925816488u, 3443325253u, 1644475139u};
    for (uint32_t e : expected)
        EXPECT_EQ(r.NextU32(), e);

    bg::Random ints(7);
    const int expectedInts[] = {7, 2, 2, 2, 2, 9, 6, 2};
    for (int e : expectedInts)
        EXPECT_EQ(ints.Range(0, 10), e);

    bg::Random floats(-3);
    // EXPECT_FLOAT_EQ tolerates 4 ULPs of rounding; the integers above must match exactly.
    const float expectedFloats[] = {-0.101848304f, 0.952844501f, -0.813262343f, -0.312153041f};
    for (float e : expectedFloats)
        EXPECT_FLOAT_EQ(floats.Range(-1.0f, 1.0f), e);
}

TEST(RandomTest, ReseedingRepeatsTheStream) {
    bg::Random r(1234);
    const uint32_t first = r.NextU32();
    // Moves the stream on, so Seed has to rewind it.
    r.NextU32();
    r.Seed(1234);
    EXPECT_EQ(r.NextU32(), first);
}

TEST(RandomTest, WholeNumberRangeIsHalfOpen) {
    bg::Random r(5);
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const int v = r.Range(-2, 3);
        ASSERT_GE(v, -2);
        ASSERT_LT(v, 3);
        seen.insert(v);
    }
    // -2, -1, 0, 1 and 2 must all turn up; the fixed seed keeps this repeatable.
    EXPECT_EQ(seen.size(), 5u);
    // An empty or reversed range gives the low bound.
    EXPECT_EQ(r.Range(4, 4), 4);
    EXPECT_EQ(r.Range(4, 1), 4);
    // The full int32 span must not overflow.
    const int wide = r.Range(INT32_MIN, INT32_MAX);
    EXPECT_LT(wide, INT32_MAX);
}

TEST(RandomTest, FloatRangeIsClosed) {
    bg::Random r(9);
    for (int i = 0; i < 2000; ++i) {
        const float v = r.Range(0.9f, 1.0f);
        ASSERT_GE(v, 0.9f);
        // Unlike the integer case, the upper bound itself is allowed.
        ASSERT_LE(v, 1.0f);
    }
    EXPECT_FLOAT_EQ(r.Range(2.0f, 2.0f), 2.0f);
}

}  // namespace
