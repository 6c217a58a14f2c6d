/*
 * Calls frame back to back, leaving any waiting to it.
 */
#include "platform/frame_loop.h"

namespace bg {

void RunFrames(const std::function<bool()>& frame) {
    while (frame()) {
    }
}

bool HostPacesFrames() {
    return false;
}

}  // namespace bg
