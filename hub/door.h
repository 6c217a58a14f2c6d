#pragma once

#include "core/variable.h"

// A swinging hub door: the player's contact opens it by a quarter turn; it shuts once the player is away.
class ScrDoor : public bg::Component {
public:
    static constexpr const char* kTypeName = "ScrDoor";
    enum class State : int32_t { Opening = 0, Opened = 1, Closing = 2, Closed = 3 };

    bg::TransformRef Player;
    bg::Vec2 Direction{0, 1};
    float Distance = 2 * 0.8f;
    float Speed = 0.25f;
    bg::Vec3 Rotation{0, 0, 0};
    bg::Vec3 ClosedRotation{0, 0, 0};
    bg::Vec3 OpenedRotation{0, 0, 0};
    State StateIndex = State::Closed;

    void OnStart() override;
    void OnFrame() override;

    static void Describe(bg::FieldList<ScrDoor>& f);
};

BG_ENUM_NAMES(ScrDoor::State, {ScrDoor::State::Opening, "Opening"}, {ScrDoor::State::Opened, "Opened"},
              {ScrDoor::State::Closing, "Closing"}, {ScrDoor::State::Closed, "Closed"});

// A trigger volume that names the game state the player asks for by walking in.
class ScrEntrance : public bg::Component {
public:
    static constexpr const char* kTypeName = "ScrEntrance";

    Variable::GameState GameStateIndex = Variable::GameState::Play;

    static void Describe(bg::FieldList<ScrEntrance>& f) { f.Add("GameStateIndex", &ScrEntrance::GameStateIndex); }
};
