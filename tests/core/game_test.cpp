/*
 * Checks how the save file is written, read back and repaired. A typical test fills Variable or a
 * SaveData, puts the bytes at Game::SavePath, resets Variable and calls Game::Load, so that what
 * it then finds in Variable came from the load. Files that cannot be decoded are moved aside and
 * play starts fresh, while readable files with unusable values are corrected in memory and stay as
 * they are on disk. Data folder, clock and Variable are global, so the fixture sets them before
 * each test.
 */
#include "core/game.h"

#include "core/variable.h"
#include "platform/nrbf.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// Gives each test its own data folder, start values and a clock that stands still, so expected
// harvest times can be written out as text.
class SaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name keep test processes running side by side out of each other's
        // folders; a leftover folder of the same name is removed first.
        dir = fs::temp_directory_path() / ("bg_save_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        // Game::SavePath follows this folder, so it must be set before anything is saved or
        // loaded.
        Game::SetDataFolder(dir);
        Variable::ResetToStartValues();
        // Time texts depend on the locale; the expected ones are month first with AM and PM.
        setenv("LC_ALL", "en_US.UTF-8", 1);
        bg::SetClock(&clock);
    }
    void TearDown() override {
        // The clock is a member of the fixture, so the global pointer must be released before the
        // fixture is destroyed.
        bg::SetClock(nullptr);
        fs::remove_all(dir);
    }
    // A file that cannot be opened comes back as an empty vector, the same as an empty file.
    std::vector<uint8_t> FileBytes() const {
        std::ifstream in(Game::SavePath(), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Goes around Game::Save so that a test can place any bytes, damaged ones included. Opening
    // the stream truncates what was there.
    void WriteBytes(const std::vector<uint8_t>& bytes) const {
        std::ofstream out(Game::SavePath(), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    std::vector<fs::path> CorruptFiles() const {
        std::vector<fs::path> out;
        // rfind with position 0 can only match at the start of the name, which makes it a prefix
        // test.
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().rfind("Save.dat.corrupt-", 0) == 0) out.push_back(e.path());
        return out;
    }
    fs::path dir;
    // 13:05:09 is the "1:05:09 PM" that the tests expect for fresh harvest times.
    bg::ManualClock clock{bg::DateTime(2026, 12, 23, 13, 5, 9)};
};

TEST_F(SaveTest, FirstRunCreatesTheFileWithFreshValues) {
    Game::Load();
    ASSERT_TRUE(fs::exists(Game::SavePath()));
    // The first load created the file; after this reset the second one has to read it back.
    Variable::ResetToStartValues();
    Game::Load();
    EXPECT_EQ(Variable::Credit, 100);
    ASSERT_EQ(Variable::Characters.size(), 36u);
    EXPECT_TRUE(Variable::Characters[0]);
    // Together with the check above, exactly one owned character means that only the first is
    // owned.
    EXPECT_EQ(std::count(Variable::Characters.begin(), Variable::Characters.end(), true), 1);
    ASSERT_EQ(Variable::Vehicles.size(), 12u);
    EXPECT_TRUE(Variable::Vehicles[0]);
    EXPECT_EQ(Variable::TreePlanted, std::vector<bool>(9, false));
    EXPECT_EQ(Variable::TreeHarvestTime, std::vector<std::string>(9, "12/23/2026 1:05:09 PM"));
    EXPECT_TRUE(Variable::Sound && Variable::Music && Variable::Vibration && Variable::TargetVisibility && Variable::Ads);
}

TEST_F(SaveTest, TheStreamHoldsTheTwentyThreeMembersInOrder) {
    Game::Initialise();
    Variable::DungeonLevel = 13;
    Variable::FireSuit = true;
    ASSERT_TRUE(Game::Save());
    std::string error;
    const std::vector<uint8_t> bytes = FileBytes();
    // Read with the general stream reader instead of Game::Decode, so the stored layout itself is
    // checked and not just a round trip through the game's own code.
    auto doc = bg::nrbf::Read(bytes, &error);
    ASSERT_TRUE(doc) << error;
    const auto* record = doc->Root.As<bg::nrbf::ClassObject>();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->ClassName, "SaveData");
    const char* names[] = {"Credit",      "Characters",     "Character",        "Vehicles",   "Vehicle",
                           "HomeLevel",   "TreePlanted",    "TreeHarvestTime",  "DungeonLevel", "DungeonScore",
                           "RaceLevel",   "BlastRange",     "ExtraBomb",        "FireSuit",   "PassThrough",
                           "RemoteDetonator", "SpeedShoes", "GameFinished",     "Sound",      "Music",
                           "Vibration",   "TargetVisibility", "Ads"};
    ASSERT_EQ(record->Members.size(), 23u);
    // Names and positions are both fixed: renaming, moving, adding or removing a member of the
    // save fails here.
    for (size_t i = 0; i < 23; ++i) EXPECT_EQ(record->Members[i].Name, names[i]);
    // Also pins the stored types, a 32-bit integer and a bool.
    EXPECT_EQ(*record->Find("DungeonLevel")->As<int32_t>(), 13);
    EXPECT_EQ(*record->Find("FireSuit")->As<bool>(), true);
}

TEST_F(SaveTest, AShorterSaveLeavesNoOldTail) {
    Game::Initialise();
    // 200 characters against the 21 of the normal time text make the first file clearly longer
    // than the second.
    Variable::TreeHarvestTime[0] = std::string(200, 'x');
    Game::Save();
    const size_t longSize = FileBytes().size();
    Variable::TreeHarvestTime[0] = "12/23/2026 1:05:09 PM";
    Variable::Credit = 7;
    Game::Save();
    // If the second save only wrote over the start of the file, the size would stay the same and
    // old bytes would remain at the end.
    EXPECT_LT(FileBytes().size(), longSize);
    Variable::ResetToStartValues();
    Game::Load();
    EXPECT_EQ(Variable::Credit, 7);
}

TEST_F(SaveTest, AnOldTailAfterTheStreamIsIgnored) {
    Game::Initialise();
    Variable::Credit = 4321;
    std::vector<uint8_t> bytes = Game::Encode(Game::FromVariable());
    // Eight bytes after a complete stream must neither change the values read nor have the file
    // treated as damaged.
    bytes.insert(bytes.end(), {1, 2, 3, 4, 5, 6, 7, 8});
    WriteBytes(bytes);
    Variable::ResetToStartValues();
    Game::Load();
    EXPECT_EQ(Variable::Credit, 4321);
    EXPECT_TRUE(CorruptFiles().empty());
}

TEST_F(SaveTest, UnreadableFilesAreKeptAsideAndPlayStartsFresh) {
    Game::Initialise();
    Variable::Credit = 999;
    const std::vector<uint8_t> good = Game::Encode(Game::FromVariable());
    const std::vector<std::vector<uint8_t>> cases = {
        {},                                                   // empty
        std::vector<uint8_t>(good.begin(), good.begin() + 40),  // truncated
        {'P', 'K', 3, 4, 0, 0},                               // another format
    };
    for (const auto& bad : cases) {
        // Clears the copy kept by the previous case, so the count of one below belongs to this
        // case alone.
        for (const auto& f : CorruptFiles()) fs::remove(f);
        WriteBytes(bad);
        Variable::ResetToStartValues();
        Game::Load();
        EXPECT_EQ(Variable::Credit, 100) << bad.size();
        ASSERT_EQ(CorruptFiles().size(), 1u) << bad.size();
        std::ifstream kept(CorruptFiles()[0], std::ios::binary);
        // The copy set aside must hold the damaged content byte for byte.
        EXPECT_EQ(std::vector<uint8_t>(std::istreambuf_iterator<char>(kept), {}), bad);
        // The fresh values were saved at once.
        Variable::ResetToStartValues();
        Game::Load();
        EXPECT_EQ(Variable::Credit, 100);
    }
}

TEST_F(SaveTest, MissingAndShortArraysAreCompletedLongOnesKept) {
    SaveData d;
    d.Credit = 5;
    d.Characters = {true, true};  // short: extended with unowned characters
    d.Vehicles = std::vector<bool>(20, true);  // long: kept as read
    d.TreePlanted = {};
    // One entry is given and eight are missing: the first is kept, and the others are filled with
    // the clock's present time.
    d.TreeHarvestTime = {"12/1/2026 9:00:00 AM"};
    WriteBytes(Game::Encode(d));
    Game::Load();
    ASSERT_EQ(Variable::Characters.size(), 36u);
    // The two given characters survive and the third onwards are added as unowned, up to 36.
    EXPECT_TRUE(Variable::Characters[1]);
    EXPECT_FALSE(Variable::Characters[2]);
    // 20 is more than the 12 of a fresh save, yet nothing is cut off.
    EXPECT_EQ(Variable::Vehicles.size(), 20u);
    EXPECT_EQ(Variable::TreePlanted, std::vector<bool>(9, false));
    ASSERT_EQ(Variable::TreeHarvestTime.size(), 9u);
    EXPECT_EQ(Variable::TreeHarvestTime[0], "12/1/2026 9:00:00 AM");
    EXPECT_EQ(Variable::TreeHarvestTime[8], "12/23/2026 1:05:09 PM");
}

TEST_F(SaveTest, NullArraysAreReplacedByFreshOnes) {
    // A foreign writer may store an absent array as a null member.
    bg::nrbf::ClassObject record;
    record.ClassName = "SaveData";
    // The record is accepted under a foreign library name too, as the loaded credit shows.
    record.LibraryName = "Other";
    const char* names[] = {"Credit",      "Characters",     "Character",        "Vehicles",   "Vehicle",
                           "HomeLevel",   "TreePlanted",    "TreeHarvestTime",  "DungeonLevel", "DungeonScore",
                           "RaceLevel",   "BlastRange",     "ExtraBomb",        "FireSuit",   "PassThrough",
                           "RemoteDetonator", "SpeedShoes", "GameFinished",     "Sound",      "Music",
                           "Vibration",   "TargetVisibility", "Ads"};
    for (const char* n : names) {
        const std::string name = n;
        const bool isArray = name == "Characters" || name == "Vehicles" || name == "TreePlanted" ||
                             name == "TreeHarvestTime";
        // The search for "Level" also takes in DungeonLevel and RaceLevel. Names that are neither
        // arrays nor integers are written as bools, so each member is given a type or a null.
        const bool isInt = name == "Credit" || name == "Character" || name == "Vehicle" || name == "HomeLevel" ||
                           name.find("Level") != std::string::npos || name == "DungeonScore" ||
                           name == "BlastRange" || name == "ExtraBomb" || name == "SpeedShoes";
        if (isArray)
            record.Members.push_back({name, bg::nrbf::Value(bg::nrbf::Null{})});
        else if (isInt)
            record.Members.push_back({name, bg::nrbf::Value(int32_t{3})});
        else
            record.Members.push_back({name, bg::nrbf::Value(false)});
    }
    WriteBytes(bg::nrbf::Write(record));
    Game::Load();
    // 3 differs from the fresh credit of 100, so it proves that the record was read and only its
    // null arrays were replaced.
    EXPECT_EQ(Variable::Credit, 3);
    ASSERT_EQ(Variable::Characters.size(), 36u);
    // The replacement is a fresh array with the first character owned, not one of 36 unowned
    // entries.
    EXPECT_TRUE(Variable::Characters[0]);
    EXPECT_EQ(Variable::TreeHarvestTime.size(), 9u);
    EXPECT_TRUE(CorruptFiles().empty());
}

TEST_F(SaveTest, AFailedWriteKeepsTheLastGoodFile) {
    Game::Initialise();
    Variable::Credit = 250;
    ASSERT_TRUE(Game::Save());
    const auto good = FileBytes();
    // A data folder that is a file cannot take the temporary file, for root too.
    const fs::path blocker = dir / "blocker";
    std::ofstream(blocker) << "x";
    Game::SetDataFolder(blocker / "sub");
    // Differs from the saved 250, so a write that reached the old file would show in the byte
    // comparison.
    Variable::Credit = 1;
    EXPECT_FALSE(Game::Save());
    // FileBytes reads through Game::SavePath, so the folder must point back before the comparison.
    Game::SetDataFolder(dir);
    EXPECT_EQ(FileBytes(), good);
}

TEST_F(SaveTest, ValuesTheGameCannotUseAreReadConservativelyAndTheFileKept) {
    struct Case {
        const char* what;
        void (*set)(SaveData&);
        // A pointer to member lets one loop check whichever integer field the case changes.
        int SaveData::*member;
        int expected;
    };
    // Negative amounts read as 0, and large ones are cut to a cap: 999,999,999 for level and
    // credit, 99 for speed shoes. An index outside its array falls back to 0, judged by the
    // array's real length: character 36 is just past 36 entries, while vehicle 19 is valid because
    // that save holds 20.
    const Case cases[] = {
        {"negative level", [](SaveData& d) { d.DungeonLevel = -3; }, &SaveData::DungeonLevel, 0},
        {"negative world", [](SaveData& d) { d.DungeonLevel = -16; }, &SaveData::DungeonLevel, 0},
        {"level at the limit", [](SaveData& d) { d.DungeonLevel = 2147483647; }, &SaveData::DungeonLevel,
         999'999'999},
        {"negative credit", [](SaveData& d) { d.Credit = -5; }, &SaveData::Credit, 0},
        {"credit at the limit", [](SaveData& d) { d.Credit = 2147483647; }, &SaveData::Credit, 999'999'999},
        {"character past the array", [](SaveData& d) { d.Character = 36; }, &SaveData::Character, 0},
        {"negative character", [](SaveData& d) { d.Character = -1; }, &SaveData::Character, 0},
        {"vehicle past the array", [](SaveData& d) { d.Vehicle = 40; }, &SaveData::Vehicle, 0},
        {"vehicle in a long array", [](SaveData& d) { d.Vehicles.assign(20, true); d.Vehicle = 19; },
         &SaveData::Vehicle, 19},
        {"negative blast range", [](SaveData& d) { d.BlastRange = -4; }, &SaveData::BlastRange, 0},
        {"huge speed shoes", [](SaveData& d) { d.SpeedShoes = 100000; }, &SaveData::SpeedShoes, 99},
        {"negative extra bombs", [](SaveData& d) { d.ExtraBomb = -1; }, &SaveData::ExtraBomb, 0},
        {"negative home level", [](SaveData& d) { d.HomeLevel = -2; }, &SaveData::HomeLevel, 0},
        {"negative score", [](SaveData& d) { d.DungeonScore = -9; }, &SaveData::DungeonScore, 0},
        {"usable values", [](SaveData& d) { d.DungeonLevel = 13; }, &SaveData::DungeonLevel, 13},
    };
    for (const Case& c : cases) {
        Variable::ResetToStartValues();
        Game::Initialise();
        // Each case starts from fresh, usable values, so the one change made by set is what
        // decides the result.
        SaveData d = Game::FromVariable();
        c.set(d);
        const auto bytes = Game::Encode(d);
        WriteBytes(bytes);
        Variable::ResetToStartValues();
        Game::Load();
        SaveData read = Game::FromVariable();
        EXPECT_EQ(read.*c.member, c.expected) << c.what;
        // Loading corrects the values in memory only; the file keeps its bytes until the next
        // save.
        EXPECT_EQ(FileBytes(), bytes) << c.what;
        EXPECT_TRUE(CorruptFiles().empty()) << c.what;
    }
}

TEST_F(SaveTest, ADamagedFileThatCannotBeMovedAsideIsLeftInPlaceAndSaysSo) {
    // A folder under each name the next seconds' stamps give blocks the rename, for root too.
    const std::time_t now = std::time(nullptr);
    // Covers 31 seconds, from one before now to 29 after, so the test still holds when the second
    // changes before Game::Load picks its name. The stamps follow the system time and not the
    // fixture's clock.
    for (std::time_t t = now - 1; t < now + 30; ++t) {
        std::tm utc{};
        gmtime_r(&t, &utc);
        char stamp[32];
        std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
        // A file cannot be renamed onto a folder, and the inner folder keeps the outer one from
        // being empty.
        fs::create_directories(dir / ("Save.dat.corrupt-" + std::string(stamp)) / "full");
    }
    WriteBytes({'P', 'K', 3, 4});
    ::testing::internal::CaptureStderr();
    Game::Load();
    const std::string log = ::testing::internal::GetCapturedStderr();
    // The log must not claim that a copy was kept when the rename failed.
    EXPECT_EQ(log.find("kept as"), std::string::npos) << log;
    EXPECT_NE(log.find("files: cannot rename"), std::string::npos) << log;
    EXPECT_NE(log.find("nor moved aside; starting fresh, the next save replaces it"), std::string::npos) << log;
    EXPECT_EQ(Variable::Credit, 100);
    // Unlike the case where the file was moved aside, the fresh values are not saved at once,
    // since that would destroy the only copy of the damaged data.
    EXPECT_EQ(FileBytes(), (std::vector<uint8_t>{'P', 'K', 3, 4}));
}

TEST_F(SaveTest, HarvestTimesThatDoNotParseReadAsNow) {
    // Text that does not parse raises no error; the clock's present time takes its place.
    EXPECT_EQ(Game::ParseTimeText("not a time"), clock.Now());
    EXPECT_EQ(Game::ParseTimeText("24.12.2026 10:00:00"), clock.Now());  // written under de-DE
    // Month comes first: 1/2/2027 is January 2 and not February 1.
    EXPECT_EQ(Game::ParseTimeText("1/2/2027 3:04:05 AM"), bg::DateTime(2027, 1, 2, 3, 4, 5));
}

}  // namespace
