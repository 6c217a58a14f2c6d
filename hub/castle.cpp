/*
 * Advances two stored angles by speed times DeltaTime each frame and writes them, with one shared
 * sine sample, to whichever of the referenced transforms are set.
 */
#include "hub/castle.h"

#include "core/function.h"

void ScrCastle::Describe(bg::FieldList<ScrCastle>& f) {
    f.Add("Clouds", &ScrCastle::Clouds).Required();
    f.Add("Cloud0", &ScrCastle::Cloud0).Required();
    f.Add("Cloud1", &ScrCastle::Cloud1).Required();
    f.Add("ClowdFloatAmount", &ScrCastle::ClowdFloatAmount);
    f.Add("ClowdFloatFreaquency", &ScrCastle::ClowdFloatFreaquency);
    f.Add("ClowdRotationSpeed", &ScrCastle::ClowdRotationSpeed);
    f.Add("ClowdRotation", &ScrCastle::ClowdRotation);
    f.Add("Crows", &ScrCastle::Crows).Required();
    f.Add("CrowRotationSpeed", &ScrCastle::CrowRotationSpeed);
    f.Add("CrowRotation", &ScrCastle::CrowRotation);
}

void ScrCastle::OnFrame() {
    const float bob = Function::SineValue(ClowdFloatAmount, ClowdFloatFreaquency);
    ClowdRotation.y += ClowdRotationSpeed * Variable::DeltaTime;
    if (Cloud0) Cloud0->localPosition.y = bob;
    // A sample of 0.1 puts Cloud0 at local y 0.1 and Cloud1 at -0.1.
    if (Cloud1) Cloud1->localPosition.y = -bob;
    if (Clouds) Clouds->localEulerAngles = ClowdRotation;
    CrowRotation.y += CrowRotationSpeed * Variable::DeltaTime;
    // CrowRotation counts upwards like ClowdRotation; the minus sign here alone reverses the turn.
    if (Crows) Crows->localEulerAngles = -CrowRotation;
}
