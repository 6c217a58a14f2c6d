#pragma once

#include "app/game_content.h"
#include "app/register.h"

#include <string>

// The shipped content, loaded once per test program, as the game loads it (the actor, dungeon and UI tests
// share it).
struct ShippedContent {
    app::GameContent game;
    bg::Content& content = game.content;
    std::string error;
    bool loaded = false;

    ShippedContent() {
        app::RegisterGame();
        loaded = game.Load(BLASTGRID_CONTENT_DIR, &error);
    }
};

inline ShippedContent& Shipped() {
    static ShippedContent shipped;
    return shipped;
}
