#include "core/game.h"
#include "core/variable.h"
#include "platform/log.h"
#include "platform/nrbf.h"
#include "save_folder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

// Mid-game progress with a distinct value in every member, so a byte read into the wrong member shows;
// the harvest times repeat as well as differ, so the text array holds both strings and references.
SaveData Typical() {
    SaveData d;
    d.Credit = 48213;
    d.Characters.assign(36, false);
    for (int i : {0, 3, 4, 17, 35})
        d.Characters[i] = true;
    d.Character = 17;
    d.Vehicles.assign(12, false);
    for (int i : {0, 2, 11})
        d.Vehicles[i] = true;
    d.Vehicle = 11;
    d.HomeLevel = 3;
    d.TreePlanted = {true, true, false, true, false, false, true, false, false};
    d.TreeHarvestTime = {"12/24/2026 8:15:00 AM",  "12/24/2026 9:40:30 AM", "12/23/2026 1:05:09 PM",
                         "12/25/2026 11:59:59 PM", "12/23/2026 1:05:09 PM", "12/23/2026 1:05:09 PM",
                         "1/2/2027 12:00:00 AM",   "12/23/2026 1:05:09 PM", "12/23/2026 1:05:09 PM"};
    d.DungeonLevel = 42;
    d.DungeonScore = 90817;
    d.RaceLevel = 6;
    d.BlastRange = 4;
    d.ExtraBomb = 2;
    d.FireSuit = true;
    d.RemoteDetonator = true;
    d.SpeedShoes = 5;
    d.Music = true;
    d.TargetVisibility = true;
    return d;
}

// Names of the members in which a and b differ, in member order.
std::vector<std::string> Differences(const SaveData& a, const SaveData& b) {
    const auto left = bg::nrbf::Read(Game::Encode(a), nullptr);
    const auto right = bg::nrbf::Read(Game::Encode(b), nullptr);
    const auto& leftMembers = left->Root.As<bg::nrbf::ClassObject>()->Members;
    const auto& rightMembers = right->Root.As<bg::nrbf::ClassObject>()->Members;
    std::vector<std::string> names;
    for (std::size_t i = 0; i < leftMembers.size(); ++i) {
        if (leftMembers[i].Data != rightMembers[i].Data) names.push_back(leftMembers[i].Name);
    }
    return names;
}

class SaveSweepTest : public SaveFolderTest {
protected:
    void SetUp() override {
        SaveFolderTest::SetUp();
        // Thousands of damaged files each log a line; only a real error should reach the test output.
        previousLevel = bg::GetLogLevel();
        bg::SetLogLevel(bg::LogLevel::Error);
        Game::Initialise();
        fresh = Game::Encode(Game::FromVariable());
        good = Game::Encode(Typical());
    }

    // Fresh values are saved a few thousand times here. Durability is not what the sweep checks, and on a
    // memory file system the syncs cost nothing.
    std::filesystem::path Root() const override {
        return ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : SaveFolderTest::Root();
    }

    void TearDown() override {
        bg::SetLogLevel(previousLevel);
        SaveFolderTest::TearDown();
    }

    // Loads a damaged save and accepts exactly two results: it read as a SaveData (at most the one
    // member the damage hit differs, and the file is left alone), or it was kept aside unchanged and
    // play starts from fresh values, saved at once. Either way the arrays are long enough to index.
    ::testing::AssertionResult LoadsOrSetsAside(const std::vector<uint8_t>& damaged) {
        for (const auto& path : CorruptFiles())
            std::filesystem::remove(path);
        WriteSave(damaged);
        // Values that neither result holds, so a half-done load shows.
        SaveData before;
        before.Credit = -1;
        Game::ToVariable(before);

        Game::Load();

        if (Variable::Characters.size() < Game::kCharacterCount ||
            Variable::Vehicles.size() < Game::kVehicleCount ||
            Variable::TreePlanted.size() < Game::kPlotCount ||
            Variable::TreeHarvestTime.size() < Game::kPlotCount) {
            return ::testing::AssertionFailure() << "arrays too short to index";
        }
        const std::vector<std::filesystem::path> corrupt = CorruptFiles();
        const std::vector<uint8_t> saved = FileBytes(Game::SavePath());
        if (corrupt.empty()) {
            ++loaded;
            const std::vector<std::string> changed = Differences(Game::FromVariable(), Typical());
            if (changed.size() > 1)
                return ::testing::AssertionFailure()
                       << "read with " << changed.size() << " members changed, first " << changed[0];
            if (saved != damaged) return ::testing::AssertionFailure() << "read, but the file was rewritten";
            return ::testing::AssertionSuccess();
        }
        ++setAside;
        if (corrupt.size() != 1)
            return ::testing::AssertionFailure() << corrupt.size() << " files kept aside";
        if (FileBytes(corrupt[0]) != damaged) return ::testing::AssertionFailure() << "the kept file differs";
        if (Game::Encode(Game::FromVariable()) != fresh)
            return ::testing::AssertionFailure() << "not fresh values";
        if (saved != fresh) return ::testing::AssertionFailure() << "fresh values were not saved";
        return ::testing::AssertionSuccess();
    }

    std::vector<uint8_t> fresh;
    std::vector<uint8_t> good;
    int loaded = 0;
    int setAside = 0;
    bg::LogLevel previousLevel = bg::LogLevel::Info;
};

TEST_F(SaveSweepTest, EveryTruncationIsSetAside) {
    for (std::size_t length = 0; length < good.size(); ++length) {
        ASSERT_TRUE(LoadsOrSetsAside({good.begin(), good.begin() + static_cast<std::ptrdiff_t>(length)}))
            << "first " << length << " bytes";
    }
    // The stream ends with its MessageEnd byte, so no prefix is a whole stream.
    EXPECT_EQ(loaded, 0);
}

TEST_F(SaveSweepTest, SingleBitFlipsLoadOrAreSetAside) {
    // Every bit of the first 200 bytes (the header, the library record and the start of the class record);
    // one bit of each later byte, picked by a fixed generator.
    std::vector<std::pair<std::size_t, int>> flips;
    for (std::size_t at = 0; at < 200; ++at) {
        for (int bit = 0; bit < 8; ++bit)
            flips.emplace_back(at, bit);
    }
    std::minstd_rand pick(1223);
    for (std::size_t at = 200; at < good.size(); ++at)
        flips.emplace_back(at, static_cast<int>(pick() % 8));

    for (const auto& [at, bit] : flips) {
        std::vector<uint8_t> damaged = good;
        damaged[at] ^= static_cast<uint8_t>(1u << bit);
        ASSERT_TRUE(LoadsOrSetsAside(damaged)) << "bit " << bit << " of byte " << at;
    }
    // Both results must occur, or the sweep proves nothing about one of them.
    EXPECT_GT(loaded, 50);
    EXPECT_GT(setAside, 500);
}

}  // namespace
