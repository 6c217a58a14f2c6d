/*
 * Drives the player as a state machine. OnFrame runs the current state, which sets Speed,
 * Direction and Rotation, and then a shared tail moves the body, turns it and picks up a new layer
 * or character. The trigger methods change StateIndex from outside that loop, along with the state
 * of the object touched and, for some, the game state in Variable. Bombs take two steps: TryBomb
 * starts the animation, and PlantBomb, registered by name as an operation, lays or lifts the bomb.
 */
#include "actors/player.h"

#include "actors/target.h"
#include "core/function.h"
#include "core/game.h"
#include "core/vocabulary.h"
#include "dungeon/credit.h"
#include "dungeon/dungeon_door.h"
#include "hub/decoration.h"
#include "hub/door.h"
#include "hub/tree_garden.h"
#include "dungeon/power_up.h"
#include "dungeon/prize_cage.h"
#include "platform/haptics.h"
#include "platform/math.h"
#include "platform/random.h"
#include "platform/render.h"

#include <algorithm>
#include <cmath>

void ScrPlayer::Describe(bg::FieldList<ScrPlayer>& f) {
    f.Add("DustTrail", &ScrPlayer::DustTrail);
    f.Add("AnimationController", &ScrPlayer::AnimationController);
    f.Add("MovementController", &ScrPlayer::MovementController);
    f.Add("PassThrough", &ScrPlayer::PassThrough);
    // SetCharacter picks from these lists by character number, so each needs at least one model
    // per character.
    f.Add("Head", &ScrPlayer::Head).MinCount(Game::kCharacterCount);
    f.Add("Body", &ScrPlayer::Body).MinCount(Game::kCharacterCount);
    f.Add("ArmLeft", &ScrPlayer::ArmLeft).MinCount(Game::kCharacterCount);
    f.Add("ArmRight", &ScrPlayer::ArmRight).MinCount(Game::kCharacterCount);
    f.Add("LegLeft", &ScrPlayer::LegLeft).MinCount(Game::kCharacterCount);
    f.Add("LegRight", &ScrPlayer::LegRight).MinCount(Game::kCharacterCount);
    f.Add("CharacterIndex", &ScrPlayer::CharacterIndex);
    f.Add("MoveSpeed", &ScrPlayer::MoveSpeed).Range(0.0f, 20.0f);
    f.Add("Acceleration", &ScrPlayer::Acceleration);
    f.Add("Deceleration", &ScrPlayer::Deceleration);
    f.Add("Velocity", &ScrPlayer::Velocity);
    f.Add("Speed", &ScrPlayer::Speed);
    f.Add("GoalPositionSpeed", &ScrPlayer::GoalPositionSpeed);
    f.Add("GoalPosition", &ScrPlayer::GoalPosition);
    f.Add("TurnSpeed", &ScrPlayer::TurnSpeed);
    f.Add("Direction", &ScrPlayer::Direction);
    f.Add("Rotation", &ScrPlayer::Rotation);
    f.Add("Bomb", &ScrPlayer::Bomb).Required();
    // TryBomb and PlantBomb use the marker without a null check, so both the object and its
    // ScrTarget have to be there.
    f.Add("Target", &ScrPlayer::Target).Required().With<ScrTarget>();
    f.Add("StateIndex", &ScrPlayer::StateIndex);
    f.Operation("PlantBomb", &ScrPlayer::PlantBomb);
    f.Operation("FootStepSound", &ScrPlayer::FootStepSound);
}

// Names the first body part that is missing or has no renderer. SetCharacter passes over such a
// part in silence, so the mistake would otherwise show only as a wrong look.
std::string ScrPlayer::CheckContent() const {
    for (auto path : PlayerPart::All) {
        const bg::Object* part = GetObject().FindChild(path);
        if (!part || !part->Get<bg::MeshRenderer>())
            return "the model needs a child \"" + std::string(path) + "\" with a MeshRenderer";
    }
    return {};
}

void ScrPlayer::OnStart() {
    CharacterIndex = Variable::Character;
    SetCharacter();
    AnimationController = Get<bg::Animator>();
    MovementController = Get<bg::CharacterMover>();
}

// A negative index becomes a huge size_t and fails the size test like a number past the end; the
// part then keeps the model it had.
void ScrPlayer::SetCharacter() {
    const size_t c = static_cast<size_t>(CharacterIndex);
    const std::pair<std::string_view, const std::vector<bg::ModelRef>*> parts[] = {
        {PlayerPart::Body, &Body},         {PlayerPart::Head, &Head},       {PlayerPart::ArmLeft, &ArmLeft},
        {PlayerPart::ArmRight, &ArmRight}, {PlayerPart::LegLeft, &LegLeft}, {PlayerPart::LegRight, &LegRight}};
    for (const auto& [path, meshes] : parts) {
        bg::Object* child = GetObject().FindChild(path);
        auto* renderer = child ? child->Get<bg::MeshRenderer>() : nullptr;
        if (renderer && c < meshes->size()) renderer->model = (*meshes)[c];
    }
}

// Drops whole loops and tests the fraction left: 2.9 gives 0.9 and passes 0.875, while 3.1 gives
// 0.1 and does not. With no animator it answers true, so states that wait for a clip still end.
bool ScrPlayer::AnimationFinished(float Time) const {
    if (!AnimationController) return true;
    const float t = AnimationController->NormalisedTime();
    return t - std::floor(t) >= Time;
}

void ScrPlayer::Play(std::string_view state) {
    if (AnimationController) AnimationController->Play(state, 0);
}

void ScrPlayer::CrossFade(std::string_view state) {
    if (AnimationController) AnimationController->CrossFade(state, 0.125f);
}

void ScrPlayer::TryBomb() {
    auto* marker = Target->Get<ScrTarget>();
    if (marker->StateIndex == ScrTarget::State::Blocked) return;
    std::vector<bg::Object*> bombs;
    GetObject().GetScene()->FindAllWithTag(bg::TagTable::Find(Tag::Bomb), bombs);
    // ExtraBomb counts bombs beyond the first: with 0 a bomb may be laid only when the scene has
    // none, with 2 while it has up to two, making three. Lifting the bomb under the marker is
    // allowed even at that limit.
    if (Variable::ExtraBomb >= static_cast<int>(bombs.size()) || marker->StateIndex == ScrTarget::State::Bomb) {
        Play(AnimState::Bomb);
        StateIndex = State::Bomb;
    }
}

void ScrPlayer::PlantBomb() {
    // Reads the marker afresh, because its state may have changed since TryBomb started the
    // animation. If the cell is blocked by now, nothing happens.
    auto* marker = Target->Get<ScrTarget>();
    switch (marker->StateIndex) {
        case ScrTarget::State::Bomb:
            if (marker->Bomb) GetObject().GetScene()->Destroy(marker->Bomb.Get());
            Function::SoundPlay(Sound::SndTakeBomb);
            break;
        case ScrTarget::State::Free:
            GetObject().GetScene()->Instantiate(*Bomb.Get(), Target->GetTransform().Position(), bg::Vec3(0));
            Function::SoundPlay(Sound::SndPlantBomb);
            break;
        case ScrTarget::State::Blocked:
            break;
    }
}

void ScrPlayer::FootStepSound() {
    Function::SoundPlay(Sound::SndStep, 0, bg::SharedRandom().Range(0.9f, 1.0f));
    if (DustTrail) DustTrail->Play();
}

void ScrPlayer::OnFrame() {
    const float step = Variable::DeltaTime;
    bg::Transform& t = GetTransform();
    switch (StateIndex) {
        case State::Initialise:
            Rotation.y = 180;
            t.SetEulerAngles(Rotation);
            Play(AnimState::Idle);
            StateIndex = State::Idle;
            break;
        case State::Idle:
            // Direction is kept while Speed runs down, so the player glides to a halt instead of
            // stopping dead.
            Speed = std::max(0.0f, Speed - Deceleration * step);
            if (Variable::InputStateIndex == Variable::InputState::Analog) {
                CrossFade(AnimState::Move);
                StateIndex = State::Move;
            } else if (Variable::InputStateIndex == Variable::InputState::Button) {
                TryBomb();
            }
            break;
        case State::Move:
            // Each pair of shoes raises the top speed by 0.125: with four, 2.5 becomes 3.
            // Acceleration is unchanged, so the higher speed takes longer to reach.
            Speed = std::clamp(Speed + Acceleration * step, 0.0f,
                               MoveSpeed + 0.125f * static_cast<float>(Variable::SpeedShoes));
            // The stick is flat: its y becomes the world's z.
            Direction.x = Variable::AnalogDirection.x;
            Direction.z = Variable::AnalogDirection.y;
            Rotation.y = Variable::AnalogAngle;
            if (Variable::InputStateIndex != Variable::InputState::Analog) {
                CrossFade(AnimState::Idle);
                StateIndex = State::Idle;
            }
            break;
        case State::Bomb: {
            // Speed is not touched in this state, so whatever is left of it carries the player
            // towards the marker.
            Direction = bg::SafeNormalize(Target->GetTransform().Position() - t.Position());
            Rotation.y = bg::HeadingDegrees(Direction.x, Direction.z);
            if (AnimationFinished(0.875f)) {
                CrossFade(AnimState::Idle);
                StateIndex = State::Idle;
            }
            break;
        }
        case State::Hit:
            // Lasts one frame, so the sound and rumble start once. With the mover off, the tail
            // below no longer moves the body, whatever Speed still holds.
            if (MovementController) MovementController->enabled = false;
            Rotation.y = 180;
            Play(AnimState::Hit);
            Function::SoundPlay(Sound::SndPlayerHit);
            if (Variable::Vibration) bg::CurrentHaptics().Rumble(0.8f, 0.3f);
            StateIndex = State::Dead;
            break;
        case State::Dead:
            if (AnimationFinished(0.875f)) {
                // Moving on to Null makes sure the game state is set once and not on each later
                // frame.
                StateIndex = State::Null;
                Variable::GameStateIndex = Variable::GameState::Fail;
            }
            break;
        case State::Descend:
            // Covers a fixed share of the remaining way each frame: at 0.1, nine tenths are left
            // after one frame and about a third after ten. The clamp keeps it from overshooting
            // the goal.
            t.SetPosition(t.Position() + std::clamp(GoalPositionSpeed, 0.0f, 1.0f) * (GoalPosition - t.Position()));
            if (AnimationFinished(0.875f)) {
                StateIndex = State::Null;
                Variable::GameStateIndex = Variable::GameState::Win;
            }
            break;
        case State::Null:
            break;
    }

    // States go on running outside Play, but the body moves only during it. Velocity.y is never
    // set here and goes to the mover as stored.
    if (MovementController && MovementController->enabled &&
        Variable::GameStateIndex == Variable::GameState::Play) {
        Velocity.x = Direction.x * Speed;
        Velocity.z = Direction.z * Speed;
        MovementController->Move(Velocity);
    }
    const float turn = std::clamp(TurnSpeed * step, 0.0f, 1.0f);
    // Rotation is the goal and the transform trails behind it, in every state. Blending
    // quaternions takes the short way round: from 350 to 10 degrees is a turn of 20, not 340. The
    // clamp on the share stops a long frame from turning past the goal.
    t.SetEulerAngles(bg::EulerFromQuat(glm::slerp(t.WorldRotation(), bg::QuatFromEuler(Rotation), turn)));
    // Works one way: once the power is gained the layer is switched a single time and not switched
    // back here.
    if (!PassThrough && Variable::PassThrough) {
        PassThrough = true;
        GetObject().layer = bg::LayerTable::Find(Layer::PlayerPassThrough);
    }
    // The chosen character can change while the player exists, so it is compared each frame and
    // the models are swapped only on a difference.
    if (CharacterIndex != Variable::Character) {
        CharacterIndex = Variable::Character;
        SetCharacter();
    }
}

void ScrPlayer::OnTriggerEntry(bg::Object& other) {
    if (other.CompareTag(Tag::PowerUp)) {
        auto* powerUp = other.Get<ScrPowerUp>();
        // Only an idle power-up can be collected, so touching it again does nothing.
        if (powerUp && powerUp->StateIndex == ScrPowerUp::State::Idle)
            powerUp->StateIndex = ScrPowerUp::State::Collected;
    } else if (other.CompareTag(Tag::Enemy) || other.CompareTag(Tag::Water)) {
        // A dead player stays dead; going back to Hit would replay the sound and the animation.
        if (StateIndex != State::Dead) StateIndex = State::Hit;
    } else if (other.CompareTag(Tag::Entrance)) {
        auto* entrance = other.Get<ScrEntrance>();
        if (!entrance || Variable::GameStateIndex != Variable::GameState::Play) return;
        // Idle stops the walk before the game state leaves Play, since the tail then no longer
        // moves the body.
        StateIndex = State::Idle;
        CrossFade(AnimState::Idle);
        Variable::GameStateIndex = entrance->GameStateIndex;
    } else if (other.CompareTag(Tag::TreeGarden)) {
        auto* plot = other.Get<ScrTreeGarden>();
        if (!plot) return;
        // A grown tree only gets a notice from the player's touch; its fruit is harvested by a
        // blast. An idle plot opens the upgrade screen instead.
        if (plot->StateIndex == ScrTreeGarden::State::TreeIdle) {
            plot->StateIndex = ScrTreeGarden::State::HarvestNotification;
        } else if (plot->StateIndex == ScrTreeGarden::State::Idle) {
            plot->StateIndex = ScrTreeGarden::State::Buy;
            StateIndex = State::Idle;
            CrossFade(AnimState::Idle);
            Variable::GameStateIndex = Variable::GameState::GardenUpgrade;
        }
    } else if (other.CompareTag(Tag::Decoration)) {
        if (auto* decoration = other.Get<ScrDecoration>()) decoration->StateIndex = ScrDecoration::State::Colliding;
    }
}

// Called for as long as contact lasts, so a door that opens while the player already stands on it
// still works. Most branches act once, because they need a state that they then change themselves.
void ScrPlayer::OnTriggerStay(bg::Object& other) {
    if (other.CompareTag(Tag::Credit)) {
        auto* credit = other.Get<ScrCredit>();
        if (!credit || credit->StateIndex != ScrCredit::State::Idle) return;
        credit->Player = bg::TransformRef(&GetObject());
        credit->StateIndex = ScrCredit::State::Picked;
    } else if (other.CompareTag(Tag::WorldDoor)) {
        auto* door = other.Get<ScrDoor>();
        // Tests the game state and not the door's, so Opening is written again on each contact
        // while play goes on.
        if (!door || Variable::GameStateIndex != Variable::GameState::Play) return;
        door->Player = bg::TransformRef(&GetObject());
        door->StateIndex = ScrDoor::State::Opening;
    } else if (other.CompareTag(Tag::DungeonDoor)) {
        auto* door = other.Get<ScrDungeonDoor>();
        if (!door || door->StateIndex != ScrDungeonDoor::State::Opened) return;
        door->StateIndex = ScrDungeonDoor::State::Enter;
        // The mover has to be off, or it would work against the Descend state, which sets the
        // position directly. The win is declared there too, once the animation is nearly over.
        if (MovementController) MovementController->enabled = false;
        GoalPosition = other.GetTransform().Position();
        Rotation.y = 180;
        StateIndex = State::Descend;
        Function::SoundPlay(Sound::Descend);
        Play(AnimState::Descend);
    } else if (other.CompareTag(Tag::PrizeCage)) {
        auto* cage = other.Get<ScrPrizeCage>();
        if (!cage || cage->StateIndex != ScrPrizeCage::State::Idle) return;
        cage->Player = bg::TransformRef(&GetObject());
        cage->StateIndex = ScrPrizeCage::State::Open;
        Rotation.y = Function::TopDownOrintation(GetTransform().Position(), other.GetTransform().Position());
        // Null has no step of its own, but the tail still turns the player to face the cage. The
        // mover can stay enabled, as the Win state set below already stops movement.
        StateIndex = State::Null;
        Function::SoundPlay(Sound::Win);
        Play(AnimState::Idle);
        Variable::GameStateIndex = Variable::GameState::Win;
    }
}
