/*
 * Drives one wandering animal as a small state machine over a box. OnStart fixes the box and puts
 * the animal at a random point in it; OnFrame then times rests and walks, sets Speed and brings
 * Rotation round to the heading in Angle. Those values reach the body in OnPhysicsStep, so OnFrame
 * itself moves nothing. Timer and StateAlarm measure the current rest or walk, and
 * ChangeToRunState can override either when the player's distance calls for it.
 */
#include "actors/animal.h"

#include "actors/player.h"
#include "actors/turn.h"
#include "core/function.h"
#include "core/vocabulary.h"
#include "platform/random.h"
#include "platform/time.h"

#include <algorithm>
#include <array>

namespace {
constexpr float kCrossFade = 0.125f;
}  // namespace

void ScrAnimal::Describe(bg::FieldList<ScrAnimal>& f) {
    f.Add("AnimationController", &ScrAnimal::AnimationController);
    f.Add("RigidBody", &ScrAnimal::RigidBody);
    f.Add("Player", &ScrAnimal::Player);
    f.Add("AreaSize", &ScrAnimal::AreaSize);
    f.Add("AreaOrigin", &ScrAnimal::AreaOrigin);
    f.Add("MovePosition", &ScrAnimal::MovePosition);
    f.Add("RunDistanceMin", &ScrAnimal::RunDistanceMin).Min(0.0f);
    f.Add("RunDistanceMax", &ScrAnimal::RunDistanceMax).Min(0.0f);
    f.Add("MoveSpeed", &ScrAnimal::MoveSpeed).Min(0.0f);
    f.Add("RunSpeed", &ScrAnimal::RunSpeed).Min(0.0f);
    f.Add("Acceleration", &ScrAnimal::Acceleration).Min(0.0f);
    f.Add("Deceleration", &ScrAnimal::Deceleration).Min(0.0f);
    f.Add("Speed", &ScrAnimal::Speed);
    f.Add("TurnSpeed", &ScrAnimal::TurnSpeed).Min(0.0f);
    f.Add("Rotation", &ScrAnimal::Rotation);
    f.Add("Angle", &ScrAnimal::Angle);
    f.Add("StateAlarmMin", &ScrAnimal::StateAlarmMin).Min(0.0f);
    f.Add("StateAlarmMax", &ScrAnimal::StateAlarmMax).Min(0.0f);
    f.Add("StateAlarm", &ScrAnimal::StateAlarm);
    f.Add("Timer", &ScrAnimal::Timer);
    f.Add("AnimalTypeIndex", &ScrAnimal::AnimalTypeIndex);
    f.Add("StateIndex", &ScrAnimal::StateIndex);
    f.Needs<bg::RigidBody>();
}

// Stops at the first fault found. None and Scorpion pass without an Animator, and an Animator that
// has no set passes too, since there is nothing to look names up in.
std::string ScrAnimal::CheckContent() const {
    if (AreaSize.x < 0 || AreaSize.z < 0) return "AreaSize: the area's size may not be negative";
    if (StateAlarmMax < StateAlarmMin) return "StateAlarmMax: shorter than StateAlarmMin";
    if (AnimalTypeIndex == AnimalType::None || AnimalTypeIndex == AnimalType::Scorpion) return {};
    const auto* animator = Get<bg::Animator>();
    if (!animator) return std::string("a ") + bg::EnumName(AnimalTypeIndex) + " needs an Animator on the same object";
    const bg::AnimationSet* set = animator->Controller.set;
    if (!set) return {};
    // The fourth state depends on the kind, as it does in ComeToRest. Names are joined kind first,
    // then suffix, just as AnimationPlay joins them.
    const std::string_view rest = AnimalTypeIndex == AnimalType::Dog ? AnimState::AnimalSit : AnimState::AnimalFeed;
    for (std::string_view suffix : {AnimState::AnimalIdle, AnimState::AnimalMove, AnimState::AnimalRun, rest}) {
        const std::string name = bg::EnumName(AnimalTypeIndex) + std::string(suffix);
        if (!set->Find(name)) return "animation set \"" + set->name + "\" has no state \"" + name + "\"";
    }
    return {};
}

void ScrAnimal::OnStart() {
    // A scorpion is given neither reference here; while they are null, AnimationPlay and
    // ChangeToRunState do nothing.
    if (AnimalTypeIndex != AnimalType::Scorpion) {
        AnimationController = Get<bg::Animator>();
        if (auto* player = GetObject().GetScene()->FindComponent<ScrPlayer>())
            Player = bg::TransformRef(&player->GetObject());
    }
    RigidBody = Get<bg::RigidBody>();
    // Content gives the full width and depth; from here on AreaSize holds half of each, which the
    // bounds tests and NewDestination rely on. A width of 8 around x = 10 becomes 4, so the box
    // runs from 6 to 14.
    AreaSize *= 0.5f;
    bg::Transform& t = GetTransform();
    AreaOrigin = t.Position();
    MovePosition.y = AreaOrigin.y;
    // Needs the halved size and the origin set above. The point drawn serves as the starting
    // place; with the default StateAlarm of 0, the first frame draws another and sets off for it.
    NewDestination();
    t.SetPosition(MovePosition);
}

// Height plays no part: a player above or below the box still counts as inside.
bool ScrAnimal::InsideArea(const bg::Vec3& q) const {
    return AreaOrigin.x - AreaSize.x < q.x && q.x < AreaOrigin.x + AreaSize.x && AreaOrigin.z - AreaSize.z < q.z &&
           q.z < AreaOrigin.z + AreaSize.z;
}

bool ScrAnimal::OutsideArea(const bg::Vec3& q) const {
    return q.x < AreaOrigin.x - AreaSize.x || q.x > AreaOrigin.x + AreaSize.x || q.z < AreaOrigin.z - AreaSize.z ||
           q.z > AreaOrigin.z + AreaSize.z;
}

// Sets only the wanted heading, from A towards B; OnFrame turns Rotation.y to it over time.
void ScrAnimal::SetOrientationXZ(const bg::Vec3& A, const bg::Vec3& B) {
    Angle = Function::TopDownOrintation(A, B);
}

void ScrAnimal::AnimationPlay(std::string_view Name, bool CrossFade, float Duration) {
    if (!AnimationController) return;
    const std::string state = bg::EnumName(AnimalTypeIndex) + std::string(Name);
    if (CrossFade) {
        AnimationController->CrossFade(state, Duration);
    } else {
        AnimationController->Play(state);
    }
}

// Called when a timed rest or walk ends, not when a run does. Timer stands still during a run, so
// the rest that follows lasts for what was left of the interrupted period.
void ScrAnimal::NewPeriod() {
    Timer = 0;
    StateAlarm = bg::SharedRandom().Range(StateAlarmMin, StateAlarmMax);
}

// x first, then z: the order the shared random stream is drawn in.
void ScrAnimal::NewDestination() {
    bg::Random& random = bg::SharedRandom();
    MovePosition.x = AreaOrigin.x + random.Range(-AreaSize.x, AreaSize.x);
    MovePosition.z = AreaOrigin.z + random.Range(-AreaSize.z, AreaSize.z);
}

void ScrAnimal::ComeToRest() {
    switch (AnimalTypeIndex) {
        case AnimalType::Dog:
            AnimationPlay(Function::ChooseString({"Idle", "Sit", "Sit"}), true, kCrossFade);
            break;
        case AnimalType::Chicken:
        case AnimalType::Sheep:
            AnimationPlay(Function::ChooseString({"Idle", "Feed", "Feed"}), true, kCrossFade);
            break;
        case AnimalType::None:
        case AnimalType::Scorpion:
            break;
    }
    // Speed is left as it is, so the animal brakes to a stop in Idle instead of halting dead.
    StateIndex = State::Idle;
}

void ScrAnimal::StartRunning() {
    StateIndex = State::Run;
    AnimationPlay(AnimState::AnimalRun, true, kCrossFade);
}

void ScrAnimal::ChangeToRunState() {
    if (!Player) return;
    const bg::Vec3 player = Player->Position();
    const float distance = glm::distance(GetTransform().Position(), player);
    switch (AnimalTypeIndex) {
        case AnimalType::Dog:
            // Starting beyond RunDistanceMax and stopping within RunDistanceMin keeps a dog from
            // flickering between states: by default it sets off past 3 cells and stops under 2.
            // Chickens and sheep use the same gap the other way round.
            if (InsideArea(player) && distance > RunDistanceMax) StartRunning();
            break;
        case AnimalType::Chicken:
        case AnimalType::Sheep:
            if (distance < RunDistanceMin) {
                // With the player as the first point, the heading leads away from the player. It
                // is taken once, as the flight begins.
                SetOrientationXZ(player, GetTransform().Position());
                StartRunning();
            }
            break;
        case AnimalType::None:
        case AnimalType::Scorpion:
            break;
    }
}

void ScrAnimal::OnFrame() {
    const float step = Variable::DeltaTime;
    const float seconds = bg::GameTime().deltaTime;
    const bg::Vec3 position = GetTransform().Position();
    switch (StateIndex) {
        case State::Idle:
            Speed = std::max(0.0f, Speed - Deceleration * step);
            Timer += seconds;
            if (StateAlarm <= Timer) {
                NewPeriod();
                NewDestination();
                if (AnimalTypeIndex != AnimalType::Scorpion) AnimationPlay(AnimState::AnimalMove, true, kCrossFade);
                StateIndex = State::Move;
            }
            // Comes last so that a run replaces the state chosen just above, in the same frame.
            ChangeToRunState();
            break;
        case State::Move:
            // The clamp also cuts speed left over from a run: an animal entering at 4 drops
            // straight to MoveSpeed, 1 by default.
            Speed = std::clamp(Speed + Acceleration * step, 0.0f, MoveSpeed);
            SetOrientationXZ(position, MovePosition);
            Timer += seconds;
            // Within one cell counts as arrived. The time limit ends a walk whose point is never
            // reached.
            if (glm::distance(position, MovePosition) < Variable::CellSize || StateAlarm <= Timer) {
                NewPeriod();
                ComeToRest();
            }
            ChangeToRunState();
            break;
        case State::Run: {
            Speed = std::clamp(Speed + Acceleration * step, 0.0f, RunSpeed);
            const bg::Vec3 player = Player ? Player->Position() : position;
            const float distance = glm::distance(position, player);
            switch (AnimalTypeIndex) {
                case AnimalType::Dog:
                    SetOrientationXZ(position, player);
                    if (!InsideArea(player) || distance < RunDistanceMin) ComeToRest();
                    break;
                case AnimalType::Chicken:
                case AnimalType::Sheep:
                    // Getting back to the box comes before the distance test, so an animal
                    // strictly outside it keeps running however far off the player is.
                    if (OutsideArea(position)) {
                        SetOrientationXZ(position, AreaOrigin);
                    } else if (distance > RunDistanceMax) {
                        ComeToRest();
                    }
                    break;
                case AnimalType::None:
                case AnimalType::Scorpion:
                    // They never run of their own accord; one set running from outside settles at once.
                    ComeToRest();
                    break;
            }
            break;
        }
    }
    Rotation.y = TurnTowards(Rotation.y, Angle, TurnSpeed * step);
}

void ScrAnimal::OnPhysicsStep() {
    if (!RigidBody) return;
    bg::Transform& t = GetTransform();
    // The velocity follows the facing from before this step's turn, and replaces the body's whole
    // velocity, its vertical part included.
    RigidBody->SetVelocity(t.Forward() * Speed);
    t.SetEulerAngles(Rotation);
}
