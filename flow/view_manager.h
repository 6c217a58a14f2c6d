#pragma once

#include "core/variable.h"

// The camera rig: follows the player over the ground with a smooth lag, and widens the camera's view on
// screens narrower than the reference so about the same width of the world shows.
class ScrViewManager : public bg::Component {
public:
    static constexpr const char* kTypeName = "ScrViewManager";

    bg::TransformRef Player;
    float Smoothness = 0.125f;
    bg::Vec3 Position{0, 0, 0};

    void OnStart() override;
    void OnPhysicsStep() override;

    static void Describe(bg::FieldList<ScrViewManager>& f);
};
