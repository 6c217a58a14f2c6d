#pragma once

// Who drives the frames. On the desktop the game loops itself and waits out each frame; in the browser
// the page's animation frames call it, and nothing may block or wait.

#include <functional>

namespace bg {

// Calls frame() once a frame until it returns false. In the browser this never returns: each call is
// one animation frame, and the caller's stack stays alive for them.
void RunFrames(const std::function<bool()>& frame);

// True where the host already paces frames (the browser): the frontend must not wait them out.
bool HostPacesFrames();

}  // namespace bg
