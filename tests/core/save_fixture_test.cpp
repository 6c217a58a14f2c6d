// fixtures/save/fresh.dat is the first-run save at 2026-12-23 13:05:09 under en_US.UTF-8, 631 bytes,
// checked by hand against the MS-NRBF record layouts (offsets in hex):
//   000  SerializedStreamHeader: 00, RootId 1, HeaderId -1, version 1.0
//   011  BinaryLibrary: 0c, id 2, name of 0x40 bytes "Blastgrid, Version=1.0.0.0, Culture=neutral, ..."
//   057  ClassWithMembersAndTypes: 05, id 1, "SaveData", member count 23 (0x17)
//   069    the 23 member names, Credit .. Ads
//   15d    23 binary types: 00 07 00 07 00 00 07 06, then fifteen 00
//   174    22 primitive-type bytes (none for the StringArray): 08 01 08 01 08 08 01 08 08 08 08 08
//          01 01 01 08 01 01 01 01 01 01
//   18a    library id 2
//   18e    values: Credit 100; MemberReference 3, 4, 5 and 6 at 192, 19b, 1a8 and 1ad for the arrays;
//          zero integers; flags 00 at 1c6-1c8 and 1cd, 01 at 1ce-1d2
//   1d3  ArraySinglePrimitive: id 3, 36 (0x24) Booleans, only the first 01
//   201  ArraySinglePrimitive: id 4, 12 Booleans, only the first 01
//   217  ArraySinglePrimitive: id 5, 9 Booleans, all 00
//   22a  ArraySingleString: id 6, length 9
//   233    BinaryObjectString: id 7, "12/23/2026 1:05:09 PM" (0x15 bytes)
//   24e    eight MemberReferences to 7, five bytes each
//   276  MessageEnd (0b), the last byte
// A change to these bytes changes what every earlier build of the game can read: update the fixture only
// for a deliberate change of format, and check the new bytes by hand again.

#include "core/game.h"
#include "core/variable.h"
#include "save_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace {

const std::filesystem::path kFixture = std::filesystem::path(BLASTGRID_FIXTURES_DIR) / "save" / "fresh.dat";

// Walks records by the published layouts alone, sharing nothing with the game's codec, as another
// conforming reader would. It knows only the records a save can hold.
class RecordWalker {
public:
    struct Record {
        std::size_t Offset = 0;
        int Type = 0;
        bool operator==(const Record&) const = default;
    };

    explicit RecordWalker(std::span<const uint8_t> bytes) : in_(bytes) {}

    // True when the stream walks from its header to a MessageEnd that is its last byte.
    bool Walk() {
        if (RecordAt() != 0) return false;
        for (;;) {
            const int type = RecordAt();
            if (type == 11) return ok_ && pos_ == in_.size();
            if (type != 12 && type != 5 && type != 15 && type != 17) return false;
        }
    }

    std::vector<Record> Records;
    std::vector<std::string> MemberNames;
    std::vector<int> BinaryTypes;

private:
    // Bytes of each primitive type by its code; 0 where the size is not fixed (Char, Decimal, String).
    static std::size_t PrimitiveSize(int type) {
        constexpr std::array<uint8_t, 19> kSizes = {0, 1, 1, 0, 0, 0, 8, 2, 4, 8, 1, 4, 8, 8, 2, 4, 8, 0, 0};
        return type >= 0 && type < static_cast<int>(kSizes.size()) ? kSizes[static_cast<std::size_t>(type)]
                                                                   : 0;
    }

    uint8_t U8() {
        if (pos_ >= in_.size()) {
            ok_ = false;
            return 0xFF;
        }
        return in_[pos_++];
    }
    int32_t I32() {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value |= uint32_t{U8()} << (8 * i);
        return static_cast<int32_t>(value);
    }
    void Skip(std::size_t count) {
        if (count > in_.size() - pos_) ok_ = false;
        if (ok_) pos_ += count;
    }
    std::string String() {
        std::size_t length = 0;
        for (int shift = 0; ok_ && shift < 35; shift += 7) {
            const uint8_t byte = U8();
            length |= std::size_t{byte & 0x7Fu} << shift;
            if ((byte & 0x80) == 0) break;
        }
        const std::size_t at = pos_;
        Skip(length);
        return ok_ ? std::string(in_.begin() + at, in_.begin() + pos_) : std::string();
    }

    // Reads one record and returns its type, or -1 when the layout does not hold.
    int RecordAt() {
        const std::size_t at = pos_;
        const int type = U8();
        if (!ok_) return -1;
        Records.push_back({at, type});
        switch (type) {
            case 0:
                Skip(16);
                break;
            case 5:
                ClassWithMembersAndTypes();
                break;
            case 6:
            case 12:
                I32();
                String();
                break;
            case 9:
                I32();
                break;
            case 10:
            case 11:
                break;
            case 13:
                nullCount_ = U8();
                break;
            case 14:
                nullCount_ = I32();
                break;
            case 15: {
                I32();
                const int32_t length = I32();
                const std::size_t size = PrimitiveSize(U8());
                if (length < 0 || size == 0) return -1;
                Skip(static_cast<std::size_t>(length) * size);
                break;
            }
            case 17: {
                I32();
                const int32_t length = I32();
                for (int32_t filled = 0; ok_ && filled < length;) {
                    const int kind = RecordAt();
                    if (kind == 13 || kind == 14) {
                        if (nullCount_ <= 0 || nullCount_ > length - filled) return -1;
                        filled += nullCount_;
                    } else if (kind == 6 || kind == 9 || kind == 10) {
                        ++filled;
                    } else {
                        return -1;
                    }
                }
                break;
            }
            default:
                return -1;
        }
        return ok_ ? type : -1;
    }

    void ClassWithMembersAndTypes() {
        I32();
        String();
        const int32_t count = I32();
        if (count < 0 || count > 1000) return void(ok_ = false);
        for (int32_t i = 0; i < count; ++i)
            MemberNames.push_back(String());
        for (int32_t i = 0; i < count; ++i)
            BinaryTypes.push_back(U8());
        std::vector<int> primitives(BinaryTypes.size(), 0);
        for (std::size_t i = 0; i < BinaryTypes.size(); ++i) {
            if (BinaryTypes[i] == 0 || BinaryTypes[i] == 7) primitives[i] = U8();
            if (BinaryTypes[i] == 3 || BinaryTypes[i] == 4) String();
            if (BinaryTypes[i] == 4) I32();
        }
        I32();
        for (std::size_t i = 0; ok_ && i < BinaryTypes.size(); ++i) {
            if (BinaryTypes[i] == 0) {
                Skip(PrimitiveSize(primitives[i]));
            } else if (RecordAt() < 0) {
                ok_ = false;
            }
        }
    }

    std::span<const uint8_t> in_;
    std::size_t pos_ = 0;
    bool ok_ = true;
    int32_t nullCount_ = 0;
};

class SaveFixtureTest : public SaveFolderTest {};

TEST_F(SaveFixtureTest, FirstRunWritesTheCommittedBytes) {
    const std::vector<uint8_t> expected = FileBytes(kFixture);
    ASSERT_EQ(expected.size(), 631u) << kFixture;
    Game::Load();
    const std::vector<uint8_t> written = FileBytes(Game::SavePath());
    const auto [mismatch, _] =
        std::mismatch(written.begin(), written.end(), expected.begin(), expected.end());
    EXPECT_EQ(written, expected) << "first difference at byte " << (mismatch - written.begin());
}

TEST_F(SaveFixtureTest, TheCommittedFileLoadsAsFreshValues) {
    std::filesystem::copy_file(kFixture, Game::SavePath());
    Variable::Credit = 5;
    Variable::Characters.clear();
    clock.Advance(bg::TimeSpan::FromSeconds(3600));  // nothing may come from the clock
    Game::Load();
    EXPECT_TRUE(CorruptFiles().empty());
    EXPECT_EQ(Variable::Credit, 100);
    std::vector<bool> characters(36, false);
    characters[0] = true;
    EXPECT_EQ(Variable::Characters, characters);
    EXPECT_EQ(Variable::TreeHarvestTime, std::vector<std::string>(9, "12/23/2026 1:05:09 PM"));
    EXPECT_EQ(FileBytes(Game::SavePath()), FileBytes(kFixture));
}

TEST(SaveFixtureWalk, AnIndependentWalkerReadsItFromHeaderToMessageEnd) {
    const std::vector<uint8_t> bytes = FileBytes(kFixture);
    RecordWalker walker(bytes);
    ASSERT_TRUE(walker.Walk());

    std::vector<RecordWalker::Record> expected = {
        {0x000, 0}, {0x011, 12}, {0x057, 5},  {0x192, 9},  {0x19b, 9},  {0x1a8, 9},
        {0x1ad, 9}, {0x1d3, 15}, {0x201, 15}, {0x217, 15}, {0x22a, 17}, {0x233, 6},
    };
    for (std::size_t offset = 0x24e; offset < 0x276; offset += 5)
        expected.push_back({offset, 9});
    expected.push_back({0x276, 11});
    EXPECT_EQ(walker.Records, expected);

    const std::vector<std::string> names = {
        "Credit",      "Characters",      "Character",    "Vehicles",         "Vehicle",    "HomeLevel",
        "TreePlanted", "TreeHarvestTime", "DungeonLevel", "DungeonScore",     "RaceLevel",  "BlastRange",
        "ExtraBomb",   "FireSuit",        "PassThrough",  "RemoteDetonator",  "SpeedShoes", "GameFinished",
        "Sound",       "Music",           "Vibration",    "TargetVisibility", "Ads"};
    EXPECT_EQ(walker.MemberNames, names);
    std::vector<int> types(23, 0);
    types[1] = types[3] = types[6] = 7;  // PrimitiveArray
    types[7] = 6;                        // StringArray
    EXPECT_EQ(walker.BinaryTypes, types);
}

}  // namespace
