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

// The depth a clear writes. ES names the call by its float argument.
inline void ClearDepthTo(float depth) {
#ifdef __EMSCRIPTEN__
    glClearDepthf(depth);
#else
    glClearDepth(depth);
#endif
}

// Counting the fragments draws let through (a benchmark's measure): ES can only ask whether any passed.
#ifdef __EMSCRIPTEN__
inline constexpr bool kCanCountFragments = false;
inline void BeginFragmentQuery(GLuint) {}
inline long long EndFragmentQuery(GLuint) { return 0; }
#else
inline constexpr bool kCanCountFragments = true;
inline void BeginFragmentQuery(GLuint query) { glBeginQuery(GL_SAMPLES_PASSED, query); }
inline long long EndFragmentQuery(GLuint query) {
    glEndQuery(GL_SAMPLES_PASSED);
    GLuint64 n = 0;
    glGetQueryObjectui64v(query, GL_QUERY_RESULT, &n);
    return static_cast<long long>(n);
}
#endif

// Timing a frame on the GPU: WebGL 2 has it only as an extension that browsers mostly leave out.
#ifdef __EMSCRIPTEN__
inline constexpr bool kCanTimeGpu = false;
inline void BeginGpuTimer(GLuint) {}
inline void EndGpuTimer() {}
inline bool GpuTimerNanoseconds(GLuint, unsigned long long*) { return false; }
#else
inline constexpr bool kCanTimeGpu = true;
inline void BeginGpuTimer(GLuint query) { glBeginQuery(GL_TIME_ELAPSED, query); }
inline void EndGpuTimer() { glEndQuery(GL_TIME_ELAPSED); }
// False while the GPU has not reached the query's end; never waits.
inline bool GpuTimerNanoseconds(GLuint query, unsigned long long* ns) {
    GLint ready = 0;
    glGetQueryObjectiv(query, GL_QUERY_RESULT_AVAILABLE, &ready);
    if (!ready) return false;
    GLuint64 n = 0;
    glGetQueryObjectui64v(query, GL_QUERY_RESULT, &n);
    *ns = n;
    return true;
}
#endif

// Waiting on the CPU for the GPU to reach a fence: the browser cannot block its page's thread (its page
// paces the frames instead), so there nothing waits.
#ifdef __EMSCRIPTEN__
inline constexpr bool kCanWaitForGpu = false;
inline void WaitForFence(GLsync) {}
#else
inline constexpr bool kCanWaitForGpu = true;
// At most a second: a fence the driver never reaches must not hang the game.
inline void WaitForFence(GLsync fence) { glClientWaitSync(fence, GL_SYNC_FLUSH_COMMANDS_BIT, 1000000000); }
#endif

// Lets the driver free what its shader compiler keeps between compiles (Mesa keeps its built-in functions'
// code, several megabytes); the next compile makes it again. WebGL has no such call.
inline void ReleaseShaderCompiler() {
#ifndef __EMSCRIPTEN__
    if (epoxy_gl_version() >= 41 || epoxy_has_gl_extension("GL_ARB_ES2_compatibility")) glReleaseShaderCompiler();
#endif
}

}  // namespace bg
