#include "platform/threads.h"

namespace bg {

// Built without -pthread, where constructing a std::thread throws.
bool CanStartThreads() { return false; }

}  // namespace bg
