#pragma once

#include "core/variable.h"
#include "platform/fields.h"

// Sets up every load of the scene (the first one loads the save and makes the audio manager), activates
// the root of the current place, and turns game states into the panels and screens they show.
class ScrGameController : public bg::Component {
public:
    static constexpr const char* kTypeName = "ScrGameController";

    bg::TemplateRef AudioManager;
    bg::ObjectRef ScreenTransition;
    bg::ObjectRef World;
    bg::ObjectRef Dungeon;
    bg::ObjectRef RaceTrack;
    bg::ObjectRef ShopMenu;
    bg::ObjectRef BuffStore;
    bg::ObjectRef HomeUpgrade;
    bg::ObjectRef GardenUpgrade;
    bg::ObjectRef Info;
    bg::ObjectRef FailScreen;
    bg::ObjectRef WinScreen;
    float EnterTimer = 1;
    float FailTimer = 1;
    float WinTimer = 3;
    float Timer = 0;
    Variable::GameState StateIndex = Variable::GameState::Initialise;

    void OnCreate() override;
    void OnFrame() override;

    static void Describe(bg::FieldList<ScrGameController>& f);

private:
    void ResetPowerUps();
    void Show(Variable::GameState state, const bg::ObjectRef& panel);
    void Wait(Variable::GameState state, float wait, const bg::ObjectRef& screen);
};
