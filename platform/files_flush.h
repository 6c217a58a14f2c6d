#pragma once

// Makes what was just written to the player's data folder outlast the page or the process. On the
// desktop the atomic write already synced it; in the browser the folder is in memory and is copied to
// IndexedDB here (asynchronously: the browser allows no more).

namespace bg {

void FlushDataFolder();

}  // namespace bg
