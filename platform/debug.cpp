/*
 * Holds one process-wide flag, off until SetDebugEnabled turns it on.
 */
#include "platform/debug.h"

namespace bg {

namespace {
bool gDebugEnabled = false;
}

bool DebugEnabled() {
    return gDebugEnabled;
}
void SetDebugEnabled(bool enabled) {
    gDebugEnabled = enabled;
}

}  // namespace bg
