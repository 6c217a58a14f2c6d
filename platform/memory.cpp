#include "platform/memory.h"

#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace bg {

void ShareOneHeap() {
#if defined(__GLIBC__)
    mallopt(M_ARENA_MAX, 1);
    // Set, the bounds stay where they are put. The heap's top is given back above 4 MiB free: the
    // software rasteriser frees and takes again a few megabytes of binned draws every frame, and a lower
    // bound would shrink and grow the heap several times a frame.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    mallopt(M_TRIM_THRESHOLD, 4 * 1024 * 1024);
#endif
}

void ReturnFreeMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace bg
