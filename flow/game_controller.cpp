/*
 * Chooses which place a scene load shows, then mirrors the shared game state into panels and
 * screens. OnCreate reads the values in Variable, which outlive the scene, activates one root and
 * sets the state to Play. From then on other code requests things by writing
 * Variable::GameStateIndex, and OnFrame compares it with this component's StateIndex so that each
 * request is acted on once. Changing place means setting GameTypeIndex and activating the
 * transition, whose reload brings control back to OnCreate.
 */
#include "flow/game_controller.h"

#include "core/game.h"
#include "hub/world.h"
#include "platform/time.h"

#include <cmath>

void ScrGameController::Describe(bg::FieldList<ScrGameController>& f) {
    f.Add("AudioManager", &ScrGameController::AudioManager).Required();
    f.Add("ScreenTransition", &ScrGameController::ScreenTransition).Required();
    // OnCreate and OnFrame dereference the ScrWorld on this object without a null check, so the
    // object has to carry one.
    f.Add("World", &ScrGameController::World).Required().With<ScrWorld>();
    f.Add("Dungeon", &ScrGameController::Dungeon).Required();
    f.Add("RaceTrack", &ScrGameController::RaceTrack).Required();
    f.Add("ShopMenu", &ScrGameController::ShopMenu).Required();
    f.Add("BuffStore", &ScrGameController::BuffStore).Required();
    f.Add("HomeUpgrade", &ScrGameController::HomeUpgrade).Required();
    f.Add("GardenUpgrade", &ScrGameController::GardenUpgrade).Required();
    f.Add("Info", &ScrGameController::Info);
    f.Add("FailScreen", &ScrGameController::FailScreen).Required();
    f.Add("WinScreen", &ScrGameController::WinScreen).Required();
    f.Add("EnterTimer", &ScrGameController::EnterTimer).Min(0.0f);
    f.Add("FailTimer", &ScrGameController::FailTimer).Min(0.0f);
    f.Add("WinTimer", &ScrGameController::WinTimer).Min(0.0f);
    f.Add("Timer", &ScrGameController::Timer);
    f.Add("StateIndex", &ScrGameController::StateIndex);
}

void ScrGameController::ResetPowerUps() {
    Variable::SpeedShoes = 0;
    Variable::BlastRange = 0;
    Variable::ExtraBomb = 0;
    Variable::FireSuit = false;
    Variable::PassThrough = false;
    Variable::RemoteDetonator = false;
}

void ScrGameController::OnCreate() {
    bg::Scene& scene = *GetObject().GetScene();
    // The end of this method sets Play, so a later reload skips this block unless something has
    // put the state back to Initialise.
    if (Variable::GameStateIndex == Variable::GameState::Initialise) {
        Game::Load();
        bg::GameTime().targetFrameRate = Variable::FrameRate;
        // The pointer is kept in Variable, so an audio manager that already exists is reused
        // instead of doubled.
        if (!Variable::AudioManager) Variable::AudioManager = scene.Instantiate(*AudioManager.Get());
        // A save from the middle of a world resumes in the dungeon; a level that is a multiple of
        // StagesPerWorld resumes in the hub. With 5 stages per world, level 7 goes to the dungeon
        // and level 10 to the hub.
        if (Variable::DungeonLevel % Variable::StagesPerWorld != 0) {
            Variable::GameTypeIndex = Variable::GameType::Dungeon;
        } else {
            World->Get<ScrWorld>()->StateIndex = ScrWorld::State::Start;
        }
    }
    ScreenTransition->SetActive(true);
    // All three roots go off first, so whatever the scene had active, just the chosen one is left
    // on.
    World->SetActive(false);
    Dungeon->SetActive(false);
    RaceTrack->SetActive(false);
    switch (Variable::GameTypeIndex) {
        case Variable::GameType::RaceTrack:
            RaceTrack->SetActive(true);
            break;
        case Variable::GameType::Dungeon:
            Dungeon->SetActive(true);
            break;
        case Variable::GameType::World:
            // Power-ups last from stage to stage and are dropped on each load of the hub.
            ResetPowerUps();
            World->SetActive(true);
            break;
    }
    Variable::CreditCollected = 0;
    // Both numbers count from 1: with 5 stages per world, level 12 is world 3, stage 3.
    Variable::World = static_cast<int>(std::floor(static_cast<float>(Variable::DungeonLevel) /
                                                  static_cast<float>(Variable::StagesPerWorld))) +
                      1;
    Variable::Stage = Variable::DungeonLevel % Variable::StagesPerWorld + 1;
    Variable::GameStateIndex = Variable::GameState::Play;
}

// StateIndex works as a latch: the panel is activated on the first frame of the state and not
// again while it lasts, so a panel that closes itself is not reopened. Passing through Play
// releases the latch.
void ScrGameController::Show(Variable::GameState state, const bg::ObjectRef& panel) {
    if (StateIndex == state) return;
    StateIndex = state;
    panel->SetActive(true);
}

void ScrGameController::Wait(Variable::GameState state, float wait, const bg::ObjectRef& screen) {
    if (StateIndex == state) return;
    Timer += bg::GameTime().deltaTime;
    // The comparison is strict, so with Timer starting at 0 even a wait of 0 needs a frame with
    // some elapsed time.
    if (Timer > wait) {
        StateIndex = state;
        screen->SetActive(true);
    }
}

void ScrGameController::OnFrame() {
    using GS = Variable::GameState;
    switch (Variable::GameStateIndex) {
        case GS::Play:
            StateIndex = GS::Play;
            break;
        case GS::EnterDungeon:
            if (StateIndex != GS::EnterDungeon) {
                Timer += bg::GameTime().deltaTime;
                if (Timer > EnterTimer) {
                    StateIndex = GS::EnterDungeon;
                    // Must be set before the transition reloads the scene, because the next
                    // OnCreate picks the root from it.
                    Variable::GameTypeIndex = Variable::GameType::Dungeon;
                    ScreenTransition->SetActive(true);
                }
            }
            break;
        case GS::HomeUpgrade:
            Show(GS::HomeUpgrade, HomeUpgrade);
            break;
        case GS::GardenUpgrade:
            Show(GS::GardenUpgrade, GardenUpgrade);
            break;
        case GS::VendingMachine:
            Show(GS::VendingMachine, BuffStore);
            break;
        case GS::ShopMenu:
            Show(GS::ShopMenu, ShopMenu);
            break;
        case GS::Fail:
            switch (Variable::GameTypeIndex) {
                case Variable::GameType::Dungeon:
                    Wait(GS::Fail, FailTimer, FailScreen);
                    break;
                case Variable::GameType::World:
                    World->Get<ScrWorld>()->StateIndex = ScrWorld::State::Respawn;
                    // The hub has no fail screen; going straight back to Play makes this a single
                    // respawn request rather than one per frame.
                    Variable::GameStateIndex = GS::Play;
                    break;
                case Variable::GameType::RaceTrack:
                    break;
            }
            break;
        case GS::Win:
            Wait(GS::Win, WinTimer, WinScreen);
            break;
        case GS::ScreenTransition:
            if (StateIndex != GS::ScreenTransition) {
                StateIndex = GS::ScreenTransition;
                ScreenTransition->SetActive(true);
            }
            break;
        case GS::Initialise:
        case GS::Settings:
        case GS::EnterRace:
        case GS::Info:
            break;
    }
    // Time in frames at the target rate: with FrameRate 60, a frame of 1/60 s gives 1 and one of
    // 1/30 s gives 2. Speeds multiplied by it are therefore per target frame, not per second.
    Variable::DeltaTime = bg::GameTime().deltaTime * static_cast<float>(Variable::FrameRate);
}
