#include "platform/threads.h"

namespace bg {

bool CanStartThreads() { return true; }

}  // namespace bg
