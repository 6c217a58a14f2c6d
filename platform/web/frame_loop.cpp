// Frames in the browser: one call per animation frame through emscripten_set_main_loop (no ASYNCIFY, so
// nothing may sleep). The page learns of the first frame, to drop its loading screen and to measure.

#include "platform/frame_loop.h"

#include <emscripten.h>

namespace bg {

namespace {

std::function<bool()> g_frame;
bool g_first = true;

void OneFrame() {
    if (!g_frame()) {
        emscripten_cancel_main_loop();
        return;
    }
    if (g_first) {
        g_first = false;
        EM_ASM(if (Module.onFirstFrame) Module.onFirstFrame(););
    }
}

}  // namespace

void RunFrames(const std::function<bool()>& frame) {
    g_frame = frame;
    // 0 frames a second: the browser's own rate. True: the caller does not go on, so its locals live on.
    emscripten_set_main_loop(OneFrame, 0, true);
}

bool HostPacesFrames() {
    return true;
}

}  // namespace bg
