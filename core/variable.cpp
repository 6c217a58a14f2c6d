/*
 * Resets the shared state and dumps it as JSON. Both functions name the unsaved members by hand
 * and reach the saved ones through ForEachSavedMember, so a new unsaved member needs a line in
 * each, while a new saved one needs an entry in that list.
 */
#include "core/variable.h"

#include "core/saved_state.h"

using bg::Json;

namespace {
// Reads the components as consecutive floats starting at x, so the vector types must keep them
// adjacent and in order.
Json Vec(const bg::Vec2& v) { return bg::DumpFloats(&v.x, 2); }
Json Vec(const bg::Vec3& v) { return bg::DumpFloats(&v.x, 3); }
Json Num(float f) { return bg::FieldTraits<float>::Dump(f); }
template <class T>
Json Array(const std::vector<T>& v) {
    Json a = Json::array();
    // The cast matters for std::vector<bool>, whose elements come out as proxy objects rather than
    // real bools.
    for (const auto& e : v) a.push_back(static_cast<T>(e));
    return a;
}
Json Saved(int v) { return v; }
Json Saved(bool v) { return v; }
Json Saved(const std::vector<bool>& v) { return Array<bool>(v); }
Json Saved(const std::vector<std::string>& v) { return Array<std::string>(v); }
}  // namespace

void Variable::ResetToStartValues() {
    FrameRate = 60;
    ScreenResolution = {720, 1280};
    CellSize = 0.8f;
    StagesPerWorld = 8;
    AudioManager = nullptr;
    DeltaTime = 0;
    SineValue.clear();
    World = Stage = Score = CreditCollected = Combo = 0;
    // Gives zero, false or empty, not the fresh game's values: Credit becomes 0 here but 100 after
    // Game::Initialise.
    ForEachSavedMember([](const auto& m) { *m.variable = {}; });
    AnalogDirection = {0, 0};
    AnalogAngle = 0;
    InputStateIndex = InputState::None;
    GameTypeIndex = GameType::World;
    GameStateIndex = GameState::Initialise;
}

Json Variable::ToJson() {
    Json j = Json::object();
    j["FrameRate"] = FrameRate;
    j["ScreenResolution"] = Vec(ScreenResolution);
    j["CellSize"] = Num(CellSize);
    j["StagesPerWorld"] = StagesPerWorld;
    j["AudioManager"] = AudioManager ? Json(AudioManager->Path()) : Json(nullptr);
    j["DeltaTime"] = Num(DeltaTime);
    Json sine = Json::array();
    for (const auto& v : SineValue) sine.push_back(Vec(v));
    j["SineValue"] = sine;
    j["World"] = World;
    j["Stage"] = Stage;
    j["Score"] = Score;
    j["CreditCollected"] = CreditCollected;
    j["Combo"] = Combo;
    ForEachSavedMember([&](const auto& m) { j[m.name] = Saved(*m.variable); });
    j["AnalogDirection"] = Vec(AnalogDirection);
    j["AnalogAngle"] = Num(AnalogAngle);
    j["InputStateIndex"] = bg::EnumName(InputStateIndex);
    j["GameTypeIndex"] = bg::EnumName(GameTypeIndex);
    j["GameStateIndex"] = bg::EnumName(GameStateIndex);
    return j;
}
