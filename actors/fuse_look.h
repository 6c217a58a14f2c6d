#pragma once

#include "core/variable.h"

// Makes a burning bomb look urgent: its model throbs, slowly when laid and faster and harder as the fuse
// runs down, on top of the bomb's own steady pulse. A bomb waiting for the remote detonator throbs slowly.
class ScrFuseLook : public bg::Component {
public:
    static constexpr const char* kTypeName = "ScrFuseLook";

    bg::ObjectRef Bomb;
    float SlowRate = 1.5f;  // throbs per second with the whole fuse left
    float FastRate = 9;     // throbs per second as it blows
    float Amount = 0.09f;   // squash at the end of the fuse, a fraction of the size
    float Phase = 0;        // throbs so far

    void OnFrame() override;

    static void Describe(bg::FieldList<ScrFuseLook>& f);
};
