#pragma once

#include "core/variable.h"

#include <string>
#include <vector>

// The marker of the cell where the next bomb goes: snaps under the player every frame and tells, every
// physics step, whether that cell is free, blocked or holds a bomb.
class ScrTarget : public bg::Component {
public:
    static constexpr const char* kTypeName = "ScrTarget";
    enum class State : int32_t { Free = 0, Blocked = 1, Bomb = 2 };

    bg::TransformRef Player;
    std::vector<std::string> BlockedSpaceTags;
    std::string BombTag = "Bomb";
    bg::ObjectRef Bomb;
    float ScaleAmount = 0.05f;
    float ScaleFrequency = 10;
    bool Visibility = false;
    State StateIndex = State::Free;

    void OnStart() override;
    void OnFrame() override;
    void OnPhysicsStep() override;
    void OnTriggerStay(bg::Object& other) override;

    void SetVisibility();

    static void Describe(bg::FieldList<ScrTarget>& f);

private:
    void ShowRenderers(bool show);
};

BG_ENUM_NAMES(ScrTarget::State, {ScrTarget::State::Free, "Free"}, {ScrTarget::State::Blocked, "Blocked"},
              {ScrTarget::State::Bomb, "Bomb"});
