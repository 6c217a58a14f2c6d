/*
 * Encodes a small stereo clip in memory and checks the resulting WAV bytes at fixed offsets, first
 * the header fields and then the sample data.
 */
#include "platform/wav.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Walks from the highest byte down, so the byte at `at` ends up lowest: 0x22 0x56 gives 0x5622, or
// 22050.
uint32_t Le(const std::vector<uint8_t>& b, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | b[at + static_cast<size_t>(i)];
    return v;
}

TEST(WavTest, HeaderDescribesTheSamplesThatFollowIt) {
    bg::AudioClip clip;
    clip.SampleRate = 22050;
    clip.Channels = 2;
    clip.Samples = {0, -1, 32767, -32768};
    const auto b = bg::EncodeWav(clip);
    // Four 16-bit samples take 8 bytes; a wrong size must stop the test here, since the reads
    // below are unchecked.
    ASSERT_EQ(b.size(), 44u + 8u);
    EXPECT_EQ(std::memcmp(b.data(), "RIFF", 4), 0);
    // The RIFF size leaves out its own tag and size field: 52 - 8 = 44.
    EXPECT_EQ(Le(b, 4, 4), b.size() - 8);
    EXPECT_EQ(std::memcmp(b.data() + 8, "WAVEfmt ", 8), 0);
    EXPECT_EQ(Le(b, 20, 2), 1u);       // PCM
    EXPECT_EQ(Le(b, 22, 2), 2u);       // channels
    EXPECT_EQ(Le(b, 24, 4), 22050u);   // frames per second
    // 22050 frames times 4 bytes per frame.
    EXPECT_EQ(Le(b, 28, 4), 88200u);   // bytes per second
    EXPECT_EQ(Le(b, 32, 2), 4u);       // bytes per frame
    EXPECT_EQ(Le(b, 34, 2), 16u);      // bits per sample
    EXPECT_EQ(std::memcmp(b.data() + 36, "data", 4), 0);
    EXPECT_EQ(Le(b, 40, 4), 8u);
    // Little-endian two's complement, as written.
    const std::vector<uint8_t> samples(b.begin() + 44, b.end());
    EXPECT_EQ(samples, (std::vector<uint8_t>{0x00, 0x00, 0xff, 0xff, 0xff, 0x7f, 0x00, 0x80}));
}

}  // namespace
