#pragma once

#include "core/variable.h"
#include "platform/render.h"

#include <cstdint>
#include <vector>

// A sideways carousel of 3D item models in the shop: the row follows the finger, coasts on after the
// release and glides so that one item stands at the centre, larger and slowly turning. The shop says
// when the finger goes down on the drag area and comes up; the carousel reads the pointer itself.
class ScrItemsList : public bg::Component {
public:
    static constexpr const char* kTypeName = "ScrItemsList";
    enum class State : int32_t { Idle = 0, Init = 1, Scroll = 2, End = 3, Free = 4, Select = 5 };

    std::vector<bg::TransformRef> Items;
    bg::TransformRef List;
    bg::Ref<bg::Camera> View;
    float Spacing = 1;
    float MaxSpeed = 0.5f;
    float Dampening = 0.01f;
    float Speed = 0;
    float Direction = 1;
    float PositionX = 0;
    float TargetX = 0;
    float InputPositionX = 0;
    bg::Vec3 DefaultRotation{0, 0, 0};
    bg::Vec3 RotationSpeed{0, 1, 0};
    bg::Vec3 Rotation{0, 0, 0};
    float ScaleSpeed = 0.125f;
    float ScaleMax = 1;
    float ScaleMin = 0.6f;
    float Scale = 1;
    int Index = 0;
    State StateIndex = State::Idle;

    void OnStart() override;
    void OnLateFrame() override;

    static void Describe(bg::FieldList<ScrItemsList>& f);

private:
    float LastX() const { return Spacing * static_cast<float>(static_cast<int>(Items.size()) - 1); }
    bg::Transform* Item(int index) const;
};

BG_ENUM_NAMES(ScrItemsList::State, {ScrItemsList::State::Idle, "Idle"}, {ScrItemsList::State::Init, "Init"},
              {ScrItemsList::State::Scroll, "Scroll"}, {ScrItemsList::State::End, "End"},
              {ScrItemsList::State::Free, "Free"}, {ScrItemsList::State::Select, "Select"});
