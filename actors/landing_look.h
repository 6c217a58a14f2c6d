#pragma once

#include "core/variable.h"

// Makes the player land with weight: when it arrives in a scene its body drops in from above, stretched as
// it falls, and squashes on touch-down; when it is put down somewhere new at once (the start cell of a
// stage, a door's far side) it squashes where it stands. Drawn over whatever pose the animator set this
// frame and only on the body, whose legs hang from it: the root, its collider, the timing of play and the
// saved state never change.
class ScrLandingLook : public bg::Component {
public:
    static constexpr const char* kTypeName = "ScrLandingLook";

    bg::ObjectRef Body;
    float DropHeight = 0.9f;     // above its place when it arrives
    float DropTime = 0.28f;      // seconds from there to the ground
    float Duration = 0.36f;      // seconds of squash and rebound after touch-down
    float Amount = 0.24f;        // squash at touch-down, a fraction of the height
    float JumpDistance = 0.6f;   // a move of more than this in one frame is a landing, not a step
    float Since = 0;             // seconds since touch-down, negative while it drops in
    bool Landing = false;
    bg::Vec3 LastPosition{0, 0, 0};

    void OnStart() override;
    void OnLateFrame() override;

    // The body's look `since` seconds after touch-down: x lifts it (world units), y squashes it (a fraction
    // of its height, below zero a stretch).
    bg::Vec2 Look(float since) const;

    static void Describe(bg::FieldList<ScrLandingLook>& f);

private:
    // The pose the animator left, and what this drew over it: a frame in which nothing rewrote the body
    // starts again from that pose, so the look never piles up.
    bool drawn_ = false;
    bg::Vec3 poseScale_{1, 1, 1}, posePosition_{0, 0, 0};
    bg::Vec3 drawnScale_{1, 1, 1}, drawnPosition_{0, 0, 0};
};
