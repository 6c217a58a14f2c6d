#pragma once

// The 23 saved members, declared once: the file's member name, the SaveData member, the Variable member,
// the fresh game's value and, for arrays, the length the game indexes. The reset, --print-state, the
// stream's encode and decode and the copies between SaveData and Variable all walk this one list, in the
// file's member order.

#include "core/game.h"
#include "core/variable.h"

#include <string>
#include <vector>

template <class T>
struct SavedMember {
    const char* name;
    T SaveData::*data;
    T* variable;
    // The fresh game's value, made when asked (harvest times read the clock).
    T (*fresh)();
    size_t length = 0;  // arrays: the length the game indexes; 0 otherwise
};

// Calls visit(member) for each saved member in file order; visit takes any SavedMember<T>.
template <class Visit>
void ForEachSavedMember(Visit&& visit) {
    using Bools = std::vector<bool>;
    using Texts = std::vector<std::string>;
    visit(SavedMember<int>{"Credit", &SaveData::Credit, &Variable::Credit, [] { return 100; }});
    visit(SavedMember<Bools>{"Characters", &SaveData::Characters, &Variable::Characters,
                             [] { return Game::FirstOwned(Game::kCharacterCount); }, Game::kCharacterCount});
    visit(SavedMember<int>{"Character", &SaveData::Character, &Variable::Character, [] { return 0; }});
    visit(SavedMember<Bools>{"Vehicles", &SaveData::Vehicles, &Variable::Vehicles,
                             [] { return Game::FirstOwned(Game::kVehicleCount); }, Game::kVehicleCount});
    visit(SavedMember<int>{"Vehicle", &SaveData::Vehicle, &Variable::Vehicle, [] { return 0; }});
    visit(SavedMember<int>{"HomeLevel", &SaveData::HomeLevel, &Variable::HomeLevel, [] { return 0; }});
    visit(SavedMember<Bools>{"TreePlanted", &SaveData::TreePlanted, &Variable::TreePlanted,
                             [] { return Bools(Game::kPlotCount, false); }, Game::kPlotCount});
    visit(SavedMember<Texts>{"TreeHarvestTime", &SaveData::TreeHarvestTime, &Variable::TreeHarvestTime,
                             [] { return Texts(Game::kPlotCount, Game::TimeText(bg::clock().Now())); },
                             Game::kPlotCount});
    visit(SavedMember<int>{"DungeonLevel", &SaveData::DungeonLevel, &Variable::DungeonLevel, [] { return 0; }});
    visit(SavedMember<int>{"DungeonScore", &SaveData::DungeonScore, &Variable::DungeonScore, [] { return 0; }});
    visit(SavedMember<int>{"RaceLevel", &SaveData::RaceLevel, &Variable::RaceLevel, [] { return 0; }});
    visit(SavedMember<int>{"BlastRange", &SaveData::BlastRange, &Variable::BlastRange, [] { return 0; }});
    visit(SavedMember<int>{"ExtraBomb", &SaveData::ExtraBomb, &Variable::ExtraBomb, [] { return 0; }});
    visit(SavedMember<bool>{"FireSuit", &SaveData::FireSuit, &Variable::FireSuit, [] { return false; }});
    visit(SavedMember<bool>{"PassThrough", &SaveData::PassThrough, &Variable::PassThrough, [] { return false; }});
    visit(SavedMember<bool>{"RemoteDetonator", &SaveData::RemoteDetonator, &Variable::RemoteDetonator,
                            [] { return false; }});
    visit(SavedMember<int>{"SpeedShoes", &SaveData::SpeedShoes, &Variable::SpeedShoes, [] { return 0; }});
    visit(SavedMember<bool>{"GameFinished", &SaveData::GameFinished, &Variable::GameFinished, [] { return false; }});
    visit(SavedMember<bool>{"Sound", &SaveData::Sound, &Variable::Sound, [] { return true; }});
    visit(SavedMember<bool>{"Music", &SaveData::Music, &Variable::Music, [] { return true; }});
    visit(SavedMember<bool>{"Vibration", &SaveData::Vibration, &Variable::Vibration, [] { return true; }});
    visit(SavedMember<bool>{"TargetVisibility", &SaveData::TargetVisibility, &Variable::TargetVisibility,
                            [] { return true; }});
    visit(SavedMember<bool>{"Ads", &SaveData::Ads, &Variable::Ads, [] { return true; }});
}
