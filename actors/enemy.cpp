/*
 * Runs an enemy's life as a state machine: OnFrame updates the state, then moves along Direction
 * at Speed and turns towards Rotation. RandomizeState and ChaseState choose the direction and the
 * matching heading together, from rays cast at EyePosition. OnTriggerEntry can redirect or stop
 * the enemy between frames. Damage enters through the Hit state, which lasts one frame and leads
 * to Hurt or Dead; BossDeath uses that same door to kill the other enemies.
 */
#include "actors/enemy.h"

#include "core/function.h"
#include "core/vocabulary.h"
#include "platform/math.h"
#include "platform/random.h"
#include "platform/time.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace {

// RandomizeState picks from these by index, and ChaseState scans them in this order.
constexpr std::array<bg::Vec3, 4> kAxes = {bg::Vec3(0, 0, 1), bg::Vec3(1, 0, 0), bg::Vec3(0, 0, -1),
                                           bg::Vec3(-1, 0, 0)};

// Doesn't vary with PassThrough: Soft stays in the sight mask even for an enemy whose ObstacleMask
// leaves it out.
uint32_t SightMask() {
    static const bg::LayerMask sight{Layer::PlayerNormal, Layer::PlayerPassThrough, Layer::Solid, Layer::Soft,
                                     Layer::WaterEnemy};
    return sight.Get();
}

}  // namespace

void ScrEnemy::Describe(bg::FieldList<ScrEnemy>& f) {
    f.Add("AnimationController", &ScrEnemy::AnimationController);
    f.Add("MovementController", &ScrEnemy::MovementController);
    f.Add("MoveSpeed", &ScrEnemy::MoveSpeed).Range(0.0f, 20.0f);
    f.Add("Acceleration", &ScrEnemy::Acceleration);
    f.Add("Deceleration", &ScrEnemy::Deceleration);
    f.Add("Velocity", &ScrEnemy::Velocity);
    f.Add("Speed", &ScrEnemy::Speed);
    f.Add("TurnSpeed", &ScrEnemy::TurnSpeed);
    f.Add("Direction", &ScrEnemy::Direction);
    f.Add("Rotation", &ScrEnemy::Rotation);
    f.Add("SpawnSpeed", &ScrEnemy::SpawnSpeed);
    f.Add("Scale", &ScrEnemy::Scale);
    f.Add("IdleTimer", &ScrEnemy::IdleTimer);
    f.Add("WanderTimer", &ScrEnemy::WanderTimer);
    f.Add("Timer", &ScrEnemy::Timer);
    f.Add("Parts", &ScrEnemy::Parts).Required();
    f.Add("PrizeCage", &ScrEnemy::PrizeCage);
    f.Add("Health", &ScrEnemy::Health).Min(1);
    f.Add("Boss", &ScrEnemy::Boss);
    f.Add("ChaseDistance", &ScrEnemy::ChaseDistance).Min(0.0f);
    f.Add("TargetPosition", &ScrEnemy::TargetPosition);
    f.Add("PassThrough", &ScrEnemy::PassThrough);
    f.Add("Points", &ScrEnemy::Points);
    f.Add("StateIndex", &ScrEnemy::StateIndex);
    f.Needs<bg::Animator>();
    f.Needs<bg::CharacterMover>();
}

// Looks up the states that PlaySided and CrossFade ask for by name: both sides of hit and die,
// then idle and move. Without an Animator or a set there is nothing to check.
std::string ScrEnemy::CheckContent() const {
    const auto* animator = Get<bg::Animator>();
    if (const bg::AnimationSet* set = animator ? animator->Controller.set : nullptr) {
        for (auto prefix : {AnimState::HitPrefix, AnimState::DiePrefix}) {
            for (auto side : {AnimState::Left, AnimState::Right}) {
                const std::string name = std::string(prefix) + std::string(side);
                if (!set->Find(name))
                    return "animation set \"" + set->name + "\" has no state \"" + name + "\"";
            }
        }
        for (auto name : {AnimState::Idle, AnimState::Move})
            if (!set->Find(name))
                return "animation set \"" + set->name + "\" has no state \"" + std::string(name) + "\"";
    }
    return {};
}

void ScrEnemy::OnStart() {
    MovementController = Get<bg::CharacterMover>();
    AnimationController = Get<bg::Animator>();
    if (PassThrough) GetObject().layer = bg::LayerTable::Find(Layer::EnemyPassThrough);
    if (!Parts.empty()) {
        // Hides every part before showing one, so the look doesn't depend on what was left active
        // in the content.
        for (const auto& part : Parts)
            if (part) part->SetActive(false);
        const int n = static_cast<int>(Parts.size());
        // The double remainder keeps the index in range for negative levels too: with 3 parts,
        // level 7 gives 1 and level -1 gives 2.
        const auto& shown = Parts[static_cast<size_t>(((Variable::DungeonLevel % n) + n) % n)];
        if (shown) shown->SetActive(true);
    }
}

// Half a cell above the enemy's position, so the rays don't start at its base.
bg::Vec3 ScrEnemy::EyePosition() const {
    return GetTransform().Position() + bg::Vec3(0, 0.5f * Variable::CellSize, 0);
}

uint32_t ScrEnemy::ObstacleMask() const {
    static const bg::LayerMask passThrough{Layer::Solid, Layer::WaterEnemy};
    static const bg::LayerMask solid{Layer::Solid, Layer::Soft, Layer::WaterEnemy};
    return PassThrough ? passThrough.Get() : solid.Get();
}

bool ScrEnemy::AnimationFinished(float Time) const {
    // Without an animator, this lets Hurt and Dead move on instead of waiting forever.
    if (!AnimationController) return true;
    const float t = AnimationController->NormalisedTime();
    // Only the fraction of the current pass counts: 2.9 is read as 0.9, which is past 0.875.
    return t - std::floor(t) >= Time;
}

void ScrEnemy::CrossFade(std::string_view state) {
    if (AnimationController) AnimationController->CrossFade(state, 0.125f);
}

void ScrEnemy::PlaySided(std::string_view prefix) {
    // Drawn before the controller is checked, so the shared random stream advances the same with
    // or without an animator.
    const bool left = bg::SharedRandom().Range(0, 2) == 0;
    const std::string state = std::string(prefix) + std::string(left ? AnimState::Left : AnimState::Right);
    if (AnimationController) AnimationController->Play(state, 0);
}

// Direction is kept, so the enemy slows down along its old way while Idle brings Speed to zero.
void ScrEnemy::EnterIdle() {
    CrossFade(AnimState::Idle);
    Timer = bg::SharedRandom().Range(0.0f, IdleTimer);
    StateIndex = State::Idle;
}

void ScrEnemy::RandomizeState() {
    const bg::Vec3 eye = EyePosition();
    const uint32_t mask = ObstacleMask();
    bg::Physics& physics = bg::Physics::Current();
    std::array<size_t, 4> free{};
    int freeCount = 0;
    bool blocked[kAxes.size()];
    physics.RaysBlocked(eye, kAxes.data(), static_cast<int>(kAxes.size()), Variable::CellSize, mask, blocked);
    // Packs the open axes to the front: if only the second and third are clear, free starts with
    // 1, 2 and freeCount is 2, so the draw below can't land on a blocked one.
    for (size_t i = 0; i < kAxes.size(); ++i)
        if (!blocked[i]) free[static_cast<size_t>(freeCount++)] = i;
    bg::Random& random = bg::SharedRandom();
    if (freeCount > 0) {
        CrossFade(AnimState::Move);
        Direction = kAxes[free[static_cast<size_t>(random.Range(0, freeCount))]];
        Timer = random.Range(0.0f, WanderTimer);
        StateIndex = State::Wander;
    } else {
        // Boxed in on all four sides: faces a random way and rests, then tries again once Timer
        // runs out.
        CrossFade(AnimState::Idle);
        Direction = kAxes[static_cast<size_t>(random.Range(0, 4))];
        Timer = random.Range(0.0f, IdleTimer);
        StateIndex = State::Idle;
    }
    Rotation.y = bg::HeadingDegrees(Direction.x, Direction.z);
}

void ScrEnemy::ChaseState() {
    const bg::Vec3 eye = EyePosition();
    const uint32_t mask = SightMask();
    bg::Physics& physics = bg::Physics::Current();
    // Tags are never taken back: once interned, the player's id stands.
    static bg::TagId player = -1;
    if (player < 0) player = bg::TagTable::Find(Tag::Player);
    // The loop doesn't stop at a sighting, so with hits on several axes the last one wins.
    for (const bg::Vec3& axis : kAxes) {
        bg::RaycastHit hit;
        if (physics.RaycastTagged(eye, axis, ChaseDistance, mask, player, &hit)) {
            // The position is stored once. Chase doesn't look again, so the enemy charges at where
            // the player was seen, not where the player has gone.
            TargetPosition = hit.object->GetTransform().Position();
            Direction = axis;
            StateIndex = State::Chase;
        }
    }
    Rotation.y = bg::HeadingDegrees(Direction.x, Direction.z);
}

void ScrEnemy::BossDeath() {
    bg::Scene* scene = GetObject().GetScene();
    if (PrizeCage) {
        const float c = Variable::CellSize;
        const bg::Vec3 p = GetTransform().Position();
        // Snaps to the nearest cell in x and z but down to the cell's floor in y: with a cell size
        // of 1, (2.3, 0.6, 4.8) becomes (2, 0, 5).
        const bg::Vec3 cell(static_cast<float>(bg::RoundHalfEven(p.x / c)) * c, std::floor(p.y / c) * c,
                            static_cast<float>(bg::RoundHalfEven(p.z / c)) * c);
        scene->Instantiate(*PrizeCage.Get(), cell, bg::Vec3(0));
    }
    std::vector<bg::Object*> enemies;
    scene->FindAllWithTag(bg::TagTable::Find(Tag::Enemy), enemies);
    for (bg::Object* other : enemies) {
        if (other == &GetObject()) continue;
        if (auto* enemy = other->Get<ScrEnemy>()) {
            // The others aren't destroyed outright: on their next frame Hit takes Health to -1, so
            // they score points and play their death like any other.
            enemy->Health = 0;
            enemy->StateIndex = State::Hit;
        }
    }
    scene->Destroy(&GetObject());
}

void ScrEnemy::OnFrame() {
    const float step = Variable::DeltaTime;
    const float seconds = bg::GameTime().deltaTime;
    bg::Transform& t = GetTransform();
    switch (StateIndex) {
        case State::Spawned:
            Scale = std::clamp(Scale + SpawnSpeed * step, 0.0f, 1.0f);
            t.localScale = bg::Vec3(Scale);
            // Timer is 0 by default, so the next frame's Idle goes straight on to RandomizeState.
            if (Scale >= 1) StateIndex = State::Idle;
            break;
        case State::Idle:
            Speed = std::clamp(Speed - Deceleration * step, 0.0f, MoveSpeed);
            Timer -= seconds;
            if (Timer <= 0) RandomizeState();
            break;
        case State::Wander:
            Speed = std::clamp(Speed + Acceleration * step, 0.0f, MoveSpeed);
            Timer -= seconds;
            if (Timer <= 0) RandomizeState();
            // Looks after the timer check, so a sighting overrides the direction and state just
            // drawn.
            ChaseState();
            break;
        case State::Chase:
            Speed = std::clamp(Speed + Acceleration * step, 0.0f, MoveSpeed);
            // Within a cell of the stored point the charge ends; Wander looks for the player again
            // on the next frame.
            if (glm::length(TargetPosition - t.Position()) < Variable::CellSize) StateIndex = State::Wander;
            break;
        case State::Hit:
            Health -= 1;
            Function::SoundPlay(Sound::SndEnemyHit);
            if (Health <= 0) {
                Variable::Score += Points * Variable::Combo;
                PlaySided(AnimState::DiePrefix);
                // Also stops the walking below, which tests this flag. With the capsule off as
                // well, the body is out of the way while the death plays.
                if (MovementController) MovementController->enabled = false;
                if (auto* capsule = Get<bg::CapsuleCollider>()) capsule->enabled = false;
                Rotation.y = 180;
                StateIndex = State::Dead;
            } else {
                PlaySided(AnimState::HitPrefix);
                StateIndex = State::Hurt;
            }
            break;
        case State::Hurt:
            Speed = std::clamp(Speed - Deceleration * step, 0.0f, MoveSpeed);
            if (AnimationFinished(0.875f)) StateIndex = State::Wander;
            break;
        case State::Dead:
            if (AnimationFinished(0.875f)) {
                if (Boss) {
                    BossDeath();
                } else {
                    GetObject().GetScene()->Destroy(&GetObject());
                }
            }
            break;
    }

    // Movement alone waits for Play; the states, timers and turning above and below aren't held
    // back by it.
    if (MovementController && MovementController->enabled &&
        Variable::GameStateIndex == Variable::GameState::Play) {
        Velocity.x = Direction.x * Speed;
        Velocity.z = Direction.z * Speed;
        MovementController->Move(Velocity);
    }
    // The share is kept within 0 and 1, because a slerp given more than 1 would swing past the
    // wanted heading.
    Turn(t, std::clamp(TurnSpeed * step, 0.0f, 1.0f));
}

void ScrEnemy::Turn(bg::Transform& t, float turn) {
    // Compared bit for bit: angles equal as numbers (0 and -0) may still turn differently.
    const auto same = [](const auto& a, const auto& b) { return std::memcmp(&a, &b, sizeof(a)) == 0; };
    // An enemy stands at the root, where the heading is its own angles alone.
    const bool root = !t.Parent();
    // settledTurn_ starts at -1, which a clamped share never equals, so the first call always does
    // the full work.
    if (root && same(t.localEulerAngles, settledEuler_) && same(Rotation, settledRotation_) &&
        same(turn, settledTurn_))
        return;
    const bg::Vec3 from = t.localEulerAngles;
    t.SetEulerAngles(bg::EulerFromQuat(glm::slerp(t.WorldRotation(), bg::QuatFromEuler(Rotation), turn)));
    // Only a turn that changed nothing is remembered. A child of another object is never settled,
    // since its parent's rotation can change the result while its own angles stay the same.
    if (root && same(t.localEulerAngles, from)) {
        settledEuler_ = from;
        settledRotation_ = Rotation;
        settledTurn_ = turn;
    }
}

void ScrEnemy::OnTriggerEntry(bg::Object& other) {
    if (other.CompareTag(Tag::Bomb)) {
        const bg::Vec3 d = bg::SafeNormalize(GetTransform().Position() - other.GetTransform().Position());
        // Rounds the way away from the bomb to whole steps: 1 across and 0.2 along normalises to
        // about (0.98, 0.20) and becomes (1, 0). The state stays as it was.
        Direction.x = static_cast<float>(bg::RoundHalfEven(d.x));
        Direction.z = static_cast<float>(bg::RoundHalfEven(d.z));
        Direction.y = d.y;
        Rotation.y = bg::HeadingDegrees(Direction.x, Direction.z);
        return;
    }
    if (StateIndex != State::Wander && StateIndex != State::Chase) return;
    // Rounding can leave both at zero, as with a bomb right at the enemy's position; there is then
    // no way ahead to test.
    if (Direction.x == 0 && Direction.z == 0) return;
    bg::RaycastHit hit;
    // Contact alone isn't enough: an obstacle must lie within half a cell straight ahead, so
    // brushing past something at the side doesn't stop the enemy.
    if (!bg::Physics::Current().Raycast(EyePosition(), Direction, 0.5f * Variable::CellSize, ObstacleMask(),
                                        &hit))
        return;
    // A boss picks a new way at once where others rest first.
    if (Boss) {
        RandomizeState();
    } else {
        EnterIdle();
    }
}
