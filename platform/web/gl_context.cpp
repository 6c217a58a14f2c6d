// The browser's GL context: OpenGL ES 3.0 on WebGL 2. The canvas gets no alpha (the page behind must not
// show through translucent pixels) and no multisampling of its own (the renderer blits multisampled and
// reduced frames into it, which ES forbids into a multisampled target, and draws the others straight in).

#include "platform/gl.h"

#include <SDL.h>
#include <emscripten.h>

namespace bg {

const char* const kGlslHeader =
    "#version 300 es\n"
    "precision highp float;\n"
    "precision highp int;\n"
    "precision highp sampler2D;\n"
    "precision highp sampler2DShadow;\n";

void RequestGlContext() {
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
}

std::string CheckGlContext() {
    // Emscripten hands out a WebGL 2 context or none at all.
    return {};
}

// EM_ASM's $0 and $1 are JavaScript, not C++ identifiers.
#pragma clang diagnostic ignored "-Wdollar-in-identifier-extension"

std::string GlRendererName() {
    char name[256] = {};
    EM_ASM(
        {
            const info = GLctx && GLctx.getExtension("WEBGL_debug_renderer_info");
            const text = (info && GLctx.getParameter(info.UNMASKED_RENDERER_WEBGL)) ||
                         (GLctx && GLctx.getParameter(GLctx.RENDERER)) || "";
            stringToUTF8(String(text), $0, $1);
        },
        name, sizeof name);
    return name;
}

}  // namespace bg
