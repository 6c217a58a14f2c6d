/*
 * Steps the exit through its states in OnFrame, from covered to open. The trigger is off until the
 * door starts to open, so nothing can touch it earlier. Enter and Hit are set from outside: Enter
 * ends in Entered for good, while Hit falls back to Opened, so the door can be hit again.
 */
#include "dungeon/dungeon_door.h"

#include "core/function.h"
#include "core/vocabulary.h"
#include "platform/physics.h"
#include "platform/random.h"
#include "platform/time.h"

#include <algorithm>

void ScrDungeonDoor::Describe(bg::FieldList<ScrDungeonDoor>& f) {
    f.Add("Wall", &ScrDungeonDoor::Wall);
    f.Add("Enemy", &ScrDungeonDoor::Enemy);
    f.Add("Parts", &ScrDungeonDoor::Parts);
    f.Add("TopDoor", &ScrDungeonDoor::TopDoor);
    f.Add("EnterEffect", &ScrDungeonDoor::EnterEffect);
    f.Add("OpenSpeed", &ScrDungeonDoor::OpenSpeed);
    f.Add("Angle", &ScrDungeonDoor::Angle);
    f.Add("OpenTimer", &ScrDungeonDoor::OpenTimer).Min(0.0f);
    f.Add("Timer", &ScrDungeonDoor::Timer);
    f.Add("StateIndex", &ScrDungeonDoor::StateIndex);
}

void ScrDungeonDoor::SetTrigger(bool on) {
    // The door's trigger volume is whichever collider sits on the door's own object.
    for (const auto& c : GetObject().Components()) {
        if (auto* collider = dynamic_cast<bg::Collider*>(c.get())) collider->enabled = on;
    }
}

void ScrDungeonDoor::OnStart() {
    SetTrigger(false);
    for (auto& part : Parts)
        if (part) part->SetActive(false);
    if (EnterEffect) EnterEffect->SetActive(false);
}

void ScrDungeonDoor::OnFrame() {
    switch (StateIndex) {
        case State::Initialise:
            // Waits for the cover wall that ScrDungeon assigns after placing both. A door without
            // a wall goes straight on.
            if (Wall) break;
            for (auto& part : Parts)
                if (part) part->SetActive(true);
            StateIndex = State::Hidden;
            break;
        case State::Hidden:
            // The delay counts plain game time, whereas the swing below uses Variable::DeltaTime.
            Timer += bg::GameTime().deltaTime;
            if (Timer >= OpenTimer) {
                SetTrigger(true);
                StateIndex = State::Open;
            }
            break;
        case State::Open:
            // Opens from 0 down to -100 degrees; OpenSpeed 1 with a step of 1 takes 100 frames.
            // Rounding in the test below tolerates a tiny remainder.
            Angle = std::clamp(Angle - OpenSpeed * Variable::DeltaTime, -100.0f, 0.0f);
            if (TopDoor) TopDoor->localEulerAngles = bg::Vec3(Angle, 0, 0);
            if (Function::RoundToInt(Angle) <= -100) StateIndex = State::Opened;
            break;
        case State::Opened:
        case State::Entered:
            break;
        case State::Enter:
            if (EnterEffect) EnterEffect->SetActive(true);
            StateIndex = State::Entered;
            break;
        case State::Hit:
            // Holds the release until no explosion is left in the scene, so the new enemy does not
            // appear amid the blast. Without an Enemy template the door simply returns to Opened.
            if (GetObject().GetScene()->FindWithTag(Tag::Explosion)) break;
            if (Enemy) {
                const float heading = static_cast<float>(bg::SharedRandom().Range(0, 5) * 90);
                GetObject().GetScene()->Instantiate(*Enemy.Get(), GetTransform().Position(), bg::Vec3(0, heading, 0));
            }
            StateIndex = State::Opened;
            break;
    }
}
