#include "core/game.h"

#include "core/saved_state.h"
#include "core/variable.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/nrbf.h"

#include <array>
#include <ctime>

namespace nrbf = bg::nrbf;

namespace {

// The file's member names in order, for finding the record.
const std::vector<std::string_view>& MemberNames() {
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> out;
        ForEachSavedMember([&](const auto& m) { out.push_back(m.name); });
        return out;
    }();
    return names;
}

constexpr const char* kLibraryName = "Blastgrid, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";

nrbf::Value Stored(int v) { return nrbf::Value(int32_t{v}); }
nrbf::Value Stored(bool v) { return nrbf::Value(v); }
nrbf::Value BoolArray(const std::vector<bool>& v);
nrbf::Value StringArray(const std::vector<std::string>& v);
nrbf::Value Stored(const std::vector<bool>& v) { return BoolArray(v); }
nrbf::Value Stored(const std::vector<std::string>& v) { return StringArray(v); }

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

    bool Read(const char* name, int& out) const { return Int(name, out); }
    bool Read(const char* name, bool& out) const { return Bool(name, out); }
    bool Read(const char* name, std::vector<bool>& out) const { return Bools(name, out); }
    bool Read(const char* name, std::vector<std::string>& out) const { return Strings(name, out); }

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

template <class T>
void Complete(T&, const SavedMember<T>&) {}
// An absent array reads as the fresh game's; a short one is completed with the fresh game's entries; a
// long one is kept as read.
template <class E>
void Complete(std::vector<E>& v, const SavedMember<std::vector<E>>& m) {
    if (v.size() >= m.length) return;
    const std::vector<E> fresh = m.fresh();
    if (v.empty()) {
        v = fresh;
        return;
    }
    v.insert(v.end(), fresh.begin() + static_cast<std::ptrdiff_t>(v.size()), fresh.end());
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

std::vector<bool> Game::FirstOwned(size_t count) {
    std::vector<bool> v(count, false);
    if (count > 0) v[0] = true;
    return v;
}

void Game::Initialise() {
    ForEachSavedMember([](const auto& m) { *m.variable = m.fresh(); });
}

std::vector<uint8_t> Game::Encode(const SaveData& d) {
    nrbf::ClassObject record;
    record.ClassName = "SaveData";
    record.LibraryName = kLibraryName;
    ForEachSavedMember([&](const auto& m) { record.Members.push_back({m.name, Stored(d.*m.data)}); });
    return nrbf::Write(record);
}

std::optional<SaveData> Game::Decode(const std::vector<uint8_t>& bytes, std::string* error) {
    auto doc = nrbf::Read(bytes, error);
    if (!doc) return std::nullopt;
    const nrbf::ClassObject* record = nrbf::FindClass(doc->Root, "SaveData", MemberNames());
    if (!record) {
        *error = "no SaveData record with the 23 members";
        return std::nullopt;
    }
    SaveData d;
    const Reader r{*record, error};
    bool read = true;
    ForEachSavedMember([&](const auto& m) { read = read && r.Read(m.name, d.*m.data); });
    if (!read) return std::nullopt;
    return d;
}

SaveData Game::FromVariable() {
    SaveData d;
    ForEachSavedMember([&](const auto& m) { d.*m.data = *m.variable; });
    return d;
}

void Game::ToVariable(const SaveData& d) {
    ForEachSavedMember([&](const auto& m) { *m.variable = d.*m.data; });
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
    ForEachSavedMember([&](const auto& m) { Complete((*data).*m.data, m); });
    // The file stays as it is: the mended values reach it with the next save.
    if (const std::string mended = Mend(*data); !mended.empty())
        BG_LOG_WARN("save", "%s holds values the game cannot use; read %s", path.c_str(), mended.c_str());
    ToVariable(*data);
}

bool Game::Save() {
    const std::vector<uint8_t> bytes = Encode(FromVariable());
    return bg::WriteFileAtomic(SavePath(), bytes);
}
