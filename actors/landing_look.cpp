/*
 * Draws a drop and a squash over the animated body. OnStart begins the drop; OnLateFrame takes
 * back its last drawing if the pose was not rewritten, watches for sudden moves and applies what
 * Look returns for the current time.
 */
#include "actors/landing_look.h"

#include "platform/math.h"
#include "platform/time.h"

#include <algorithm>
#include <cmath>

void ScrLandingLook::Describe(bg::FieldList<ScrLandingLook>& f) {
    f.Add("Body", &ScrLandingLook::Body).Required();
    f.Add("DropHeight", &ScrLandingLook::DropHeight).Min(0.0f);
    // Look divides by this and by Duration, so neither may be zero.
    f.Add("DropTime", &ScrLandingLook::DropTime).Above(0.0f);
    f.Add("Duration", &ScrLandingLook::Duration).Above(0.0f);
    f.Add("Amount", &ScrLandingLook::Amount).Range(0.0f, 0.6f);
    f.Add("JumpDistance", &ScrLandingLook::JumpDistance).Above(0.0f);
    f.Add("Since", &ScrLandingLook::Since);
    f.Add("Landing", &ScrLandingLook::Landing);
    f.Add("LastPosition", &ScrLandingLook::LastPosition);
}

void ScrLandingLook::OnStart() {
    Landing = true;
    Since = -DropTime;
    LastPosition = GetTransform().Position();
}

bg::Vec2 ScrLandingLook::Look(float since) const {
    if (since < 0) {
        // Falling under a steady pull, a little longer the faster it goes.
        const float left = std::min(-since / DropTime, 1.0f);
        // Half-way through the drop left is 0.5, so the defaults put the body 0.225 up and stretch
        // it by 0.06.
        return {DropHeight * left * left, -0.12f * (1 - left)};
    }
    if (since >= Duration) return {0, 0};
    // Squashed at touch-down, one rebound into a stretch, settled by the end.
    const float t = since / Duration;
    // The defaults give 0.24 at touch-down, 0 after a fifth of the time, about -0.086 after two
    // fifths, and less than 0.02 beyond three fifths.
    return {0, Amount * (1 - t) * (1 - t) * std::cos(2.5f * bg::kPi * t)};
}

void ScrLandingLook::OnLateFrame() {
    bg::Object* body = Body.Get();
    if (!body) return;
    bg::Transform& pose = body->GetTransform();
    // Has to come before the Landing test: on the frame after the last drawn one, this is what
    // puts the pose back.
    if (drawn_ && pose.localScale == drawnScale_ && pose.localPosition == drawnPosition_) {
        pose.localScale = poseScale_;
        pose.localPosition = posePosition_;
    }
    drawn_ = false;
    const bg::Vec3 at = GetTransform().Position();
    if (glm::distance(at, LastPosition) > JumpDistance) {
        Landing = true;
        // Starts at touch-down, so a sudden move skips the drop.
        Since = 0;
    }
    LastPosition = at;
    if (!Landing) return;

    const bg::Vec2 look = Look(Since);
    Since += bg::GameTime().deltaTime;
    if (Since >= Duration) Landing = false;
    poseScale_ = pose.localScale;
    posePosition_ = pose.localPosition;
    // Wider as it squashes, thinner as it stretches; the hips sink with the height so the feet stay down.
    const float squash = look.y;
    pose.localScale = poseScale_ * bg::Vec3(1 + 0.8f * squash, 1 - squash, 1 + 0.8f * squash);
    pose.localPosition = bg::Vec3(posePosition_.x, posePosition_.y * (1 - squash) + look.x, posePosition_.z);
    drawn_ = true;
    drawnScale_ = pose.localScale;
    drawnPosition_ = pose.localPosition;
}
