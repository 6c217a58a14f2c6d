/*
 * Runs the cage through a one-way chain of states on one progress number, Value, which climbs from
 * 0 to 1 in each moving state and goes back to 0 for the next. OnStart lifts the cage above its
 * place and picks the prize for the current world; OnFrame then grows the cage, drops it and rests
 * in Idle until StateIndex is set to Open. StartPoint and FinishPoint serve the cage's fall first
 * and the lid's flight afterwards.
 */
#include "dungeon/prize_cage.h"

#include "core/function.h"
#include "platform/animation.h"

#include <algorithm>
#include <cmath>

void Reward::Describe(bg::FieldList<Reward>& f) {
    f.Add("Name", &Reward::Name);
    f.Add("Object", &Reward::Object).Required().With<bg::Animator>();
    f.Add("AnimationIndex", &Reward::AnimationIndex);
}

void ScrPrizeCage::Describe(bg::FieldList<ScrPrizeCage>& f) {
    f.Add("Bars", &ScrPrizeCage::Bars).Required();
    f.Add("Top", &ScrPrizeCage::Top).Required();
    f.Add("Player", &ScrPrizeCage::Player);
    f.Add("Rewards", &ScrPrizeCage::Rewards).MinCount(1);
    f.Add("Prize", &ScrPrizeCage::Prize);
    f.Add("RevealSpeed", &ScrPrizeCage::RevealSpeed);
    f.Add("FallSpeed", &ScrPrizeCage::FallSpeed);
    f.Add("OpenSpeed", &ScrPrizeCage::OpenSpeed);
    f.Add("Value", &ScrPrizeCage::Value);
    f.Add("StartPoint", &ScrPrizeCage::StartPoint);
    f.Add("FinishPoint", &ScrPrizeCage::FinishPoint);
    f.Add("Angle", &ScrPrizeCage::Angle);
    f.Add("StateIndex", &ScrPrizeCage::StateIndex);
}

std::string ScrPrizeCage::CheckContent() const {
    // The state must be one of the reward object's own Animator (the declaration refuses an object without).
    for (size_t i = 0; i < Rewards.size(); ++i) {
        // Entries without an object, an Animator or a set controller pass unchecked. The first bad
        // state name ends the search, and an empty result means none was found.
        const auto* animator = Rewards[i].Object ? Rewards[i].Object->Get<bg::Animator>() : nullptr;
        if (animator && animator->Controller.set && !animator->HasState(Rewards[i].AnimationIndex))
            return "Rewards[" + std::to_string(i) + "].AnimationIndex: no state \"" + Rewards[i].AnimationIndex +
                   "\" in " + animator->Controller.name;
    }
    return {};
}

void ScrPrizeCage::OnStart() {
    bg::Transform& t = GetTransform();
    FinishPoint = t.Position();
    StartPoint = FinishPoint + bg::Vec3(0, 5 * Variable::CellSize, 0);
    t.SetPosition(StartPoint);
    t.localScale = bg::Vec3(0);
    // All prizes are hidden before one is shown, so an object listed for two worlds still ends up
    // visible.
    for (auto& reward : Rewards)
        if (reward.Object) reward.Object->SetActive(false);
    // With no rewards last would be -1, and std::clamp is undefined when its high bound lies below
    // its low one.
    if (Rewards.empty()) return;
    const int last = static_cast<int>(Rewards.size()) - 1;
    // Worlds count from 1: with six rewards world 1 takes index 0, and world 9 stays on index 5.
    const Reward& reward = Rewards[static_cast<size_t>(std::clamp(Variable::World - 1, 0, last))];
    Prize = reward.Object;
    if (!Prize) return;
    Prize->SetActive(true);
    Prize->GetTransform().localScale = bg::Vec3(0.5f);
    if (auto* animator = Prize->Get<bg::Animator>()) animator->Play(reward.AnimationIndex);
}

void ScrPrizeCage::Open() {
    // Cubing holds the bars back at first: at a Value of 0.5 they have swung only 95 * 0.125,
    // about 12 degrees.
    const float swing = 95 * std::clamp(Value * Value * Value, 0.0f, 1.0f);
    for (auto& bar : Bars) {
        if (!bar) continue;
        // Local angles, written as given: reading a world rotation back past 90 degrees about x would
        // come out as a different but equal triple and throw the bar's y and z about.
        bg::Vec3& euler = bar->GetTransform().localEulerAngles;
        euler = bg::Vec3(swing, euler.y, euler.z);
    }
    if (Top) {
        bg::Transform& lid = Top->GetTransform();
        lid.SetPosition(StartPoint +
                        (FinishPoint - StartPoint) * std::clamp(Tween::EaseOutCubic(Value), 0.0f, 1.0f));
        lid.localScale = bg::Vec3(1 - Value);
    }
    if (Prize) {
        bg::Transform& prize = Prize->GetTransform();
        const bg::Vec3 cage = GetTransform().Position();
        const bg::Vec3 player = Player ? Player->Position() : cage + bg::Vec3(0, 0, -1);
        const float target = Function::TopDownOrintation(cage, player);
        const float current = prize.EulerAngles().y;
        // Wraps the difference into 0 to 360, then takes the shorter way round: from 350 to 10
        // degrees gives -340, then 20; from 10 to 350 gives 340, then -20.
        float d = (target - current) - std::floor((target - current) / 360) * 360;
        d = std::clamp(d, 0.0f, 360.0f);
        if (d > 180) d -= 360;
        // The heading is read back each frame, so Value takes a share of the turn still left, and
        // at 1 it lands on the target even if the player has moved.
        prize.SetEulerAngles(bg::Vec3(0, current + Value * d, 0));
        prize.localScale = bg::Vec3(0.75f + 0.25f * Value);
    }
}

void ScrPrizeCage::OnFrame() {
    bg::Transform& t = GetTransform();
    auto advance = [this] { Value = std::clamp(Value + RevealSpeed * Variable::DeltaTime, 0.0f, 1.0f); };
    switch (StateIndex) {
        case State::Reveal:
            advance();
            t.localScale = bg::Vec3(Tween::EaseOutCubic(Value));
            if (Value >= 1) {
                Value = 0;
                StateIndex = State::Fall;
            }
            break;
        case State::Fall:
            advance();
            t.SetPosition(StartPoint +
                          (FinishPoint - StartPoint) * std::clamp(Tween::EaseInCubic(Value), 0.0f, 1.0f));
            if (Value >= 1) {
                // The lid will fly from where it sits now back up to the point the cage fell from.
                FinishPoint = StartPoint;
                // FinishPoint has to take the old StartPoint first, since this line overwrites it.
                StartPoint = Top ? Top->GetTransform().Position() : t.Position();
                Value = 0;
                StateIndex = State::Idle;
            }
            break;
        case State::Idle:
            break;
        case State::Open:
            advance();
            // Posed before the state changes, so the last call sees Value at exactly 1 and leaves
            // the lid at scale 0.
            Open();
            if (Value >= 1) {
                Value = 0;
                StateIndex = State::Opened;
            }
            break;
        case State::Opened:
            break;
    }
}
