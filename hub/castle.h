#pragma once

#include "core/variable.h"

// The castle's sky: two clouds bob in opposite phase while their group turns slowly, and the crows
// circle the other way.
class ScrCastle : public bg::Component {
public:
    static constexpr const char* kTypeName = "ScrCastle";

    bg::TransformRef Clouds;
    bg::TransformRef Cloud0;
    bg::TransformRef Cloud1;
    float ClowdFloatAmount = 0.1f;
    float ClowdFloatFreaquency = 1.25f;
    float ClowdRotationSpeed = 0.25f;
    bg::Vec3 ClowdRotation{0, 0, 0};
    bg::TransformRef Crows;
    float CrowRotationSpeed = 5;
    bg::Vec3 CrowRotation{0, 0, 0};

    void OnFrame() override;

    static void Describe(bg::FieldList<ScrCastle>& f);
};
