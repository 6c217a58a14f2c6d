#pragma once

namespace app {

// Interns the vocabulary and registers every component type, engine and game, for content loading.
void RegisterGame();

}  // namespace app
