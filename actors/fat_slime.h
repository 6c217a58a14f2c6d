#pragma once

#include "core/variable.h"
#include "platform/animation.h"
#include "platform/physics.h"

// The big slime on the hub's plaza: sits still and keeps turning, slowly, to face the player.
class ScrFatSlime : public bg::Component {
public:
    static constexpr const char* kTypeName = "ScrFatSlime";

    bg::Ref<bg::Animator> AnimationController;
    bg::Ref<bg::RigidBody> RigidBody;
    bg::TransformRef Player;
    float TurnSpeed = 0.1f;
    bg::Vec3 Rotation{0, 0, 0};
    float Angle = 0;

    void OnStart() override;
    void OnFrame() override;
    void OnPhysicsStep() override;
    std::string CheckContent() const override;

    void SetOrientationXZ(const bg::Vec3& A, const bg::Vec3& B);

    static void Describe(bg::FieldList<ScrFatSlime>& f);
};
