#pragma once

#include "core/variable.h"

#include <vector>

// The hub's root: places the player on entry or after a fall, publishes the scenery oscillators and
// unlocks one animal per finished world.
class ScrWorld : public bg::Component {
public:
    static constexpr const char* kTypeName = "ScrWorld";
    enum class State : int32_t { Start = 0, Respawn = 1, Null = 2 };

    bg::TransformRef WindEffect;
    bg::Color AmbientColor{0.55f, 0.6f, 0.7f, 1};
    bg::ObjectRef Player;
    bg::TransformRef ViewManager;
    bg::TransformRef StartPoint;
    bg::TransformRef RespawnPoint;
    float ScaleSpeed = 5;
    float SwayAmount = 1.25f;
    float SwayFrequency = 2.5f;
    std::vector<bg::ObjectRef> Animals;
    State StateIndex = State::Start;

    void OnStart() override;
    void OnFrame() override;
    void SetPlayer(const bg::Vec3& Position);

    static void Describe(bg::FieldList<ScrWorld>& f);
};

BG_ENUM_NAMES(ScrWorld::State, {ScrWorld::State::Start, "Start"}, {ScrWorld::State::Respawn, "Respawn"},
              {ScrWorld::State::Null, "Null"});
