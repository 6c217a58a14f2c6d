#pragma once

#include "platform/fields.h"

#include <string>

// Development aid, live only with --debug: the smoothed frame time and rate in the top-left corner, and
// keys that reload the scene (R), reset the progress (I), skip a stage (L), add credit (C) or move the
// wall clock on by an hour (H). It changes the game's values directly and never saves.
class ScrDEBUG : public bg::Component {
public:
    static constexpr const char* kTypeName = "ScrDEBUG";

    float DELTATIME = 0;  // seconds, smoothed unscaled frame time

    void OnFrame() override;
    void OnLateFrame() override;
    void OnOverlay() override;

    // "16.7 ms (60 FPS)"
    static std::string Label(float deltaTime);
    // Hours the H key has moved the wall clock on in this process.
    static int ClockShiftHours();

    static void Describe(bg::FieldList<ScrDEBUG>& f);
};
