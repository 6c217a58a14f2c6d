#pragma once

// The save file: one MS-NRBF stream whose root is the SaveData record, in <data folder>/Save.dat.

#include "platform/clock.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct SaveData {
    int Credit = 0;
    std::vector<bool> Characters;
    int Character = 0;
    std::vector<bool> Vehicles;
    int Vehicle = 0;
    int HomeLevel = 0;
    std::vector<bool> TreePlanted;
    std::vector<std::string> TreeHarvestTime;
    int DungeonLevel = 0;
    int DungeonScore = 0;
    int RaceLevel = 0;
    int BlastRange = 0;
    int ExtraBomb = 0;
    bool FireSuit = false;
    bool PassThrough = false;
    bool RemoteDetonator = false;
    int SpeedShoes = 0;
    bool GameFinished = false;
    bool Sound = false;
    bool Music = false;
    bool Vibration = false;
    bool TargetVisibility = false;
    bool Ads = false;
};

class Game {
public:
    Game() = delete;

    // Array lengths the game indexes; shorter arrays read from a file are extended to these.
    static constexpr size_t kCharacterCount = 36;
    static constexpr size_t kVehicleCount = 12;
    static constexpr size_t kPlotCount = 9;

    // An array of count entries of which only the first is owned (the fresh game's characters, vehicles).
    static std::vector<bool> FirstOwned(size_t count);
    // Fresh-game values into Variable; does not save.
    static void Initialise();
    // Reads the save file into Variable, or starts fresh and saves when there is none. A file that
    // cannot be read as SaveData is moved aside to Save.dat.corrupt-<UTC time> and fresh values saved.
    static void Load();
    // Writes Variable's persisted members, crash-safe; a failed write is logged and play goes on.
    static bool Save();

    static void SetDataFolder(std::filesystem::path folder) { dataFolder_ = std::move(folder); }
    static const std::filesystem::path& DataFolder() { return dataFolder_; }
    // The data folder's text followed by "/Save.dat".
    static std::filesystem::path SavePath() { return dataFolder_.string() + "/Save.dat"; }

    // The codec on its own, for tests and tools.
    static std::vector<uint8_t> Encode(const SaveData& data);
    static std::optional<SaveData> Decode(const std::vector<uint8_t>& bytes, std::string* error);
    // Replaces values the game cannot use (a negative level, an index outside its array) by the
    // conservative reading; arrays must already have their full length. Returns what was changed
    // ("DungeonLevel -3 as 0, Vehicle 40 as 0"), empty when nothing was.
    static std::string Mend(SaveData& data);
    static SaveData FromVariable();
    static void ToVariable(const SaveData& data);

    // Harvest times are wall-clock texts in the current culture's general date-time form.
    static std::string TimeText(const bg::DateTime& time);
    // A text that does not parse in the current culture reads as now, so a changed locale never crashes.
    static bg::DateTime ParseTimeText(const std::string& text);

private:
    static inline std::filesystem::path dataFolder_ = ".";
};
