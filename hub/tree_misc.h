#pragma once

#include "core/variable.h"

// A decorative tree that sways with the garden's trees, from the hub's shared sway.
class ScrTreeMisc : public bg::Component {
public:
    static constexpr const char* kTypeName = "ScrTreeMisc";

    bg::TransformRef Model;
    bg::Vec3 Rotation{0, 0, 0};

    void OnFrame() override;

    // The hub's sway as Euler angles (0, 0, s), shared with the garden's trees; still before the hub
    // publishes it.
    static bg::Vec3 Sway();

    static void Describe(bg::FieldList<ScrTreeMisc>& f) {
        f.Add("Model", &ScrTreeMisc::Model);
        f.Add("Rotation", &ScrTreeMisc::Rotation);
    }
};
