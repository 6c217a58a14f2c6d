/*
 * Builds a cross of flame puffs and animates it until it burns out. Light must run first: it
 * creates the puffs as children and records a start delay for each, and OnFrame pairs the two
 * lists by index, so their order has to match.
 */
#include "actors/blast_flames.h"

#include "platform/render.h"
#include "platform/time.h"

#include <algorithm>
#include <cmath>

void ScrBlastFlames::Describe(bg::FieldList<ScrBlastFlames>& f) {
    f.Add("Puff", &ScrBlastFlames::Puff).Required();
    f.Add("Duration", &ScrBlastFlames::Duration).Above(0.0f);
    f.Add("SwellTime", &ScrBlastFlames::SwellTime).Above(0.0f);
    f.Add("PeakScale", &ScrBlastFlames::PeakScale).Above(0.0f);
    f.Add("Stagger", &ScrBlastFlames::Stagger).Min(0.0f);
    f.Add("Timer", &ScrBlastFlames::Timer);
    f.Add("Delays", &ScrBlastFlames::Delays);
}

void ScrBlastFlames::Light(const std::vector<bg::Vec3>& directions, const std::vector<float>& ranges) {
    bg::Scene* scene = GetObject().GetScene();
    const auto add = [&](const bg::Vec3& at, float delay) {
        // The delay also sets the turn about y: at the default Stagger each cell adds 0.025 * 3600
        // = 90 degrees.
        bg::Object* puff = scene->Instantiate(*Puff.Get(), at, bg::Vec3(0, delay * 3600.0f, 0), &GetObject());
        puff->GetTransform().localScale = bg::Vec3(0);
        Delays.push_back(delay);
    };
    const bg::Vec3 origin = GetTransform().Position();
    add(origin, 0);
    for (size_t i = 0; i < directions.size() && i < ranges.size(); ++i)
        for (int k = 1; k <= static_cast<int>(ranges[i]); ++k)
            add(origin + directions[i] * (static_cast<float>(k) * Variable::CellSize),
                static_cast<float>(k) * Stagger);
}

bg::Vec2 ScrBlastFlames::Look(float t) const {
    if (t < 0) return {0, 0};
    if (t < SwellTime) {
        const float u = t / SwellTime;
        // Swells fast, then slower: with the defaults from 0.42 at the start to 1.2 at SwellTime.
        return {PeakScale * (0.35f + 0.65f * (1 - (1 - u) * (1 - u))), 1};
    }
    // The floor keeps the division valid when SwellTime reaches Duration.
    const float u = std::clamp((t - SwellTime) / std::max(Duration - SwellTime, 1e-3f), 0.0f, 1.0f);
    // Holds its size a moment, then sinks while it turns clear.
    return {PeakScale * (1 - u * u * u) + 0.25f * u, 1 - u * u};
}

void ScrBlastFlames::OnFrame() {
    Timer += bg::GameTime().deltaTime;
    const auto& children = GetObject().Children();
    float last = 0;
    for (size_t i = 0; i < children.size() && i < Delays.size(); ++i) {
        last = std::max(last, Delays[i]);
        const bg::Vec2 look = Look(Timer - Delays[i]);
        children[i]->GetTransform().localScale = bg::Vec3(look.x);
        if (auto* r = children[i]->Get<bg::MeshRenderer>()) r->color.a = look.y;
    }
    // Waits for the puff lit last: a delay of 0.075 ends the fire at 0.475 s by default.
    if (Timer >= Duration + last) GetObject().GetScene()->Destroy(&GetObject());
}
