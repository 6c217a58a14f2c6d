/*
 * Keeps a marker snapped to the player's grid cell and classifies what overlaps it. Frames move,
 * pulse and show or hide it, while physics steps rebuild StateIndex and Bomb: OnPhysicsStep clears
 * both, then OnTriggerStay contacts set them again. The reset has to come before that step's
 * contacts, or their result would be lost.
 */
#include "actors/target.h"

#include "actors/bomb.h"
#include "core/function.h"
#include "platform/render.h"
#include "platform/time.h"

#include <cmath>

void ScrTarget::Describe(bg::FieldList<ScrTarget>& f) {
    f.Add("Player", &ScrTarget::Player).Required();
    f.Add("BlockedSpaceTags", &ScrTarget::BlockedSpaceTags);
    f.Add("BombTag", &ScrTarget::BombTag);
    f.Add("Bomb", &ScrTarget::Bomb);
    f.Add("ScaleAmount", &ScrTarget::ScaleAmount);
    f.Add("ScaleFrequency", &ScrTarget::ScaleFrequency);
    f.Add("Visibility", &ScrTarget::Visibility);
    f.Add("StateIndex", &ScrTarget::StateIndex);
}

void ScrTarget::ShowRenderers(bool show) {
    // The marker's look may be several pieces; all of them show or hide together.
    std::vector<bg::MeshRenderer*> renderers;
    GetObject().GetAllInChildren(renderers, true);
    for (auto* r : renderers) r->enabled = show;
}

void ScrTarget::OnStart() {
    GetObject().SetParent(nullptr, true);
    Visibility = Variable::TargetVisibility;
    // Applied without comparing: SetVisibility returns early when the flags already agree, which
    // would leave the renderers as they stood.
    ShowRenderers(Visibility);
}

void ScrTarget::SetVisibility() {
    if (Visibility == Variable::TargetVisibility) return;
    Visibility = Variable::TargetVisibility;
    ShowRenderers(Visibility);
}

void ScrTarget::OnFrame() {
    const float c = Variable::CellSize;
    const bg::Vec3 p = Player->Position();
    // X and z go to the nearest multiple of the cell size, y to the one at or below: with a cell
    // of 0.8, x = 1.3 gives 1.625, rounds to 2 and lands on 1.6.
    const float x = static_cast<float>(Function::RoundToInt(p.x / c)) * c;
    const float z = static_cast<float>(Function::RoundToInt(p.z / c)) * c;
    const float y = std::floor(p.y / c) * c;
    GetTransform().SetPosition({x, y, z});
    if (Visibility) {
        GetTransform().SetEulerAngles(bg::Vec3(0));
        const float t = static_cast<float>(bg::GameTime().elapsed);
        GetTransform().localScale = bg::Vec3(1 + ScaleAmount * std::sin(ScaleFrequency * t));
    }
    SetVisibility();
}

void ScrTarget::OnPhysicsStep() {
    Bomb = nullptr;
    StateIndex = State::Free;
}

void ScrTarget::OnTriggerStay(bg::Object& other) {
    const std::string& tag = other.TagName();
    for (const auto& blocked : BlockedSpaceTags) {
        if (tag == blocked) StateIndex = State::Blocked;
    }
    // Tested after the blocked tags, so an object matching both ends up as Bomb.
    if (tag == BombTag) {
        StateIndex = State::Bomb;
        Bomb = &other;
        if (auto* bomb = other.Get<ScrBomb>()) bomb->Armed = false;
    }
}
