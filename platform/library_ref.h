#pragma once

// A field that names an entry of a content library (a model in models/, a sprite in sprites/).

#include "platform/fields.h"

#include <string>

namespace bg {

// null clears the reference; a name must be a string naming an entry of `library`, else the load fails
// with "<noun> ... in <folder>/". Without the library loaded (tools and tests that need none) the reference
// stays empty rather than failing.
template <class Ref, class Entry, class Library>
bool LoadLibraryRef(const Json& j, Ref& v, const Entry* Ref::*entry, const Library& library, const char* noun,
                    const char* folder, LoadContext& ctx) {
    if (j.is_null()) {
        v = Ref{};
        return true;
    }
    if (!j.is_string()) return ctx.Fail(std::string("expected a ") + noun + " name or null, got " + JsonKind(j));
    const std::string name = j.get<std::string>();
    if (library.All().empty()) return true;
    v.*entry = library.Find(name);
    if (!(v.*entry)) return ctx.Fail(std::string("no ") + noun + " named \"" + name + "\" in " + folder + "/");
    return true;
}

}  // namespace bg
