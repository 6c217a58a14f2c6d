// The data folder is an IDBFS mount (platform/web/pre.js); each write is copied to IndexedDB at once.

#include "platform/files_flush.h"

#include <emscripten.h>

namespace bg {

void FlushDataFolder() {
    EM_ASM(if (Module.blastgridPersist) Module.blastgridPersist(););
}

}  // namespace bg
