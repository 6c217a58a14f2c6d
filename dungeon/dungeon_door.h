#pragma once

#include "core/variable.h"

#include <vector>

// The exit door under a wall: shows itself once the wall is gone, opens after a delay, lets the player
// leave and releases an enemy when an explosion reaches it open.
class ScrDungeonDoor : public bg::Component {
public:
    static constexpr const char* kTypeName = "ScrDungeonDoor";
    enum class State : int32_t { Initialise = 0, Hidden = 1, Open = 2, Opened = 3, Enter = 4, Entered = 5, Hit = 6 };

    bg::ObjectRef Wall;
    bg::TemplateRef Enemy;
    std::vector<bg::ObjectRef> Parts;
    bg::TransformRef TopDoor;
    bg::ObjectRef EnterEffect;
    float OpenSpeed = 1;
    float Angle = 0;
    float OpenTimer = 1;
    float Timer = 0;
    State StateIndex = State::Initialise;

    void OnStart() override;
    void OnFrame() override;

    static void Describe(bg::FieldList<ScrDungeonDoor>& f);

private:
    void SetTrigger(bool on);
};

BG_ENUM_NAMES(ScrDungeonDoor::State, {ScrDungeonDoor::State::Initialise, "Initialise"},
              {ScrDungeonDoor::State::Hidden, "Hidden"}, {ScrDungeonDoor::State::Open, "Open"},
              {ScrDungeonDoor::State::Opened, "Opened"}, {ScrDungeonDoor::State::Enter, "Enter"},
              {ScrDungeonDoor::State::Entered, "Entered"}, {ScrDungeonDoor::State::Hit, "Hit"});
