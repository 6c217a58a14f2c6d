/*
 * Moves the camera rig after the player: OnStart snaps it into place, and each physics step covers
 * part of the remaining distance. Only x and z come from the player, so the height stays as set in
 * Position.
 */
#include "flow/view_manager.h"

#include "platform/render.h"

#include <algorithm>

void ScrViewManager::Describe(bg::FieldList<ScrViewManager>& f) {
    f.Add("Player", &ScrViewManager::Player);
    f.Add("Smoothness", &ScrViewManager::Smoothness);
    f.Add("Position", &ScrViewManager::Position);
}

void ScrViewManager::OnStart() {
    if (bg::Camera* camera = bg::Camera::Main()) {
        const float reference = Variable::ScreenResolution.x / Variable::ScreenResolution.y;
        // With a reference of 0.5625 and 60 degrees, an aspect of 0.5 gives 67.5 degrees.
        camera->fieldOfView = reference * camera->fieldOfView / camera->Aspect();
    }
    if (Player) {
        const bg::Vec3 p = Player->Position();
        Position.x = p.x;
        Position.z = p.z;
    }
    GetTransform().SetPosition(Position);
}

void ScrViewManager::OnPhysicsStep() {
    if (Player) {
        const bg::Vec3 p = Player->Position();
        Position.x = p.x;
        Position.z = p.z;
    }
    // Clamped so that a long frame stops at the target instead of passing it.
    const float t = std::clamp(Smoothness * Variable::DeltaTime, 0.0f, 1.0f);
    const bg::Vec3 current = GetTransform().Position();
    GetTransform().SetPosition(current + (Position - current) * t);
}
