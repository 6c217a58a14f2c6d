/*
 * Runs one plot's state machine against the shared arrays TreePlanted and TreeHarvestTime, both
 * read at Index. Once the planted flag is seen, Idle or Buy leads through TreeGrow to FruitIdle,
 * which waits for StateIndex to be set from outside. Harvestinitialise stores the next due time
 * and leads through FruitHarvest to TreeIdle, which returns to FruitIdle when the clock passes
 * that time. Timer serves two phases: growth raises it to 1, and harvest lowers it from 1 to 0.
 */
#include "hub/tree_garden.h"

#include "core/function.h"
#include "core/game.h"
#include "dungeon/credit.h"
#include "hub/tree_misc.h"
#include "platform/log.h"
#include "platform/random.h"
#include "ui/notification.h"

#include <algorithm>

void ScrTreeGarden::Describe(bg::FieldList<ScrTreeGarden>& f) {
    f.Add("DirtPile", &ScrTreeGarden::DirtPile).Required();
    f.Add("Tree", &ScrTreeGarden::Tree).Required();
    f.Add("Fruit", &ScrTreeGarden::Fruit).Required();
    f.Add("Spawner", &ScrTreeGarden::Spawner).Required();
    f.Add("Credit", &ScrTreeGarden::Credit).Required();
    f.Add("FruitRipedTime", &ScrTreeGarden::FruitRipedTime).Min(0.0);
    f.Add("HarvestTime", &ScrTreeGarden::HarvestTime);
    f.Add("FruitCount", &ScrTreeGarden::FruitCount).Min(0.0f);
    f.Add("FruitsHarvested", &ScrTreeGarden::FruitsHarvested);
    // Zero would leave a tree growing or shaking for ever.
    f.Add("PlantSpeed", &ScrTreeGarden::PlantSpeed).Above(0.0f);
    f.Add("HarvestSpeed", &ScrTreeGarden::HarvestSpeed).Above(0.0f);
    f.Add("ShakeAmount", &ScrTreeGarden::ShakeAmount);
    f.Add("Rotation", &ScrTreeGarden::Rotation);
    f.Add("Timer", &ScrTreeGarden::Timer);
    f.Add("Frame", &ScrTreeGarden::Frame);
    f.Add("Index", &ScrTreeGarden::Index).Range(0, static_cast<int>(Game::kPlotCount) - 1);
    f.Add("StateIndex", &ScrTreeGarden::StateIndex);
}

std::string ScrTreeGarden::TimeLeftText(bg::TimeSpan span) {
    return std::to_string(span.Hours()) + "h " + std::to_string(span.Minutes()) + "m " +
           std::to_string(span.Seconds()) + "s";
}

bool ScrTreeGarden::Planted() const {
    // The save's arrays are extended to nine plots when read, so a short array is a programmer fault
    // elsewhere; reading it as bare keeps the hub playable.
    const size_t i = static_cast<size_t>(Index);
    // The size test also covers a negative Index, which becomes a huge size_t and so reads as
    // bare.
    return i < Variable::TreePlanted.size() && Variable::TreePlanted[i];
}

void ScrTreeGarden::ShowBareOrTree(bool planted) {
    if (DirtPile) DirtPile->SetActive(!planted);
    if (Tree) Tree->SetActive(planted);
    // The collider sits on the plot's own object, not on Tree, so hiding Tree would not switch it
    // off.
    if (auto* trunk = Get<bg::CapsuleCollider>()) trunk->enabled = planted;
}

void ScrTreeGarden::Planting() {
    ShowBareOrTree(true);
    // The tree shows from this frame on; at the growth's starting size, so it does not flash full-grown
    // for one frame before it pops up.
    if (Tree) Tree->GetTransform().localScale = bg::Vec3(1) * Tween::EaseOutBack(Timer);
}

void ScrTreeGarden::SetTreeAngles(const bg::Vec3& euler) {
    if (Tree) Tree->GetTransform().SetEulerAngles(euler);
}

void ScrTreeGarden::OnStart() {
    const bool planted = Planted();
    ShowBareOrTree(planted);
    const size_t i = static_cast<size_t>(Index);
    HarvestTime =
        Game::ParseTimeText(i < Variable::TreeHarvestTime.size() ? Variable::TreeHarvestTime[i] : "");
    // A bare plot keeps the StateIndex it was loaded with, and its Fruit is left untouched.
    if (planted) {
        // Strict, like the test in TreeIdle, so both treat the exact due moment as not yet ripe.
        const bool ripe = bg::clock().Now() > HarvestTime;
        if (Fruit) Fruit->SetActive(ripe);
        StateIndex = ripe ? State::FruitIdle : State::TreeIdle;
    }
}

void ScrTreeGarden::OnFrame() {
    const bg::Vec3 sway = ScrTreeMisc::Sway();
    switch (StateIndex) {
        case State::Idle:
            if (Planted()) {
                Planting();
                StateIndex = State::TreeGrow;
            }
            break;
        // Differs from Idle only in falling back once the game state leaves GardenUpgrade. The
        // flag is tested first, so a purchase made just as that state ends still starts the
        // growth.
        case State::Buy:
            if (Planted()) {
                Planting();
                StateIndex = State::TreeGrow;
            } else if (Variable::GameStateIndex != Variable::GameState::GardenUpgrade) {
                StateIndex = State::Idle;
            }
            break;
        case State::TreeGrow:
            // At PlantSpeed 0.02 and DeltaTime 1, growth takes about fifty frames.
            Timer = std::clamp(Timer + PlantSpeed * Variable::DeltaTime, 0.0f, 1.0f);
            if (Tree) Tree->GetTransform().localScale = bg::Vec3(1) * Tween::EaseOutBack(Timer);
            // A newly grown tree goes straight to FruitIdle, without a test against HarvestTime.
            if (Timer >= 1) StateIndex = State::FruitIdle;
            break;
        case State::TreeIdle:
            Rotation = sway;
            SetTreeAngles(Rotation);
            if (bg::clock().Now() > HarvestTime) {
                // FruitIdle writes no angles, so without this the tree would stay frozen at its
                // last sway.
                SetTreeAngles(bg::Vec3(0));
                if (Fruit) Fruit->SetActive(true);
                StateIndex = State::FruitIdle;
            }
            break;
        case State::FruitIdle:
            break;
        case State::Harvestinitialise: {
            // Counted from now, not from the old due time: with 6 hours, a harvest at 10:00 is
            // next due at 16:00.
            HarvestTime = bg::clock().Now().AddHours(FruitRipedTime);
            const size_t i = static_cast<size_t>(Index);
            // OnStart reads the due time back from this array; without the write, a restarted plot
            // would use the old time.
            if (i < Variable::TreeHarvestTime.size())
                Variable::TreeHarvestTime[i] = Game::TimeText(HarvestTime);
            if (Fruit) Fruit->SetActive(false);
            FruitsHarvested = 0;
            // FruitHarvest uses Timer both as the time left and as the strength of the shake, so
            // it must start at 1.
            Timer = 1;
            StateIndex = State::FruitHarvest;
            break;
        }
        case State::FruitHarvest: {
            Frame += 1;
            Timer = std::clamp(Timer - HarvestSpeed * Variable::DeltaTime, 0.0f, 1.0f);
            // New angles are drawn on every second frame and held in between. Frame is never
            // reset, as only its parity matters.
            if (Frame % 2 == 0) {
                bg::Random& random = bg::SharedRandom();
                // Separate statements fix the order of the draws; C++ leaves the order of
                // evaluating function arguments open.
                const float dx = random.Range(-ShakeAmount.x, ShakeAmount.x);
                const float dy = random.Range(-ShakeAmount.y, ShakeAmount.y);
                const float dz = random.Range(-ShakeAmount.z, ShakeAmount.z);
                // The shake fades with Timer: with an amount of 6 and Timer at 0.5, each axis
                // stays within 3 degrees of the sway.
                Rotation = sway + bg::Vec3(dx, dy, dz) * Timer;
                SetTreeAngles(Rotation);
            }
            // One credit per frame whatever DeltaTime is, so a FruitCount of 8 takes eight frames
            // and 2.5 would give three credits. Credits still due when Timer reaches 0 are not
            // spawned.
            if (FruitsHarvested < FruitCount && Credit && Spawner) {
                FruitsHarvested += 1;
                bg::Scene& scene = *GetObject().GetScene();
                bg::Object* coin = scene.Instantiate(*Credit.Get(), Spawner->Position(), bg::Vec3(0));
                // The spawner must turn before Forward is read below, so that each credit gets a
                // fresh random direction.
                Spawner->SetEulerAngles(bg::Vec3(0, static_cast<float>(bg::SharedRandom().Range(0, 360)), 0));
                if (auto* credit = coin->Get<ScrCredit>()) {
                    credit->PositionB = Spawner->Position() + Spawner->Forward();
                    // The target height comes from the plot, not from the spawner.
                    credit->PositionB.y = GetTransform().Position().y;
                }
            }
            if (Timer <= 0) StateIndex = State::TreeIdle;
            break;
        }
        case State::HarvestNotification: {
            if (auto* banner = GetObject().GetScene()->FindComponent<ScrNotification>()) {
                banner->TypeIndex = ScrNotification::Type::HarvestTimer;
                banner->Info = TimeLeftText(HarvestTime - bg::clock().Now());
            } else {
                static bool warned = false;
                if (!warned)
                    BG_LOG_WARN("garden", "no notification banner in the scene; the time left goes unshown");
                warned = true;
            }
            // Left at once, with or without a banner, so one request sets the text once.
            StateIndex = State::TreeIdle;
            break;
        }
    }
}
