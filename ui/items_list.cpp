/*
 * Drives the row through a small state machine, late in each frame. The shop writes Init when the
 * finger goes down and End when it comes up; the moves on to Scroll, Free, Select and Idle are
 * made here. The states mostly set Speed, and the shared tail of OnLateFrame turns Speed into
 * PositionX, moves the row and works out Index, which the shop reads to learn the centred item.
 */
#include "ui/items_list.h"

#include "core/function.h"
#include "platform/input.h"

#include <algorithm>
#include <cmath>

void ScrItemsList::Describe(bg::FieldList<ScrItemsList>& f) {
    f.Add("Items", &ScrItemsList::Items).MinCount(1).Required();
    f.Add("List", &ScrItemsList::List).Required();
    f.Add("View", &ScrItemsList::View);
    f.Add("Spacing", &ScrItemsList::Spacing).Above(0.0f);
    f.Add("MaxSpeed", &ScrItemsList::MaxSpeed).Min(0.0f);
    f.Add("Dampening", &ScrItemsList::Dampening).Min(0.0f);
    f.Add("Speed", &ScrItemsList::Speed);
    f.Add("Direction", &ScrItemsList::Direction);
    f.Add("PositionX", &ScrItemsList::PositionX);
    f.Add("TargetX", &ScrItemsList::TargetX);
    f.Add("InputPositionX", &ScrItemsList::InputPositionX);
    f.Add("DefaultRotation", &ScrItemsList::DefaultRotation);
    f.Add("RotationSpeed", &ScrItemsList::RotationSpeed);
    f.Add("Rotation", &ScrItemsList::Rotation);
    f.Add("ScaleSpeed", &ScrItemsList::ScaleSpeed);
    f.Add("ScaleMax", &ScrItemsList::ScaleMax);
    f.Add("ScaleMin", &ScrItemsList::ScaleMin);
    f.Add("Scale", &ScrItemsList::Scale);
    f.Add("Index", &ScrItemsList::Index);
    f.Add("StateIndex", &ScrItemsList::StateIndex);
}

// Gives null for an index outside the row, so callers need one check for that and for an empty
// entry.
bg::Transform* ScrItemsList::Item(int index) const {
    if (index < 0 || index >= static_cast<int>(Items.size())) return nullptr;
    return Items[static_cast<size_t>(index)].Get();
}

void ScrItemsList::OnStart() {
    for (size_t i = 0; i < Items.size(); ++i) {
        bg::Transform* item = Items[i].Get();
        if (!item) continue;
        item->localPosition = {Spacing * static_cast<float>(i), 0, 0};
        item->localEulerAngles = DefaultRotation;
        item->localScale = bg::Vec3(ScaleMin);
    }
    Rotation = DefaultRotation;
    // Index has to be set before this runs; afterwards OnLateFrame derives it from PositionX and
    // overwrites any other value.
    PositionX = Spacing * static_cast<float>(Index);
    if (bg::Transform* centred = Item(Index)) centred->localScale = bg::Vec3(ScaleMax);
}

void ScrItemsList::OnLateFrame() {
    const bg::Input& input = bg::GameInput();
    const float pointerX = input.PointerPosition().x;
    switch (StateIndex) {
        case State::Idle:
            Rotation += RotationSpeed * Variable::DeltaTime;
            if (bg::Transform* centred = Item(Index)) centred->localEulerAngles = Rotation;
            break;
        case State::Init:
            if (bg::Transform* centred = Item(Index)) centred->localEulerAngles = DefaultRotation;
            InputPositionX = pointerX;
            StateIndex = State::Scroll;
            break;
        case State::Scroll: {
            const float width = input.screenSize.x > 0 ? input.screenSize.x : 1.0f;
            // InputPositionX is renewed every frame, so this is one frame's travel as a share of
            // the screen width: 50 pixels on a 1280 wide screen give 0.5.
            Speed = (pointerX - InputPositionX) * 12.8f / width;
            break;
        }
        case State::End:
            Direction = Speed >= 0 ? 1.0f : -1.0f;
            StateIndex = State::Free;
            break;
        case State::Free:
            // Friction works on the size of Speed, and Direction puts the sign back. With the
            // defaults, a release at 0.3 coasts for about 30 frames.
            Speed = Direction * std::clamp(std::fabs(Speed) - Dampening, 0.0f, MaxSpeed);
            if (Speed == 0 || PositionX == 0 || PositionX == LastX()) {
                TargetX = Spacing * static_cast<float>(Index);
                // The tail subtracts Speed, so the sign is that of the way back: from 1.3 to a
                // target of 1 it is positive and PositionX falls.
                Direction = PositionX - TargetX >= 0 ? 1.0f : -1.0f;
                StateIndex = State::Select;
            }
            break;
        case State::Select:
            // Gathers speed towards the target, then snaps onto it once the distance left is
            // within Speed, so the glide ends exactly on an item.
            if (std::fabs(TargetX - PositionX) > std::fabs(Speed)) {
                Speed = Direction * std::clamp(std::fabs(Speed) + Dampening, 0.0f, MaxSpeed);
            } else {
                Speed = 0;
                PositionX = TargetX;
                Rotation = DefaultRotation;
                StateIndex = State::Idle;
            }
            break;
    }

    InputPositionX = pointerX;
    const bg::Vec3 own = GetTransform().Position();
    // The upper bound wins over the lower one for a one-item row placed right of the origin.
    PositionX = std::min(std::max(PositionX - Speed * Variable::DeltaTime, own.x), LastX());
    // The row moves against PositionX: a finger going right lowers PositionX and carries the row
    // right.
    if (bg::Transform* row = List.Get()) row->SetPosition({-PositionX, own.y, own.z});
    Index = Spacing > 0 ? Function::RoundToInt(PositionX / Spacing) : 0;

    bg::Transform* centred = Item(Index);
    // Once the centred item is within 1% of full size, scaling stops for the whole row.
    if (centred && centred->localScale.x < 0.99f * ScaleMax) {
        const float t = std::clamp(ScaleSpeed * Variable::DeltaTime, 0.0f, 1.0f);
        for (int i = 0; i < static_cast<int>(Items.size()); ++i) {
            bg::Transform* item = Item(i);
            if (!item) continue;
            const float target = i == Index ? ScaleMax : ScaleMin;
            item->localScale += (bg::Vec3(target) - item->localScale) * t;
        }
    }
}
