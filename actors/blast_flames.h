#pragma once

#include "core/variable.h"

#include <vector>

// The fire a blast leaves on its cells: a puff per cell that swells and fades over about 0.4 s, each arm's
// cells lighting one after another as the arm grows. Drawn on its own object, so it outlives the explosion,
// whose hits keep their own short timing; it has no collider and touches nothing.
class ScrBlastFlames : public bg::Component {
public:
    static constexpr const char* kTypeName = "ScrBlastFlames";

    bg::TemplateRef Puff;
    float Duration = 0.4f;   // seconds a puff burns
    float SwellTime = 0.1f;  // seconds to its largest
    float PeakScale = 1.2f;
    float Stagger = 0.025f;  // seconds between neighbouring cells, the explosion's step
    float Timer = 0;
    std::vector<float> Delays;  // per puff, in child order

    void OnFrame() override;

    // One puff on the blast's own cell and one on every cell each arm reaches.
    void Light(const std::vector<bg::Vec3>& directions, const std::vector<float>& ranges);

    // A puff's scale and opacity t seconds after it lights.
    bg::Vec2 Look(float t) const;

    static void Describe(bg::FieldList<ScrBlastFlames>& f);
};
