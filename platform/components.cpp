/*
 * Makes the engine's own component types known to the registry, so that content can name them in a
 * "type" key and the loader can create them. Register fills in a type's declared fields,
 * operations and needs before storing it by name. Run this before loading content, because
 * BuildObject reports a name it cannot find as an unknown component.
 */
#include "platform/animation.h"
#include "platform/audio_source.h"
#include "platform/fields.h"
#include "platform/particles.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/ui.h"

namespace bg {

void RegisterPlatformComponents() {
    ComponentRegistry::Register<AudioSource>();
    ComponentRegistry::Register<BoxCollider>();
    ComponentRegistry::Register<CircleCollider>();
    ComponentRegistry::Register<CapsuleCollider>();
    ComponentRegistry::Register<RigidBody>();
    ComponentRegistry::Register<CharacterMover>();
    ComponentRegistry::Register<Animator>();
    ComponentRegistry::Register<MeshRenderer>();
    ComponentRegistry::Register<Camera>();
    ComponentRegistry::Register<Light>();
    ComponentRegistry::Register<RenderSettings>();
    ComponentRegistry::Register<ParticleEmitter>();
    ComponentRegistry::Register<UiCanvas>();
    ComponentRegistry::Register<UiRect>();
    ComponentRegistry::Register<UiImage>();
    ComponentRegistry::Register<UiText>();
    ComponentRegistry::Register<UiButton>();
    ComponentRegistry::Register<UiPressArea>();
    ComponentRegistry::Register<UiViewport>();
}

}  // namespace bg
