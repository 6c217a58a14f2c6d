/*
 * Runs the executable's audio export into a fresh folder, then checks each WAV's header and
 * loudness and compares the file stems with those of the JSON files in the content's sounds
 * folder. A second run, aimed at a path already taken by a plain file, has to exit with status 1.
 */
#include "app/game_run.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

namespace {

namespace fs = std::filesystem;

TEST(ExportAudioTest, EverySoundAndTrackBecomesASixteenBitWavNamedAfterIt) {
    const fs::path dir = game_run::TestFolder("bg_export");
    const game_run::Result r = game_run::Run("--export-audio " + (dir / "wav").string());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.out.empty());
    std::set<std::string> expected, written;
    for (const auto& e : fs::directory_iterator(fs::path(BLASTGRID_CONTENT_DIR) / "sounds"))
        if (e.path().extension() == ".json") expected.insert(e.path().stem().string());
    for (const auto& e : fs::directory_iterator(dir / "wav")) {
        written.insert(e.path().stem().string());
        std::ifstream in(e.path(), std::ios::binary);
        const std::vector<char> b{std::istreambuf_iterator<char>(in), {}};
        // Stops the test before the fixed offsets below are read; they take the header to be 44
        // bytes, with the data size in bytes 40 to 43.
        ASSERT_GT(b.size(), 44u) << e.path();
        EXPECT_EQ(std::memcmp(b.data(), "RIFF", 4), 0) << e.path();
        EXPECT_EQ(b[34], 16) << e.path() << ": bits per sample";
        uint32_t data = 0;
        std::memcpy(&data, b.data() + 40, 4);
        EXPECT_EQ(data, b.size() - 44) << e.path();
        // Not silence: some sample is at least a tenth of full scale.
        int16_t peak = 0;
        for (size_t i = 44; i + 1 < b.size(); i += 2) {
            int16_t s = 0;
            std::memcpy(&s, b.data() + i, 2);
            // Negative samples fold as -(s + 1), so -32768 becomes 32767 and fits int16_t, where
            // plain negation would give 32768.
            peak = std::max<int16_t>(peak, static_cast<int16_t>(s < 0 ? -(s + 1) : s));
        }
        EXPECT_GT(peak, 3276) << e.path();
    }
    EXPECT_EQ(written, expected);
    // Two empty sets would also compare equal, so two known names must be present.
    EXPECT_TRUE(expected.count("World") && expected.count("SndExplosion"));

    // A file where the folder should be is an error.
    std::ofstream(dir / "taken") << "x";
    const game_run::Result bad = game_run::Run("--export-audio " + (dir / "taken").string());
    EXPECT_EQ(bad.status, 1);
    // Libraries of the platform may log their own lines first.
    EXPECT_NE(bad.err.find("audio: cannot use " + (dir / "taken").string() + " as a folder"), std::string::npos)
        << bad.err;
    fs::remove_all(dir);
}

}  // namespace
