#include "dungeon/water.h"

#include "platform/time.h"

#include <cmath>

void ScrWater::Describe(bg::FieldList<ScrWater>& f) {
    f.Add("Model", &ScrWater::Model);
    f.Add("WaveAmount", &ScrWater::WaveAmount);
    f.Add("WaveFrequency", &ScrWater::WaveFrequency);
    f.Add("Position", &ScrWater::Position);
    f.Add("Rotation", &ScrWater::Rotation);
}

void ScrWater::OnFrame() {
    if (!Model) return;
    const float t = static_cast<float>(bg::GameTime().elapsed);
    Position.y = WaveAmount.y * std::sin(WaveFrequency.y * t);
    Model->localPosition = Position;
    Rotation.x = WaveAmount.x * std::sin(WaveFrequency.x * t);
    Rotation.z = WaveAmount.z * std::sin(WaveFrequency.z * t);
    // World, not local: the generator turns tiles by 0 or 90 degrees, and the surface must not follow.
    Model->SetEulerAngles(Rotation);
}
