/*
 * Eases a door's Euler angles between two poses fixed in OnStart. Each frame closes a fraction of
 * the remaining gap, so the end of a swing is tested on whole degrees and Rotation is then set to
 * the exact pose. Closed holds until StateIndex is changed from outside OnFrame.
 */
#include "hub/door.h"

#include "core/function.h"
#include "core/vocabulary.h"

#include <algorithm>
#include <cmath>

namespace {
bool Same(const bg::Vec3& a, const bg::Vec3& b) {
    const bg::Vec3 d = a - b;
    // The limit applies to the squared distance, so vectors less than about 0.00001 apart count as
    // equal.
    return glm::dot(d, d) < 9.99999944e-11f;
}
}  // namespace

void ScrDoor::Describe(bg::FieldList<ScrDoor>& f) {
    f.Add("Player", &ScrDoor::Player);
    f.Add("Direction", &ScrDoor::Direction);
    f.Add("Distance", &ScrDoor::Distance);
    f.Add("Speed", &ScrDoor::Speed);
    f.Add("Rotation", &ScrDoor::Rotation);
    f.Add("ClosedRotation", &ScrDoor::ClosedRotation);
    f.Add("OpenedRotation", &ScrDoor::OpenedRotation);
    f.Add("StateIndex", &ScrDoor::StateIndex);
}

void ScrDoor::OnStart() {
    Rotation = GetTransform().EulerAngles();
    // The pose at start is taken as closed. From (0, 0, 0) with Direction (0, 1), the open pose is
    // (0, 90, 0).
    ClosedRotation = Rotation;
    OpenedRotation = {Rotation.x + 90 * Direction.x, Rotation.y + 90 * Direction.y, Rotation.z};
}

void ScrDoor::OnFrame() {
    const float t = std::clamp(Speed * Variable::DeltaTime, 0.0f, 1.0f);
    switch (StateIndex) {
        case State::Opening: {
            // Must run before Rotation moves: the first step leaves the closed pose, so later
            // frames stay silent.
            if (Same(Rotation, ClosedRotation)) Function::SoundPlay(Sound::SndDoor);
            Rotation += (OpenedRotation - Rotation) * t;
            GetTransform().SetEulerAngles(Rotation);
            // Rounding up ends the swing within its last degree: 89.2 counts as 90.
            const bg::Vec3 up(std::ceil(Rotation.x), std::ceil(Rotation.y), std::ceil(Rotation.z));
            if (Same(up, OpenedRotation)) {
                Rotation = OpenedRotation;
                StateIndex = State::Opened;
            }
            break;
        }
        case State::Opened:
            if (Player && glm::distance(GetTransform().Position(), Player->Position()) > Distance)
                StateIndex = State::Closing;
            break;
        case State::Closing: {
            Rotation += (ClosedRotation - Rotation) * t;
            GetTransform().SetEulerAngles(Rotation);
            // Closing approaches from above, so it rounds down: 0.8 counts as 0.
            const bg::Vec3 down(std::floor(Rotation.x), std::floor(Rotation.y), std::floor(Rotation.z));
            if (Same(down, ClosedRotation)) {
                Rotation = ClosedRotation;
                StateIndex = State::Closed;
            }
            break;
        }
        case State::Closed:
            break;
    }
}
