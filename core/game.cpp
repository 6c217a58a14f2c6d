#include "core/game.h"

#include "core/variable.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/nrbf.h"

#include <array>
#include <ctime>

namespace nrbf = bg::nrbf;

namespace {

constexpr std::array<std::string_view, 23> kMembers = {
    "Credit",       "Characters",  "Character",   "Vehicles",  "Vehicle",         "HomeLevel",
    "TreePlanted",  "TreeHarvestTime", "DungeonLevel", "DungeonScore", "RaceLevel", "BlastRange",
    "ExtraBomb",    "FireSuit",    "PassThrough", "RemoteDetonator", "SpeedShoes", "GameFinished",
    "Sound",        "Music",       "Vibration",   "TargetVisibility", "Ads"};

constexpr const char* kLibraryName = "Blastgrid, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";

nrbf::Value BoolArray(const std::vector<bool>& v) {
    nrbf::PrimitiveArray a;
    a.Elements = v;
    return nrbf::Value(std::move(a));
}

nrbf::Value StringArray(const std::vector<std::string>& v) {
    nrbf::StringArray a;
    for (const auto& s : v) a.emplace_back(s);
    return nrbf::Value(std::move(a));
}

struct Reader {
    const nrbf::ClassObject& record;
    std::string* error;

    bool Int(const char* name, int& out) const {
        const nrbf::Value* v = record.Find(name);
        const int32_t* i = v ? v->As<int32_t>() : nullptr;
        if (!i) return Fail(name, "a 32-bit integer");
        out = *i;
        return true;
    }
    bool Bool(const char* name, bool& out) const {
        const nrbf::Value* v = record.Find(name);
        const bool* b = v ? v->As<bool>() : nullptr;
        if (!b) return Fail(name, "a bool");
        out = *b;
        return true;
    }
    // A null array reads as empty; Load replaces it with fresh values.
    bool Bools(const char* name, std::vector<bool>& out) const {
        const nrbf::Value* v = record.Find(name);
        if (v && v->IsNull()) {
            out.clear();
            return true;
        }
        const nrbf::PrimitiveArray* a = v ? v->As<nrbf::PrimitiveArray>() : nullptr;
        const auto* bools = a ? std::get_if<std::vector<bool>>(&a->Elements) : nullptr;
        if (!bools) return Fail(name, "an array of bool");
        out = *bools;
        return true;
    }
    bool Strings(const char* name, std::vector<std::string>& out) const {
        const nrbf::Value* v = record.Find(name);
        if (v && v->IsNull()) {
            out.clear();
            return true;
        }
        const nrbf::StringArray* a = v ? v->As<nrbf::StringArray>() : nullptr;
        if (!a) return Fail(name, "an array of text");
        out.clear();
        // An absent entry becomes an empty text, which the clock reads as "now".
        for (const auto& s : *a) out.push_back(s.value_or(""));
        return true;
    }
    bool Fail(const char* name, const char* what) const {
        *error = std::string("member ") + name + " is not " + what;
        return false;
    }
};

std::string UtcStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y%m%dT%H%M%SZ", &utc);
    return buffer;
}

void ExtendBools(std::vector<bool>& v, size_t count, bool firstOwned) {
    if (v.empty() && firstOwned && count > 0) {
        v.assign(count, false);
        v[0] = true;
        return;
    }
    if (v.size() < count) v.resize(count, false);
}

// Values a SaveData can hold but the game cannot use, read the conservative way: counts and levels
// below 0 as 0, indexes outside their array as the first entry, and numbers that would overflow while
// playing clamped well below the 32-bit limit.
struct IntRule {
    const char* name;
    int SaveData::*member;
    int lo;
    int hi;
    int fallback;
};
constexpr int kMaxSaved = 999'999'999;
// More of a power-up than this changes nothing a stage can show (the largest grid is 31 cells across)
// and keeps the player's speed far below what the physics step can hold.
constexpr int kMaxPowerUp = 99;
constexpr IntRule kIntRules[] = {
    {"Credit", &SaveData::Credit, 0, kMaxSaved, 0},
    {"HomeLevel", &SaveData::HomeLevel, 0, kMaxSaved, 0},
    {"DungeonLevel", &SaveData::DungeonLevel, 0, kMaxSaved, 0},
    {"DungeonScore", &SaveData::DungeonScore, 0, kMaxSaved, 0},
    {"RaceLevel", &SaveData::RaceLevel, 0, kMaxSaved, 0},
    {"BlastRange", &SaveData::BlastRange, 0, kMaxPowerUp, 0},
    {"ExtraBomb", &SaveData::ExtraBomb, 0, kMaxPowerUp, 0},
    {"SpeedShoes", &SaveData::SpeedShoes, 0, kMaxPowerUp, 0},
};

}  // namespace

std::string Game::Mend(SaveData& d) {
    std::string mended;
    auto note = [&](const char* name, int from, int to) {
        mended += std::string(mended.empty() ? "" : ", ") + name + " " + std::to_string(from) + " as " +
                  std::to_string(to);
    };
    for (const IntRule& r : kIntRules) {
        int& v = d.*r.member;
        if (v >= r.lo && v <= r.hi) continue;
        const int to = v < r.lo ? r.fallback : r.hi;
        note(r.name, v, to);
        v = to;
    }
    // An index outside its array reads as the first entry, which a fresh game owns.
    const std::pair<const char*, std::pair<int*, size_t>> indexes[] = {
        {"Character", {&d.Character, d.Characters.size()}}, {"Vehicle", {&d.Vehicle, d.Vehicles.size()}}};
    for (const auto& [name, entry] : indexes) {
        const auto [index, size] = entry;
        if (*index >= 0 && static_cast<size_t>(*index) < size) continue;
        note(name, *index, 0);
        *index = 0;
    }
    return mended;
}

std::string Game::TimeText(const bg::DateTime& time) { return bg::Format(time, bg::Culture::FromEnvironment()); }

bg::DateTime Game::ParseTimeText(const std::string& text) {
    if (auto t = bg::Parse(text, bg::Culture::FromEnvironment())) return *t;
    return bg::clock().Now();
}

void Game::Initialise() {
    Variable::Credit = 100;
    Variable::Characters.assign(kCharacterCount, false);
    Variable::Characters[0] = true;
    Variable::Character = 0;
    Variable::Vehicles.assign(kVehicleCount, false);
    Variable::Vehicles[0] = true;
    Variable::Vehicle = 0;
    Variable::HomeLevel = 0;
    Variable::TreePlanted.assign(kPlotCount, false);
    Variable::TreeHarvestTime.clear();
    for (size_t i = 0; i < kPlotCount; ++i) Variable::TreeHarvestTime.push_back(TimeText(bg::clock().Now()));
    Variable::SpeedShoes = Variable::DungeonLevel = Variable::DungeonScore = Variable::RaceLevel = 0;
    Variable::BlastRange = Variable::ExtraBomb = 0;
    Variable::GameFinished = Variable::FireSuit = Variable::PassThrough = Variable::RemoteDetonator = false;
    Variable::Sound = Variable::Music = Variable::Vibration = Variable::TargetVisibility = Variable::Ads = true;
}

std::vector<uint8_t> Game::Encode(const SaveData& d) {
    nrbf::ClassObject record;
    record.ClassName = "SaveData";
    record.LibraryName = kLibraryName;
    auto add = [&](std::string_view name, nrbf::Value v) { record.Members.push_back({std::string(name), std::move(v)}); };
    add("Credit", int32_t{d.Credit});
    add("Characters", BoolArray(d.Characters));
    add("Character", int32_t{d.Character});
    add("Vehicles", BoolArray(d.Vehicles));
    add("Vehicle", int32_t{d.Vehicle});
    add("HomeLevel", int32_t{d.HomeLevel});
    add("TreePlanted", BoolArray(d.TreePlanted));
    add("TreeHarvestTime", StringArray(d.TreeHarvestTime));
    add("DungeonLevel", int32_t{d.DungeonLevel});
    add("DungeonScore", int32_t{d.DungeonScore});
    add("RaceLevel", int32_t{d.RaceLevel});
    add("BlastRange", int32_t{d.BlastRange});
    add("ExtraBomb", int32_t{d.ExtraBomb});
    add("FireSuit", d.FireSuit);
    add("PassThrough", d.PassThrough);
    add("RemoteDetonator", d.RemoteDetonator);
    add("SpeedShoes", int32_t{d.SpeedShoes});
    add("GameFinished", d.GameFinished);
    add("Sound", d.Sound);
    add("Music", d.Music);
    add("Vibration", d.Vibration);
    add("TargetVisibility", d.TargetVisibility);
    add("Ads", d.Ads);
    return nrbf::Write(record);
}

std::optional<SaveData> Game::Decode(const std::vector<uint8_t>& bytes, std::string* error) {
    auto doc = nrbf::Read(bytes, error);
    if (!doc) return std::nullopt;
    const nrbf::ClassObject* record = nrbf::FindClass(doc->Root, "SaveData", kMembers);
    if (!record) {
        *error = "no SaveData record with the 23 members";
        return std::nullopt;
    }
    SaveData d;
    const Reader r{*record, error};
    if (!r.Int("Credit", d.Credit) || !r.Bools("Characters", d.Characters) || !r.Int("Character", d.Character) ||
        !r.Bools("Vehicles", d.Vehicles) || !r.Int("Vehicle", d.Vehicle) || !r.Int("HomeLevel", d.HomeLevel) ||
        !r.Bools("TreePlanted", d.TreePlanted) || !r.Strings("TreeHarvestTime", d.TreeHarvestTime) ||
        !r.Int("DungeonLevel", d.DungeonLevel) || !r.Int("DungeonScore", d.DungeonScore) ||
        !r.Int("RaceLevel", d.RaceLevel) || !r.Int("BlastRange", d.BlastRange) || !r.Int("ExtraBomb", d.ExtraBomb) ||
        !r.Bool("FireSuit", d.FireSuit) || !r.Bool("PassThrough", d.PassThrough) ||
        !r.Bool("RemoteDetonator", d.RemoteDetonator) || !r.Int("SpeedShoes", d.SpeedShoes) ||
        !r.Bool("GameFinished", d.GameFinished) || !r.Bool("Sound", d.Sound) || !r.Bool("Music", d.Music) ||
        !r.Bool("Vibration", d.Vibration) || !r.Bool("TargetVisibility", d.TargetVisibility) ||
        !r.Bool("Ads", d.Ads))
        return std::nullopt;
    return d;
}

SaveData Game::FromVariable() {
    SaveData d;
    d.Credit = Variable::Credit;
    d.Characters = Variable::Characters;
    d.Character = Variable::Character;
    d.Vehicles = Variable::Vehicles;
    d.Vehicle = Variable::Vehicle;
    d.HomeLevel = Variable::HomeLevel;
    d.TreePlanted = Variable::TreePlanted;
    d.TreeHarvestTime = Variable::TreeHarvestTime;
    d.DungeonLevel = Variable::DungeonLevel;
    d.DungeonScore = Variable::DungeonScore;
    d.RaceLevel = Variable::RaceLevel;
    d.BlastRange = Variable::BlastRange;
    d.ExtraBomb = Variable::ExtraBomb;
    d.FireSuit = Variable::FireSuit;
    d.PassThrough = Variable::PassThrough;
    d.RemoteDetonator = Variable::RemoteDetonator;
    d.SpeedShoes = Variable::SpeedShoes;
    d.GameFinished = Variable::GameFinished;
    d.Sound = Variable::Sound;
    d.Music = Variable::Music;
    d.Vibration = Variable::Vibration;
    d.TargetVisibility = Variable::TargetVisibility;
    d.Ads = Variable::Ads;
    return d;
}

void Game::ToVariable(const SaveData& d) {
    Variable::Credit = d.Credit;
    Variable::Characters = d.Characters;
    Variable::Character = d.Character;
    Variable::Vehicles = d.Vehicles;
    Variable::Vehicle = d.Vehicle;
    Variable::HomeLevel = d.HomeLevel;
    Variable::TreePlanted = d.TreePlanted;
    Variable::TreeHarvestTime = d.TreeHarvestTime;
    Variable::DungeonLevel = d.DungeonLevel;
    Variable::DungeonScore = d.DungeonScore;
    Variable::RaceLevel = d.RaceLevel;
    Variable::BlastRange = d.BlastRange;
    Variable::ExtraBomb = d.ExtraBomb;
    Variable::FireSuit = d.FireSuit;
    Variable::PassThrough = d.PassThrough;
    Variable::RemoteDetonator = d.RemoteDetonator;
    Variable::SpeedShoes = d.SpeedShoes;
    Variable::GameFinished = d.GameFinished;
    Variable::Sound = d.Sound;
    Variable::Music = d.Music;
    Variable::Vibration = d.Vibration;
    Variable::TargetVisibility = d.TargetVisibility;
    Variable::Ads = d.Ads;
}

void Game::Load() {
    const std::filesystem::path path = SavePath();
    if (const int removed = bg::RemoveStaleTemporaries(path))
        BG_LOG_INFO("save", "removed %d temporary files left by interrupted saves", removed);
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        Initialise();
        Save();
        return;
    }
    std::string error = "cannot read the file";
    std::optional<SaveData> data;
    if (auto bytes = bg::ReadFile(path)) data = Decode(*bytes, &error);
    if (!data) {
        const std::string suffix = ".corrupt-" + UtcStamp();
        Initialise();
        if (!bg::RenameAside(path, suffix)) {
            // Saving now would destroy the only copy; it stays for inspection until play saves.
            BG_LOG_WARN("save", "%s cannot be read (%s) nor moved aside; starting fresh, the next save replaces it",
                        path.c_str(), error.c_str());
            return;
        }
        BG_LOG_WARN("save", "%s cannot be read (%s); kept as %s%s, starting fresh", path.c_str(), error.c_str(),
                    path.filename().c_str(), suffix.c_str());
        Save();
        return;
    }
    // Arrays the game indexes must be long enough: a missing or short array is completed with fresh values.
    ExtendBools(data->Characters, kCharacterCount, true);
    ExtendBools(data->Vehicles, kVehicleCount, true);
    ExtendBools(data->TreePlanted, kPlotCount, false);
    while (data->TreeHarvestTime.size() < kPlotCount) data->TreeHarvestTime.push_back(TimeText(bg::clock().Now()));
    // The file stays as it is: the mended values reach it with the next save.
    if (const std::string mended = Mend(*data); !mended.empty())
        BG_LOG_WARN("save", "%s holds values the game cannot use; read %s", path.c_str(), mended.c_str());
    ToVariable(*data);
}

bool Game::Save() {
    const std::vector<uint8_t> bytes = Encode(FromVariable());
    return bg::WriteFileAtomic(SavePath(), bytes);
}
