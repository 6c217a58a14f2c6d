#include "core/variable.h"

using bg::Json;

namespace {
Json Vec(const bg::Vec2& v) { return bg::DumpFloats(&v.x, 2); }
Json Vec(const bg::Vec3& v) { return bg::DumpFloats(&v.x, 3); }
Json Num(float f) { return bg::FieldTraits<float>::Dump(f); }
template <class T>
Json Array(const std::vector<T>& v) {
    Json a = Json::array();
    for (const auto& e : v) a.push_back(static_cast<T>(e));
    return a;
}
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
    Credit = 0;
    Characters.clear();
    Character = 0;
    Vehicles.clear();
    Vehicle = HomeLevel = 0;
    TreePlanted.clear();
    TreeHarvestTime.clear();
    DungeonLevel = DungeonScore = RaceLevel = BlastRange = ExtraBomb = 0;
    FireSuit = PassThrough = RemoteDetonator = false;
    SpeedShoes = 0;
    GameFinished = Sound = Music = Vibration = TargetVisibility = Ads = false;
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
    j["Credit"] = Credit;
    j["Characters"] = Array<bool>(Characters);
    j["Character"] = Character;
    j["Vehicles"] = Array<bool>(Vehicles);
    j["Vehicle"] = Vehicle;
    j["HomeLevel"] = HomeLevel;
    j["TreePlanted"] = Array<bool>(TreePlanted);
    j["TreeHarvestTime"] = Array<std::string>(TreeHarvestTime);
    j["DungeonLevel"] = DungeonLevel;
    j["DungeonScore"] = DungeonScore;
    j["RaceLevel"] = RaceLevel;
    j["BlastRange"] = BlastRange;
    j["ExtraBomb"] = ExtraBomb;
    j["FireSuit"] = FireSuit;
    j["PassThrough"] = PassThrough;
    j["RemoteDetonator"] = RemoteDetonator;
    j["SpeedShoes"] = SpeedShoes;
    j["GameFinished"] = GameFinished;
    j["Sound"] = Sound;
    j["Music"] = Music;
    j["Vibration"] = Vibration;
    j["TargetVisibility"] = TargetVisibility;
    j["Ads"] = Ads;
    j["AnalogDirection"] = Vec(AnalogDirection);
    j["AnalogAngle"] = Num(AnalogAngle);
    j["InputStateIndex"] = bg::EnumName(InputStateIndex);
    j["GameTypeIndex"] = bg::EnumName(GameTypeIndex);
    j["GameStateIndex"] = bg::EnumName(GameStateIndex);
    return j;
}
