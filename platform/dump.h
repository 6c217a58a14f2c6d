#pragma once

#include "platform/fields.h"

namespace bg {

// One object as the scene dump shows it: name, tag, layer, active (in hierarchy), world position,
// local position, world rotation (Euler degrees), scale, components with their declared fields, children.
Json DumpObject(const Object& object);
Json DumpScene(const Scene& scene);

}  // namespace bg
