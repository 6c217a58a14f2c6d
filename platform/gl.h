#pragma once

// The GL API the renderer draws with: OpenGL 3.3 core through epoxy on the desktop, OpenGL ES 3.0 on
// WebGL 2 in the browser. The renderer keeps to their common part; what differs is said here once.

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

#include <string>

namespace bg {

// A colour texture the renderer draws into and then samples (the reduced frame): on the desktop given no
// size and BGRA pixels, which Mesa stores as BGRA, the order its software rasteriser reads fastest; ES
// has no BGRA textures.
#ifdef __EMSCRIPTEN__
inline constexpr GLint kSampledColorInternalFormat = GL_RGBA8;
inline constexpr GLenum kSampledColorFormat = GL_RGBA;
#else
inline constexpr GLint kSampledColorInternalFormat = GL_RGBA;
inline constexpr GLenum kSampledColorFormat = GL_BGRA;
#endif

// Sets SDL's GL attributes for the context the renderer needs; call before the window is created.
void RequestGlContext();

// Every shader source starts with this: its GLSL version, and for ES the default precisions (ES has
// none for floats in fragment shaders nor for shadow samplers).
extern const char* const kGlslHeader;

// Empty when the current context can run the renderer, else a sentence saying what it lacks.
std::string CheckGlContext();

// The device that draws ("llvmpipe ...", "ANGLE (... SwiftShader ...)"): browsers hide it behind a
// generic GL_RENDERER and tell it through an extension.
std::string GlRendererName();

// Multisampled rasterisation of the draws that follow, where the target has samples. ES cannot turn it
// off: there every draw into a multisampled target is multisampled.
inline void SetMultisampling(bool on) {
#ifdef __EMSCRIPTEN__
    (void)on;
#else
    if (on)
        glEnable(GL_MULTISAMPLE);
    else
        glDisable(GL_MULTISAMPLE);
#endif
}

}  // namespace bg
