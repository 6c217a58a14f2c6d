#include "hub/home.h"

#include <algorithm>

namespace {

// Shows entry clamp(index, 0, count − 1) alone; levels and vehicle numbers past the end show the last.
void ShowOnly(const std::vector<bg::ObjectRef>& objects, int index) {
    if (objects.empty()) return;
    for (const bg::ObjectRef& o : objects)
        if (o) o->SetActive(false);
    const size_t shown = static_cast<size_t>(std::clamp(index, 0, static_cast<int>(objects.size()) - 1));
    if (objects[shown]) objects[shown]->SetActive(true);
}

}  // namespace

void ScrHome::Describe(bg::FieldList<ScrHome>& f) {
    f.Add("Buildings", &ScrHome::Buildings).MinCount(1).Required();
    f.Add("Level", &ScrHome::Level);
    f.Add("DustParticles", &ScrHome::DustParticles).MinCount(1).Required();
    f.Add("Vehicles", &ScrHome::Vehicles).MinCount(1).Required();
    f.Add("VehicleIndex", &ScrHome::VehicleIndex);
    f.Add("StateIndex", &ScrHome::StateIndex);
}

void ScrHome::SetHome(int Index) {
    ShowOnly(Buildings, Index);
}

void ScrHome::SetDustParticle(int Index) {
    ShowOnly(DustParticles, Index);
}

void ScrHome::SetVehicle() {
    // Below level 2 the vehicles are left as they are: they start hidden, so none is parked yet.
    if (Level < 2) return;
    ShowOnly(Vehicles, VehicleIndex);
}

void ScrHome::OnStart() {
    Level = Variable::HomeLevel;
    SetHome(Level);
    VehicleIndex = Variable::Vehicle;
    SetVehicle();
}

void ScrHome::OnFrame() {
    switch (StateIndex) {
        case State::Idle:
            if (VehicleIndex != Variable::Vehicle) {
                VehicleIndex = Variable::Vehicle;
                SetVehicle();
            }
            break;
        case State::ExpandHome:
            if (Level != Variable::HomeLevel) {
                Level = Variable::HomeLevel;
                SetHome(Level);
                SetDustParticle(Level - 1);
                SetVehicle();
            }
            StateIndex = State::ConstructionTime;
            break;
        case State::ConstructionTime: {
            if (DustParticles.empty()) {
                StateIndex = State::Idle;
                break;
            }
            const int last = static_cast<int>(DustParticles.size()) - 1;
            const bg::ObjectRef& dust = DustParticles[static_cast<size_t>(std::clamp(Level - 1, 0, last))];
            // The effect switches its own object off when it has played; that ends the construction.
            if (!dust || !dust->ActiveSelf()) StateIndex = State::Idle;
            break;
        }
    }
}
