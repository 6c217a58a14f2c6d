#pragma once

#include "platform/fields.h"

// The race arena plays its lap once when it starts and nothing more.
class ScrRaceArena : public bg::Component {
public:
    static constexpr const char* kTypeName = "ScrRaceArena";

    void OnStart() override;
};
