#pragma once

#include "platform/fields.h"

// Marks the race track's root. Nothing selects the race track yet, so it has nothing to do: it overrides no
// step, and the scene never calls it.
class ScrRaceTrack : public bg::Component {
public:
    static constexpr const char* kTypeName = "ScrRaceTrack";
};
