/*
 * Keeps the game's state as static inline data, so all source files share one copy without
 * separate definitions. The persisted block is mirrored by SaveData and tied to it by the list in
 * core/saved_state.h, through which Game copies values in and out. The name tables at the end give
 * the enumerations their text for ToJson.
 */
#pragma once

// The game's process-wide state. Every member outlives scene reloads; components talk to each other
// mostly by writing these and reacting to them each frame.

#include "platform/fields.h"
#include "platform/math.h"
#include "platform/scene.h"

#include <string>
#include <vector>

// A new persisted member also needs a SaveData member and an entry in ForEachSavedMember, or it is
// neither saved, reset nor dumped. The initialisers here are repeated in ResetToStartValues and
// have to change together with it.
class Variable {
public:
    Variable() = delete;

    enum class GameType : int32_t { World = 0, Dungeon = 1, RaceTrack = 2 };
    enum class GameState : int32_t {
        Initialise = 0,
        Play = 1,
        Settings = 2,
        EnterDungeon = 3,
        EnterRace = 4,
        HomeUpgrade = 5,
        GardenUpgrade = 6,
        VendingMachine = 7,
        Info = 8,
        ShopMenu = 9,
        Fail = 10,
        Win = 11,
        ScreenTransition = 12,
    };
    enum class InputState : int32_t { None = 0, Initialise = 1, Analog = 2, Button = 3, Null = 4 };

    static inline int FrameRate = 60;
    static inline bg::Vec2 ScreenResolution{720, 1280};
    static inline float CellSize = 0.8f;
    static inline int StagesPerWorld = 8;
    // May be null, in which case Function::SoundPlay and SoundStop do nothing.
    static inline bg::ObjectRef AudioManager;
    static inline float DeltaTime = 0;
    static inline std::vector<bg::Vec3> SineValue;
    static inline int World = 0;
    static inline int Stage = 0;
    static inline int Score = 0;
    static inline int CreditCollected = 0;
    static inline int Combo = 0;
    // Persisted, from Credit through Ads.
    static inline int Credit = 0;
    // Empty until Game::Initialise or Game::Load fills it, so it must not be indexed before one of
    // them has run. After either it has at least Game::kCharacterCount entries.
    static inline std::vector<bool> Characters;
    // An index into Characters. Loading turns one outside the array into 0, the entry a fresh game
    // owns.
    static inline int Character = 0;
    static inline std::vector<bool> Vehicles;
    static inline int Vehicle = 0;
    static inline int HomeLevel = 0;
    static inline std::vector<bool> TreePlanted;
    // One text per plot, alongside TreePlanted. The texts follow the current culture's format, so
    // write them with Game::TimeText and read them with Game::ParseTimeText.
    static inline std::vector<std::string> TreeHarvestTime;
    static inline int DungeonLevel = 0;
    static inline int DungeonScore = 0;
    static inline int RaceLevel = 0;
    // Loading limits this, ExtraBomb and SpeedShoes to 0 through 99: a stored 150 is read as 99
    // and -3 as 0. Nothing here enforces that range during play.
    static inline int BlastRange = 0;
    static inline int ExtraBomb = 0;
    static inline bool FireSuit = false;
    static inline bool PassThrough = false;
    static inline bool RemoteDetonator = false;
    static inline int SpeedShoes = 0;
    static inline bool GameFinished = false;
    // Off only until the save is loaded: a fresh game turns on this and the other settings down to
    // Ads.
    static inline bool Sound = false;
    static inline bool Music = false;
    static inline bool Vibration = false;
    static inline bool TargetVisibility = false;
    static inline bool Ads = false;
    static inline bg::Vec2 AnalogDirection{0, 0};
    static inline float AnalogAngle = 0;
    static inline InputState InputStateIndex = InputState::None;
    static inline GameType GameTypeIndex = GameType::World;
    static inline GameState GameStateIndex = GameState::Initialise;

    // Back to the start values of a new process (tests run many "processes" in one).
    static void ResetToStartValues();
    // Every member by name, enumerations by their value names, vectors and arrays as JSON arrays.
    static bg::Json ToJson();
};

// These tables repeat the enumerators by hand, so a new one has to be added here as well as in the
// class.
BG_ENUM_NAMES(Variable::GameType, {Variable::GameType::World, "World"}, {Variable::GameType::Dungeon, "Dungeon"},
              {Variable::GameType::RaceTrack, "RaceTrack"});
BG_ENUM_NAMES(Variable::GameState, {Variable::GameState::Initialise, "Initialise"},
              {Variable::GameState::Play, "Play"}, {Variable::GameState::Settings, "Settings"},
              {Variable::GameState::EnterDungeon, "EnterDungeon"}, {Variable::GameState::EnterRace, "EnterRace"},
              {Variable::GameState::HomeUpgrade, "HomeUpgrade"},
              {Variable::GameState::GardenUpgrade, "GardenUpgrade"},
              {Variable::GameState::VendingMachine, "VendingMachine"}, {Variable::GameState::Info, "Info"},
              {Variable::GameState::ShopMenu, "ShopMenu"}, {Variable::GameState::Fail, "Fail"},
              {Variable::GameState::Win, "Win"}, {Variable::GameState::ScreenTransition, "ScreenTransition"});
BG_ENUM_NAMES(Variable::InputState, {Variable::InputState::None, "None"},
              {Variable::InputState::Initialise, "Initialise"}, {Variable::InputState::Analog, "Analog"},
              {Variable::InputState::Button, "Button"}, {Variable::InputState::Null, "Null"});
