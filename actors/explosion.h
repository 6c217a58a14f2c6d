/*
 * Holds the state of one blast: its phase, how far each arm reaches and which parts draw it.
 */
#pragma once

#include "core/variable.h"

#include <array>
#include <vector>

// A bomb's blast: four arms measured by ray casts, grown out and shrunk back a cell at a time, handling
// everything they touch once.
class ScrExplosion : public bg::Component {
public:
    static constexpr const char* kTypeName = "ScrExplosion";
    // The phases run once, in this order; the two Init ones each last a single frame.
    enum class State : int32_t { InitBlow = 0, Blow = 1, InitFade = 2, Fade = 3 };

    bg::ObjectRef OriginPart;
    // StartPart rides at the outer tip, FinishPart at the inner edge during the fade, and EndPart
    // shows in the last cell. Entry i belongs to arm i.
    std::vector<bg::ObjectRef> StartPart;
    std::vector<bg::ObjectRef> MiddlePart;
    std::vector<bg::ObjectRef> FinishPart;
    std::vector<bg::ObjectRef> EndPart;
    std::vector<bg::ObjectRef> ObjectsHit;
    float BlastTimer = 0.025f;
    float Timer = 0;
    // Cell the current phase has reached, set back to 1 for the fade.
    int Index = 0;
    std::vector<bg::Vec3> Directions;
    std::vector<float> BlastRange;
    // Added to Variable::BlastRange to give the longest reach in cells: 2 and 1 make 3.
    float MinBlastRange = 2;
    float MaxBlastRange = 0;
    State StateIndex = State::InitBlow;

    void OnStart() override;
    void OnFrame() override;
    void OnTriggerEntry(bg::Object& other) override;

    void ExplosionBlow();
    void ExplosionFade();

    static void Describe(bg::FieldList<ScrExplosion>& f);

private:
    bg::Vec3 ArmPoint(size_t arm, float cells) const;
    void Stretch(bg::Object& middle, const bg::Vec3& a, const bg::Vec3& b, float length);
};

BG_ENUM_NAMES(ScrExplosion::State, {ScrExplosion::State::InitBlow, "InitBlow"}, {ScrExplosion::State::Blow, "Blow"},
              {ScrExplosion::State::InitFade, "InitFade"}, {ScrExplosion::State::Fade, "Fade"});
