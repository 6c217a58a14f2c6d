#pragma once

#include "core/variable.h"

#include <vector>

// The player's home in the hub: shows the building of the home level, plays a dust effect while it
// grows, and from level 2 parks the vehicle chosen in the shop beside it.
class ScrHome : public bg::Component {
public:
    static constexpr const char* kTypeName = "ScrHome";
    enum class State : int32_t { Idle = 0, ExpandHome = 1, ConstructionTime = 2 };

    std::vector<bg::ObjectRef> Buildings;
    int Level = 0;
    std::vector<bg::ObjectRef> DustParticles;
    std::vector<bg::ObjectRef> Vehicles;
    int VehicleIndex = 0;
    State StateIndex = State::Idle;

    void OnStart() override;
    void OnFrame() override;

    void SetHome(int Index);
    void SetDustParticle(int Index);
    void SetVehicle();

    static void Describe(bg::FieldList<ScrHome>& f);
};

BG_ENUM_NAMES(ScrHome::State, {ScrHome::State::Idle, "Idle"}, {ScrHome::State::ExpandHome, "ExpandHome"},
              {ScrHome::State::ConstructionTime, "ConstructionTime"});
