#pragma once

// Whether development aids (the frame-time label and its shortcut keys) are on for this run. The app
// turns it on for --debug; everything else leaves it off, so a shipped run never reacts to those keys.

namespace bg {

bool DebugEnabled();
void SetDebugEnabled(bool enabled);

}  // namespace bg
