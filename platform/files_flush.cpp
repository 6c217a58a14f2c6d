#include "platform/files_flush.h"

namespace bg {

// WriteFileAtomic synced the file and its folder before it returned.
void FlushDataFolder() {}

}  // namespace bg
