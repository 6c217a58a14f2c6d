// The desktop's GL context: OpenGL 3.3 core, reached through epoxy.

#include "platform/gl.h"

#include <SDL.h>

namespace bg {

const char* const kGlslHeader = "#version 330 core\n";

void RequestGlContext() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
}

std::string CheckGlContext() {
    // epoxy gives the version as ten times the major number plus the minor: 3.3 is 33, and 21 is
    // split below into "2.1".
    const int version = epoxy_gl_version();
    if (version >= 33) return {};
    return "OpenGL 3.3 is needed, the context offers " + std::to_string(version / 10) + "." +
           std::to_string(version % 10);
}

std::string GlRendererName() {
    const GLubyte* name = glGetString(GL_RENDERER);
    // glGetString returns null on an error, and a std::string must not be built from null.
    return name ? reinterpret_cast<const char*>(name) : "";
}

}  // namespace bg
