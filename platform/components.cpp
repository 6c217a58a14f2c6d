#include "platform/fields.h"

namespace bg {

void RegisterPlatformComponents() {}

}  // namespace bg
