#include "platform/audio_source.h"
#include "platform/fields.h"

namespace bg {

void RegisterPlatformComponents() {
    ComponentRegistry::Register<AudioSource>();
}

}  // namespace bg
