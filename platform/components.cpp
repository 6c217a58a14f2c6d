#include "platform/animation.h"
#include "platform/audio_source.h"
#include "platform/fields.h"
#include "platform/physics.h"

namespace bg {

void RegisterPlatformComponents() {
    ComponentRegistry::Register<AudioSource>();
    ComponentRegistry::Register<BoxCollider>();
    ComponentRegistry::Register<CircleCollider>();
    ComponentRegistry::Register<CapsuleCollider>();
    ComponentRegistry::Register<RigidBody>();
    ComponentRegistry::Register<CharacterMover>();
    ComponentRegistry::Register<Animator>();
}

}  // namespace bg
