// The OpenGL 3.3 core backend of the renderer. A frame is a fixed order of named passes:
//
//     shadow       the key light's depth map of the casters
//     opaque       one instanced draw per model, lit and shadowed
//     ground shadows  with flat moving shadows: the moving casters flattened onto the ground, darkening it
//     transparent  fading models, far to near, each laying its depth before its colour
//     particles    camera-facing quads, premultiplied
//     resolve      the multisampled scene into the frame
//     ui           the canvas on top
//     overlay      immediate-mode labels, then the frame is shown
//
// The scene passes share a SceneView (camera, light, shadow projection, target) and the draw lists gathered
// for it; each pass sets its own GL state from its PassState and its own program and uniforms, so a pass
// never relies on what ran before it and a new one (another view, another target) is one more function.
// A frame drawn at the window's size without multisampling goes straight into the window: copying a finished
// frame into it costs a software rasteriser a full-screen pass. Other frames are drawn into an offscreen
// frame and copied (resolved or scaled) into the window once.

#include "platform/font.h"
#include "platform/gl.h"
#include "platform/log.h"
#include "platform/memory.h"
#include "platform/overlay.h"
#include "platform/particles.h"
#include "platform/render.h"
#include "platform/sprite.h"
#include "platform/ui.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <string>
#include <unordered_map>
#include <utility>

namespace bg {

namespace {

const char* kMeshVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aExtra;
layout(location = 4) in vec4 iM0;
layout(location = 5) in vec4 iM1;
layout(location = 6) in vec4 iM2;
layout(location = 7) in vec4 iM3;
layout(location = 8) in vec4 iTint;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform float uNormalOffset;
uniform vec3 uCameraPos;
// The haze toward the background (uFogColor, sRGB): its start distance, 1 / its span and its full amount.
uniform vec3 uFog;
uniform vec3 uFogColor;
out float vFog;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
out vec4 vExtra;
out vec4 vLightPos;
#ifdef VERTEX_LIGHTING
// The vertex's final colours, already back in sRGB: fully in the key light's shadow (rgb of vShaded, with
// the alpha) and fully lit (vLit). The fragment shader only blends the two by its shadow comparison, so a
// software rasteriser interpolates ten numbers and takes no square root per pixel; the blend of two
// sRGB colours is exact in and out of shadow and differs only a little inside the penumbra.
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uSky;
uniform vec3 uGround;
uniform float uShadowStrength;
out vec4 vShaded;
out vec3 vLit;
out vec3 vShadowPos;
void VertexLight(vec3 n, vec3 world, vec3 base, vec4 extra, float alpha) {
    if (dot(n, n) < 0.25) {
        vLit = sqrt(base * (0.6 + 0.4 * uSky));
        vShaded = vec4(vLit, alpha);
        return;
    }
    float diffuse = clamp((dot(n, uLightDir) + 0.3) / 1.3, 0.0, 1.0);
    vec3 direct = base * uLightColor * diffuse;
    vec3 ambient = mix(uGround, uSky, n.y * 0.5 + 0.5);
    float facing = 1.0 - clamp(dot(n, normalize(uCameraPos - world)), 0.0, 1.0);
    vec3 lit = base * ambient + facing * facing * facing * extra.a * (0.6 * uLightColor + 0.4 * uSky) + extra.rgb;
    vLit = sqrt(clamp(lit + direct, 0.0, 1.0));
    vShaded = vec4(sqrt(clamp(lit + direct * (1.0 - uShadowStrength), 0.0, 1.0)), alpha);
}
#endif
void main() {
    mat4 M = mat4(iM0, iM1, iM2, iM3);
    vec4 world = M * vec4(aPos, 1.0);
    mat3 m3 = mat3(M);
    // The inverse transpose of a rotation-and-scale matrix, without inverting it.
    vec3 invScale2 = 1.0 / vec3(dot(m3[0], m3[0]), dot(m3[1], m3[1]), dot(m3[2], m3[2]));
    vec3 n = m3 * (aNormal * invScale2);
    float len = length(n);
    vNormal = len > 1e-6 ? n / len : vec3(0.0);
    vWorld = world.xyz;
    float fog = uFog.z * clamp((distance(world.xyz, uCameraPos) - uFog.x) * uFog.y, 0.0, 1.0);
    vFog = fog;
    // Colours arrive in sRGB and are lit in linear light; gamma 2 keeps both conversions cheap enough for
    // software rasterisers (a square here, a square root at the end).
    vec3 c = aColor.rgb * iTint.rgb;
    vColor = vec4(c * c, aColor.a * iTint.a);
    vExtra = vec4(aExtra.rgb * aExtra.rgb, aExtra.a);
    vLightPos = uLightViewProj * vec4(world.xyz + vNormal * uNormalOffset, 1.0);
    gl_Position = uViewProj * world;
#ifdef VERTEX_LIGHTING
    VertexLight(vNormal, world.xyz, vColor.rgb, vExtra, vColor.a);
    // Both ends of the shadow blend are final sRGB colours: the haze mixes into them here, per vertex, in
    // linear light as the per-pixel program does (mixed in sRGB, the far stage came out visibly paler).
    vec3 fogLinear = uFogColor * uFogColor;
    vLit = sqrt(mix(vLit * vLit, fogLinear, fog));
    vShaded.rgb = sqrt(mix(vShaded.rgb * vShaded.rgb, fogLinear, fog));
    vShadowPos = vLightPos.xyz * 0.5 + 0.5;
#endif
}
)";

const char* kMeshFs = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
in vec4 vExtra;
in vec4 vLightPos;
in float vFog;
out vec4 oColor;
uniform vec3 uFogColor;
uniform vec3 uLightDir;
uniform vec3 uLightColor;
uniform vec3 uSky;
uniform vec3 uGround;
uniform vec3 uCameraPos;
uniform sampler2DShadow uShadowMap;
uniform float uShadowStrength;
uniform vec2 uShadowTexel;
uniform float uShadowRadius;
uniform int uShadows;
#ifndef UNSHADOWED
// Four bilinear comparisons on a rotated square: sixteen texels of soft edge for four lookups.
const vec2 kTaps[4] = vec2[](vec2(-0.35, -0.95), vec2(0.95, -0.35), vec2(0.35, 0.95), vec2(-0.95, 0.35));
float Shadow() {
    vec3 p = vLightPos.xyz * 0.5 + 0.5;
    if (p.z >= 1.0 || p.x <= 0.0 || p.y <= 0.0 || p.x >= 1.0 || p.y >= 1.0) return 1.0;
    float lit = 0.0;
    for (int i = 0; i < 4; ++i) lit += texture(uShadowMap, vec3(p.xy + kTaps[i] * uShadowTexel * uShadowRadius, p.z));
    return lit * 0.25;
}
#endif
void main() {
    vec3 base = vColor.rgb;
    if (dot(vNormal, vNormal) < 0.25) {
        // The outline shell: unlit, only dimmed by the ambient so it sits in the scene.
        oColor = vec4(sqrt(mix(base * (0.6 + 0.4 * uSky), uFogColor * uFogColor, vFog)), vColor.a);
        return;
    }
    vec3 n = normalize(vNormal);
    float ndl = dot(n, uLightDir);
    // Wrapped diffuse: the terminator is soft, as on painted toys.
    float diffuse = clamp((ndl + 0.3) / 1.3, 0.0, 1.0);
    float shadow = 1.0;
#ifndef UNSHADOWED
    if (uShadows != 0 && diffuse > 0.0) shadow = mix(1.0, Shadow(), uShadowStrength);
#endif
    vec3 ambient = mix(uGround, uSky, n.y * 0.5 + 0.5);
    vec3 color = base * (ambient + uLightColor * diffuse * shadow);
    vec3 v = normalize(uCameraPos - vWorld);
    float facing = 1.0 - clamp(dot(n, v), 0.0, 1.0);
    color += facing * facing * facing * vExtra.a * (0.6 * uLightColor + 0.4 * uSky);
    color += vExtra.rgb;
    oColor = vec4(sqrt(mix(clamp(color, 0.0, 1.0), uFogColor * uFogColor, vFog)), vColor.a);
}
)";

// The software preset's fragment shader: the lighting comes from the vertices, the shadow is one
// hardware-filtered comparison. It keeps the look at a fraction of the per-pixel shader's cost.
// Both mesh fragment shaders also come UNSHADOWED, for what no caster's shadow can reach: a software
// rasteriser pays the lookup at every pixel, even where the branch around it is not taken.
const char* kMeshVertexLitFs = R"(
in vec4 vShaded;
in vec3 vLit;
in vec3 vShadowPos;
out vec4 oColor;
uniform sampler2DShadow uShadowMap;
uniform int uShadows;
void main() {
    vec3 p = vShadowPos;
    float lit = 1.0;
#ifndef UNSHADOWED
    if (uShadows != 0 && p.z < 1.0 && p.x > 0.0 && p.y > 0.0 && p.x < 1.0 && p.y < 1.0)
        lit = texture(uShadowMap, p);
#endif
    oColor = vec4(mix(vShaded.rgb, vLit, lit), vShaded.a);
}
)";

const char* kDepthVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 4) in vec4 iM0;
layout(location = 5) in vec4 iM1;
layout(location = 6) in vec4 iM2;
layout(location = 7) in vec4 iM3;
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * mat4(iM0, iM1, iM2, iM3) * vec4(aPos, 1.0); }
)";

const char* kDepthFs = R"(
void main() {}
)";

// A moving caster flattened along the light onto the ground plane (uGround: its height, the light's
// direction towards it), multiplying what is drawn there by the ground's own shadowed-to-lit ratio
// (uShade, per channel). Where the standing casters' map already shades the ground it adds nothing, so the
// two kinds of shadow meet as one; what lies at or under the ground's height casts nothing on it.
const char* kGroundShadowVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 4) in vec4 iM0;
layout(location = 5) in vec4 iM1;
layout(location = 6) in vec4 iM2;
layout(location = 7) in vec4 iM3;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform vec4 uGround;
uniform float uNormalOffset;
uniform vec3 uCameraPos;
uniform vec3 uFog;
out vec3 vShadowPos;
out float vFog;
out float vAbove;
void main() {
    vec3 world = (mat4(iM0, iM1, iM2, iM3) * vec4(aPos, 1.0)).xyz;
    vAbove = world.y - uGround.w;
    vec3 g = world - uGround.xyz * max((world.y - uGround.w) / uGround.y, 0.0);
    g.y = uGround.w;
    vShadowPos = (uLightViewProj * vec4(g.x, g.y + uNormalOffset, g.z, 1.0)).xyz * 0.5 + 0.5;
    vFog = uFog.z * clamp((distance(g, uCameraPos) - uFog.x) * uFog.y, 0.0, 1.0);
    gl_Position = uViewProj * vec4(g, 1.0);
}
)";

const char* kGroundShadowFs = R"(
in vec3 vShadowPos;
in float vFog;
in float vAbove;
out vec4 oColor;
uniform sampler2DShadow uShadowMap;
uniform vec3 uShade;
void main() {
    if (vAbove < 0.01) discard;
    vec3 p = vShadowPos;
    float lit = 1.0;
    if (p.z < 1.0 && p.x > 0.0 && p.y > 0.0 && p.x < 1.0 && p.y < 1.0) lit = texture(uShadowMap, p);
    oColor = vec4(mix(vec3(1.0), uShade, lit * (1.0 - vFog)), 1.0);
}
)";

const char* kParticleVs = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 iPosSize;
layout(location = 2) in vec4 iColor;
layout(location = 3) in vec2 iAngleAdd;
uniform mat4 uViewProj;
uniform vec3 uRight;
uniform vec3 uUp;
out vec2 vUv;
out vec4 vColor;
out float vAdditive;
void main() {
    float a = radians(iAngleAdd.x);
    vec2 c = vec2(cos(a) * aCorner.x - sin(a) * aCorner.y, sin(a) * aCorner.x + cos(a) * aCorner.y);
    vec3 w = iPosSize.xyz + (uRight * c.x + uUp * c.y) * (iPosSize.w * 0.5);
    vUv = aCorner;
    vColor = iColor;
    vAdditive = iAngleAdd.y;
    gl_Position = uViewProj * vec4(w, 1.0);
}
)";

const char* kParticleFs = R"(
in vec2 vUv;
in vec4 vColor;
in float vAdditive;
out vec4 oColor;
void main() {
    float r = length(vUv);
    float a = vColor.a * (1.0 - smoothstep(0.45, 1.0, r));
    // Premultiplied: an additive particle writes no alpha, so the one blend mode adds it.
    oColor = vec4(vColor.rgb * a, a * (1.0 - vAdditive));
}
)";

const char* kUiVs = R"(
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 aOutline;
layout(location = 4) in vec4 aParams;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
out vec4 vOutline;
out vec4 vParams;
void main() {
    vUv = aUv;
    vColor = aColor;
    vOutline = aOutline;
    vParams = aParams;
    gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// One program per kind of quad (UI_SPRITE, UI_VIEWPORT or neither: text), so that a software rasteriser,
// which runs every branch of a shader on every pixel, samples only what the quad needs: one program for all
// three paid the sprite's, the font's and four viewports' lookups on each pixel of the HUD.
const char* kUiFs = R"(
in vec2 vUv;
in vec4 vColor;
in vec4 vOutline;
in vec4 vParams;
out vec4 oColor;
uniform sampler2D uSprites;
uniform sampler2D uFont;
uniform sampler2D uViewport0;
uniform sampler2D uViewport1;
uniform sampler2D uViewport2;
uniform sampler2D uViewport3;
// The part of each viewport's texture its picture covers.
uniform vec2 uViewportScale[4];
void main() {
    vec4 fill = vec4(vColor.rgb * vColor.a, vColor.a);
#if defined(UI_SPRITE)
    oColor = texture(uSprites, vUv) * fill;
#elif defined(UI_VIEWPORT)
    int slot = int(vParams.z * 255.0 + 0.5);
    vec2 uv = vUv * uViewportScale[slot];
    vec4 picture = slot == 0 ? texture(uViewport0, uv)
                 : slot == 1 ? texture(uViewport1, uv)
                 : slot == 2 ? texture(uViewport2, uv) : texture(uViewport3, uv);
    oColor = picture * fill;
#else
    float d = texture(uFont, vUv).r;
    float w = max(fwidth(d) * 0.75, 1.0 / 255.0);
    float inside = smoothstep(0.5 - w, 0.5 + w, d);
    float edge = 0.5 - vParams.y;
    float all = max(inside, smoothstep(edge - w, edge + w, d));
    vec4 ring = vec4(vOutline.rgb * vOutline.a, vOutline.a);
    oColor = fill * inside + ring * (all - inside);
#endif
}
)";

// The reduced frame over the window: one triangle whose corners lie at (-1, -1), (3, -1) and (-1, 3), so the
// window is covered with no diagonal seam, sampled at each window pixel's centre.
const char* kScaleVs = R"(
out vec2 vUv;
void main() {
    vec2 p = vec2(float((gl_VertexID & 1) * 4 - 1), float((gl_VertexID & 2) * 2 - 1));
    vUv = p * 0.5 + 0.5;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

const char* kScaleFs = R"(
in vec2 vUv;
out vec4 oColor;
uniform sampler2D uFrame;
void main() { oColor = texture(uFrame, vUv); }
)";

// defines: "#define NAME\n" lines that choose a variant of the source.
GLuint CompileShader(GLenum kind, const char* source, const char* defines, std::string* error) {
    GLuint s = glCreateShader(kind);
    const char* parts[] = {kGlslHeader, defines, source};
    glShaderSource(s, 3, parts, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        *error = std::string("shader: ") + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Programs linked so far in this process.
size_t gLinks = 0;

GLuint LinkProgram(const char* vs, const char* fs, std::string* error, const char* defines = "") {
    ++gLinks;
    GLuint v = CompileShader(GL_VERTEX_SHADER, vs, defines, error);
    if (!v) return 0;
    GLuint f = CompileShader(GL_FRAGMENT_SHADER, fs, defines, error);
    if (!f) {
        glDeleteShader(v);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // Detached, the shader objects go with their compiled code; the program keeps what it runs.
    glDetachShader(p, v);
    glDetachShader(p, f);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        *error = std::string("shader link: ") + log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

// A program linked when first used, so that start-up links only what the chosen preset draws with (on a
// software rasteriser each link costs several milliseconds and about a megabyte): the per-pixel mesh
// program waits for a step up to the full preset.
class LazyProgram {
public:
    LazyProgram(const char* vs, const char* fs, const char* defines = "")
        : vs_(vs), fs_(fs), defines_(defines) {}
    LazyProgram(const LazyProgram&) = delete;
    LazyProgram& operator=(const LazyProgram&) = delete;
    ~LazyProgram() {
        if (id_) glDeleteProgram(id_);
    }
    // Links it now (start-up does, for the programs of every frame); false with the reason in error.
    bool Link(std::string* error) {
        if (!id_ && !failed_) failed_ = !(id_ = LinkProgram(vs_, fs_, error, defines_));
        return id_ != 0;
    }
    // Links it ahead of its first use, reporting a failure as that use would.
    void Prepare() { static_cast<void>(static_cast<GLuint>(*this)); }
    // Links it on first use; one that fails is reported once and draws nothing.
    operator GLuint() {
        std::string error;
        if (!id_ && !failed_ && !Link(&error)) BG_LOG_ERROR("render", "%s", error.c_str());
        return id_;
    }

private:
    const char *vs_, *fs_, *defines_;
    GLuint id_ = 0;
    bool failed_ = false;
};

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei indexCount = 0;
    // The indices before the outline shell's (which follow the body's), or all of them without a shell.
    GLsizei bodyIndexCount = 0;
};

struct Instance {
    Mat4 model;
    Vec4 tint;
};

struct ParticleInstance {
    Vec4 posSize;
    Vec4 color;
    Vec2 angleAdditive;
};

// One model drawn once: which mesh, where its instance data lies, and its depth for sorting.
struct DrawItem {
    int slot;
    uint32_t instance;
    float depth;
    bool shadowed = true;  // some caster's footprint in the light's map meets this receiver's
};

struct Frustum {
    Vec4 planes[6];
    void From(const Mat4& m) {
        const glm::mat4 t = glm::transpose(m);
        planes[0] = t[3] + t[0];
        planes[1] = t[3] - t[0];
        planes[2] = t[3] + t[1];
        planes[3] = t[3] - t[1];
        planes[4] = t[3] + t[2];
        planes[5] = t[3] - t[2];
        for (auto& p : planes)
            p /= glm::length(Vec3(p));
    }
    bool Sphere(const Vec3& c, float r) const {
        for (const auto& p : planes)
            if (glm::dot(Vec3(p), c) + p.w < -r) return false;
        return true;
    }
    // The segment from a to b thickened by r: false only when it lies wholly outside one plane.
    bool Capsule(const Vec3& a, const Vec3& b, float r) const {
        for (const auto& p : planes)
            if (glm::dot(Vec3(p), a) + p.w < -r && glm::dot(Vec3(p), b) + p.w < -r) return false;
        return true;
    }
};

// The shaders light in gamma-2 linear space (see the mesh vertex shader).
Vec3 ToLinear(const Color& c) {
    return Vec3(c) * Vec3(c);
}

// A framebuffer and the size its passes draw at.
struct RenderTarget {
    GLuint fbo = 0;
    int width = 0, height = 0;
};

// The fixed-function state a pass draws with. A pass applies its own in full before it draws.
struct PassState {
    bool depthTest = false;
    bool depthWrite = false;
    bool cullBack = false;
    float offsetFactor = 0, offsetUnits = 0;  // polygon offset; none when both are 0
    bool blend = false;
    GLenum srcColor = GL_ONE, dstColor = GL_ONE_MINUS_SRC_ALPHA;
    GLenum srcAlpha = GL_ONE, dstAlpha = GL_ONE_MINUS_SRC_ALPHA;
};

// Casters are drawn from both sides, pushed back a little so lit surfaces do not shadow themselves.
constexpr PassState kShadowPass{.depthTest = true, .depthWrite = true, .offsetFactor = 1.5f, .offsetUnits = 2.0f};
constexpr PassState kOpaquePass{.depthTest = true, .depthWrite = true, .cullBack = true};
constexpr PassState kTransparentPass{.depthTest = true,
                                     .depthWrite = true,
                                     .cullBack = true,
                                     .blend = true,
                                     .srcColor = GL_SRC_ALPHA,
                                     .dstColor = GL_ONE_MINUS_SRC_ALPHA};
// Multiplies the colour beneath, pulled a little towards the camera so the ground it lies on does not hide
// it. Flattened along the light and seen from above, a triangle that faced the light keeps its winding and
// one that faced away turns over; a closed mesh's light-facing triangles alone cover its whole shadow, so the
// others are culled (half the triangles a software rasteriser sets up and covers, the same pixels).
constexpr PassState kGroundShadowPass{.depthTest = true,
                                      .cullBack = true,
                                      .offsetFactor = -1.0f,
                                      .offsetUnits = -2.0f,
                                      .blend = true,
                                      .srcColor = GL_DST_COLOR,
                                      .dstColor = GL_ZERO,
                                      .srcAlpha = GL_ZERO,
                                      .dstAlpha = GL_ONE};
// Premultiplied: an additive particle writes no alpha, so the one blend mode serves both kinds.
constexpr PassState kParticlePass{.depthTest = true, .blend = true};
constexpr PassState kUiPass{.blend = true};
// The reduced frame drawn over the whole window: every pixel written once, nothing tested.
constexpr PassState kScalePass{};

void Toggle(GLenum capability, bool on) {
    if (on)
        glEnable(capability);
    else
        glDisable(capability);
}

void Apply(const PassState& s) {
    Toggle(GL_DEPTH_TEST, s.depthTest);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(s.depthWrite ? GL_TRUE : GL_FALSE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    Toggle(GL_CULL_FACE, s.cullBack);
    glCullFace(GL_BACK);
    // The camera's space is left-handed, so outward faces wind clockwise on screen.
    glFrontFace(GL_CW);
    const bool offset = s.offsetFactor != 0 || s.offsetUnits != 0;
    Toggle(GL_POLYGON_OFFSET_FILL, offset);
    if (offset) glPolygonOffset(s.offsetFactor, s.offsetUnits);
    Toggle(GL_BLEND, s.blend);
    if (s.blend) glBlendFuncSeparate(s.srcColor, s.dstColor, s.srcAlpha, s.dstAlpha);
}

void Bind(const RenderTarget& target) {
    glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
    glViewport(0, 0, target.width, target.height);
}

// What the scene passes of one view share: the camera, the key light and its shadow projection, and the
// target the view is drawn into.
struct SceneView {
    const Camera* camera = nullptr;
    RenderTarget target;
    Mat4 viewProj{1};
    Vec3 camPos{0}, camForward{0, 0, 1};
    Frustum frustum;
    const Light* light = nullptr;
    Vec3 lightForward{0, -1, 0};
    bool shadows = false;
    Mat4 lightView{1};
    Vec3 lightLo{0}, lightHi{0};  // what the camera needs of the light's space
    Mat4 lightViewProj{1};
    Frustum lightFrustum;
    float texelWorld = 0.01f;  // world units across one shadow-map texel
    int mapSize = 0;           // texels on a side of the shadow map
    bool staticShadows = false;  // standing casters come from the baked map
    bool flatShadows = false;    // and the moving ones are drawn flat onto the ground, not into a map
    // Target-pixel rectangles (x, y, width, height) the UI covers with opaque images: nothing is shaded there.
    std::vector<glm::ivec4> hidden;
};

void FitShadowBox(SceneView& v, const Vec3& lo, const Vec3& hi, int mapSize);

// Whether a sphere lies wholly behind one of the view's hidden rectangles, two pixels within it: the corners
// of the cube round it, projected, all fall inside one. Such a model is not drawn in the view at all (its
// shadow is another matter).
bool HiddenByUi(const SceneView& view, const Vec3& centre, float radius) {
    if (view.hidden.empty()) return false;
    Vec2 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    for (int k = 0; k < 8; ++k) {
        const Vec3 corner = centre + radius * Vec3(k & 1 ? 1 : -1, k & 2 ? 1 : -1, k & 4 ? 1 : -1);
        const Vec4 p = view.viewProj * Vec4(corner, 1);
        if (p.w <= 1e-4f) return false;
        lo = glm::min(lo, Vec2(p) / p.w);
        hi = glm::max(hi, Vec2(p) / p.w);
    }
    const Vec2 size(static_cast<float>(view.target.width), static_cast<float>(view.target.height));
    lo = (lo * 0.5f + 0.5f) * size - 2.0f;
    hi = (hi * 0.5f + 0.5f) * size + 2.0f;
    for (const glm::ivec4& h : view.hidden)
        if (lo.x >= static_cast<float>(h.x) && lo.y >= static_cast<float>(h.y) &&
            hi.x <= static_cast<float>(h.x + h.z) && hi.y <= static_cast<float>(h.y + h.w))
            return true;
    return false;
}

// The height of the floor moving casters' flat shadows fall on: a stage's floor is at y = 0 in every theme,
// and its flat tiles and decals lie just above it.
constexpr float kGroundShadowHeight = 0.02f;

// Texel rectangles of the shadow map: x0, y0, x1, y1 with the ends exclusive; empty when x0 >= x1.
void Grow(glm::ivec4& into, const glm::ivec4& r) {
    if (r.x >= r.z || r.y >= r.w) return;
    if (into.x >= into.z || into.y >= into.w) {
        into = r;
        return;
    }
    into = glm::ivec4(std::min(into.x, r.x), std::min(into.y, r.y), std::max(into.z, r.z), std::max(into.w, r.w));
}

bool Overlaps(const glm::ivec4& a, const glm::ivec4& b) {
    return a.x < b.z && b.x < a.z && a.y < b.w && b.y < a.w;
}

// The texels a caster's bounding sphere covers in the light's map, with a texel to spare on each side for
// the rasteriser's rounding.
glm::ivec4 TexelRect(const SceneView& v, const Vec3& centre, float radius) {
    const Vec2 texel = (Vec2(v.lightViewProj * Vec4(centre, 1)) * 0.5f + 0.5f) * static_cast<float>(v.mapSize);
    const float reach = radius / v.texelWorld + 1.0f;
    return glm::ivec4(static_cast<int>(std::floor(texel.x - reach)), static_cast<int>(std::floor(texel.y - reach)),
                      static_cast<int>(std::ceil(texel.x + reach)) + 1,
                      static_cast<int>(std::ceil(texel.y + reach)) + 1);
}

// A model's bounding box in the world, axis-aligned.
struct WorldBox {
    Vec3 lo, hi;
};

WorldBox BoxOf(const Model& model, const Mat4& world) {
    const Vec3 centre = Vec3(world * Vec4((model.boundsMin + model.boundsMax) * 0.5f, 1));
    const Vec3 half = (model.boundsMax - model.boundsMin) * 0.5f;
    Vec3 extent(0);
    for (int k = 0; k < 3; ++k) extent += glm::abs(Vec3(world[k])) * half[k];
    return {centre - extent, centre + extent};
}

// Whether a caster's shadow may fall on a receiver, each given by its box. The shadow is the caster's box
// swept along the light; between the receiver's heights it stays within the caster's footprint stretched
// the light's way, as far as the light travels down to the receiver's lowest point. `reach` covers how far
// past a surface its shadow lookups read.
bool ShadowMayFall(const WorldBox& caster, const WorldBox& receiver, const Vec3& light, float reach) {
    if (light.y > -1e-3f) return true;
    const float low = receiver.lo.y - reach;
    if (caster.hi.y < low) return false;
    const float drop = (caster.hi.y - low) / -light.y;
    const float dx = light.x * drop, dz = light.z * drop;
    return caster.lo.x + std::min(0.0f, dx) < receiver.hi.x + reach &&
           receiver.lo.x - reach < caster.hi.x + std::max(0.0f, dx) &&
           caster.lo.z + std::min(0.0f, dz) < receiver.hi.z + reach &&
           receiver.lo.z - reach < caster.hi.z + std::max(0.0f, dz);
}

// What a view draws, gathered once and read by its passes. Opaque and caster runs are sorted by mesh with
// their instance data contiguous; transparent items far to near.
struct DrawLists {
    std::vector<Instance> instances;
    // With static shadows, casters holds only the moving ones; standingCasters the standing ones that the
    // standing map needs drawn again this frame: all of them when it is baked whole (bakeAll), else those
    // that reach into bakeRect, the texels where casters came, went or moved (none when it is empty).
    // vertexLit: opaque items lit per vertex although the preset lights per pixel (drawn after opaque).
    // The single-sample lists hold the opaque items drawn without multisampling, first.
    std::vector<DrawItem> opaque, vertexLit, singleOpaque, singleVertexLit, casters, standingCasters, transparent;
    std::vector<glm::ivec4> standingRects;  // the texels each of standingCasters covers, while gathering
    std::vector<glm::ivec4> casterRects;    // with static shadows, the texels the moving casters cover
    // Per moving caster while gathering: the bounding sphere of one the camera cannot see (w = its radius),
    // w < 0 for one it sees.
    std::vector<Vec4> casterSpheres;
    // Boxes while gathering: every caster's, and every instance's by its index, to tell the receivers that
    // need the shadow lookup.
    std::vector<WorldBox> casterBoxes, boxes;
    std::vector<ParticleInstance> particles;
    bool bakeAll = false;
    glm::ivec4 bakeRect{0};  // x0, y0, x1, y1 (exclusive); empty when x0 >= x1
    void Clear() {
        instances.clear();
        opaque.clear();
        vertexLit.clear();
        singleOpaque.clear();
        singleVertexLit.clear();
        casters.clear();
        standingCasters.clear();
        standingRects.clear();
        casterRects.clear();
        casterSpheres.clear();
        casterBoxes.clear();
        boxes.clear();
        bakeAll = false;
        bakeRect = glm::ivec4(0);
        transparent.clear();
        particles.clear();
    }
};

const Camera* FindCamera(const Scene& scene) {
    const Camera* first = nullptr;
    static const TagId mainTag = TagTable::Intern("MainCamera");
    for (const Object* o : scene.Objects()) {
        if (!o->ActiveInHierarchy()) continue;
        const Camera* c = o->Get<Camera>();
        if (!c || !c->enabled) continue;
        if (o->tag == mainTag) return c;
        if (!first) first = c;
    }
    return first;
}

const Light* FindLight(const Scene& scene) {
    for (const Object* o : scene.Objects()) {
        if (!o->ActiveInHierarchy()) continue;
        if (const Light* l = o->Get<Light>(); l && l->enabled) return l;
    }
    return nullptr;
}

// Uploads data into a stream buffer that grows by doubling. Orphaning the storage lets the driver keep
// drawing last frame's data while this frame's is written.
void Stream(GLenum kind, GLuint buffer, const void* data, size_t bytes, size_t* capacity) {
    glBindBuffer(kind, buffer);
    if (bytes > *capacity) *capacity = std::max(bytes, *capacity * 2);
    glBufferData(kind, static_cast<GLsizeiptr>(*capacity), nullptr, GL_STREAM_DRAW);
    if (bytes) glBufferSubData(kind, 0, static_cast<GLsizeiptr>(bytes), data);
}

// A framebuffer of renderbuffers, for targets that are only drawn into and blitted from; or, sampled, with its
// colour in a texture (colorTex) read with that filter.
struct OffscreenBuffer {
    GLuint fbo = 0, color = 0, colorTex = 0, depth = 0;
    // False when the driver cannot make the framebuffer complete (too many samples, say).
    bool Allocate(int width, int height, int samples, GLenum sampledFilter = GL_NONE);
    void Release();
};

// A software rasteriser bins a target's draws on this thread and shades none of them until they are
// flushed: handed over in pieces, its threads shade one piece while the next is binned. Its threads have
// nothing to do while the first piece is binned, so that one is small; but they meet and wait for each
// other at the end of every piece, so each next piece is twice as large. The pieces start small again
// where the threads have run dry: at the frame's start and once the shadow map has been drawn (the first
// draw that reads it waits for it).
constexpr int kFirstPieceTriangles = 250;
constexpr int kLargestPieceTriangles = 1 << 20;

class GlRenderer final : public Renderer {
public:
    explicit GlRenderer(const RenderQuality& quality) : quality_(quality) {}
    bool Init(std::string* error);
    ~GlRenderer() override;
    void Render(const Scene& scene, int width, int height) override;
    void Overlay(int width, int height) override;
    bool ReadPixels(std::vector<uint8_t>* rgba, int* width, int* height) override;
    const RenderStats& Stats() const override { return stats_; }
    void KeepFrames(bool keep) override { keepFrames_ = keep; }
    void CountFragments(bool on) override { countFragments_ = on && kCanCountFragments; }
    void Finish() override { glFinish(); }

private:
    void SetQuality(const RenderQuality& quality) override;
    bool SoftwareRasteriser() const override { return software_; }
    double GpuFrameSeconds() const override { return gpuSeconds_; }
    void EnsureTargets(int width, int height);
    void ReleaseFrame();
    void WaitForFrameBefore();
    void StartGpuTimer();
    void StopGpuTimer();
    void AllocateShadowMap(int size);
    // The framebuffer's pixels at the frame's size, top row first, opaque.
    void ReadFramebuffer(GLuint fbo, std::vector<uint8_t>* rgba) const;
    // Where the scene passes draw: multisampled, reduced, or straight into the frame.
    RenderTarget SceneTarget() const {
        return {msaa_.fbo ? msaa_.fbo : small_.fbo ? small_.fbo : frameFbo_, sceneW_, sceneH_};
    }
    // Where the whole frame, UI included, is drawn before it is shown: the reduced target when the scene is
    // drawn small, so the frame is scaled once, on its way to the window.
    RenderTarget FrameTarget() const {
        return small_.fbo ? RenderTarget{small_.fbo, sceneW_, sceneH_} : RenderTarget{frameFbo_, targetW_, targetH_};
    }
    // A mirrored instance (its matrix turns the winding) takes a copy of the mesh wound the other way.
    int MeshSlot(const Model* model, bool mirrored = false);
    // Forgets every uploaded mesh; each is uploaded again when next drawn.
    void DropMeshes();

    SceneView MakeView(const Scene& scene, const Camera& camera, const RenderTarget& target) const;
    void Gather(const Scene& scene, const SceneView& view, DrawLists& lists);
    static void DropUnseenShadows(const SceneView& view, DrawLists& lists, float reach);
    void UploadInstances(const DrawLists& lists);

    // The passes, in frame order.
    void ShadowPass(const SceneView& view, const DrawLists& lists);
    void RestoreStanding(const glm::ivec4& baked);
    void OpaquePass(const SceneView& view, const DrawLists& lists);
    void GroundShadowPass(const SceneView& view, const DrawLists& lists);
    void TransparentPass(const SceneView& view, const DrawLists& lists);
    void ParticlePass(const SceneView& view, const DrawLists& lists);
    void ResolvePass();
    void BlitFrame(GLuint to);
    void ViewportPasses(const Scene& scene, const UiBatch& batch);
    struct UiBuffers;
    void UiPass(const UiBatch& batch, UiBuffers& buffers, const RenderTarget& target);
    void OverlayPass(const RenderTarget& target);

    void HoldShadowBox(SceneView& view);
    void UseMeshProgram(const SceneView& view, bool vertexLighting, bool shadowed = true);
    void DrawLit(const SceneView& view, const std::vector<DrawItem>& items, bool vertexLighting);
    void SyncUiTextures(const RenderTarget& target);
    // bodiesOnly: without the outline shells.
    void DrawGroups(const std::vector<DrawItem>& items, bool bodiesOnly = false) {
        DrawGroups(items.data(), items.data() + items.size(), bodiesOnly);
    }
    void DrawGroups(const DrawItem* first, const DrawItem* last, bool bodiesOnly = false);
    void HideBehindUi(SceneView& view, const UiBatch& batch);
    void SetInstanceAttribs(size_t firstInstance);

    RenderQuality quality_;  // with the GPU's choices filled in
    bool linkWithQuality_ = false;  // Init has chosen; the preset said after it links its mesh program
    bool software_ = false;
    int unflushedTriangles_ = 0;
    int pieceTriangles_ = kFirstPieceTriangles;  // the size of the piece being binned
    // Binding another target hands over what was binned for the last one.
    void StartPieces() {
        unflushedTriangles_ = 0;
        pieceTriangles_ = kFirstPieceTriangles;
    }
    GLint maxSamples_ = 0;

    // Shadow pass.
    LazyProgram depthProgram_{kDepthVs, kDepthFs}, groundShadowProgram_{kGroundShadowVs, kGroundShadowFs};
    GLuint shadowFbo_ = 0, shadowTex_ = 0;
    int shadowSize_ = 2048;
    // Static shadows: casters that have stood still for a while are baked into a map of their own, copied
    // into the shadow map each frame before the moving casters are drawn over it. Where a caster moves,
    // appears or goes (a wall breaking) only the texels it covered or covers are baked again.
    GLuint standingFbo_ = 0, standingTex_ = 0;
    int standingSize_ = 0;  // 0 while the quality bakes nothing: the map then holds no texels
    bool staticBaked_ = false;
    struct {
        bool valid = false;
        Vec3 forward{0}, lo{0}, hi{0};
    } staticBox_;
    struct Standing {
        Mat4 world;
        int slot = -1;
        int frames = 0;  // frames the renderer has kept this matrix and model
        uint32_t seen = 0;
        bool baked = false;  // in the standing map as it stands now, covering rect
        glm::ivec4 rect{0};
    };
    std::unordered_map<const MeshRenderer*, Standing> standing_;
    // The shadow map is the standing map with the moving casters drawn over it. Until it is drawn otherwise
    // (cleared, reallocated) it differs from the standing map only where the last frame's moving casters
    // lay, so a frame copies back those texels and what the standing map baked anew, not the whole map: a
    // software rasteriser copies it on the drawing thread before the frame's first draw is handed over.
    std::vector<glm::ivec4> movedRects_;
    bool shadowIsStanding_ = false;  // outside movedRects_
    std::vector<glm::ivec4> copyRects_;
    uint32_t frameNumber_ = 0;
    // Opaque and transparent passes.
    LazyProgram meshProgram_{kMeshVs, kMeshFs};
    LazyProgram vertexLitProgram_{kMeshVs, kMeshVertexLitFs, "#define VERTEX_LIGHTING\n"};
    // Without the shadow lookup, for what no caster's shadow reaches.
    LazyProgram unshadowedProgram_{kMeshVs, kMeshFs, "#define UNSHADOWED\n"};
    LazyProgram unshadowedVertexLitProgram_{kMeshVs, kMeshVertexLitFs, "#define VERTEX_LIGHTING\n#define UNSHADOWED\n"};
    GLuint instanceVbo_ = 0;
    size_t instanceCapacity_ = 0;
    std::vector<GpuMesh> meshes_;
    std::vector<const Model*> meshModels_;
    std::unordered_map<const Model*, int> mirroredSlots_;
    int modelRevision_ = -1;
    // The reduced frame's scale into the window; its triangle's corners come from the vertex index alone.
    LazyProgram scaleProgram_{kScaleVs, kScaleFs};
    GLuint scaleVao_ = 0;
    // Particle pass.
    LazyProgram particleProgram_{kParticleVs, kParticleFs};
    GLuint particleVao_ = 0, particleQuad_ = 0, particleVbo_ = 0;
    size_t particleCapacity_ = 0;
    // UI and overlay passes.
    // By UiDrawMode: sprite, text, viewport.
    LazyProgram uiPrograms_[3] = {
        {kUiVs, kUiFs, "#define UI_SPRITE\n"}, {kUiVs, kUiFs}, {kUiVs, kUiFs, "#define UI_VIEWPORT\n"}};
    // Runs of consecutive triangles of one mode, as (mode, first index, index count); per-frame scratch.
    std::vector<glm::ivec3> uiRuns_;
    // The HUD's and panels' batch and the overlay's each keep their buffers, and what was last uploaded to
    // them: a frame whose UI did not change re-uploads nothing.
    struct UiBuffers {
        GLuint vao = 0, vbo = 0, ibo = 0;
        size_t vertexCapacity = 0, indexCapacity = 0;
        std::vector<UiVertex> vertices;
        std::vector<uint32_t> indices;
        void Create();
        void Release();
        // Uploads the batch unless it is what the buffers hold; the bytes it uploaded.
        size_t Upload(const UiBatch& batch);
    };
    UiBuffers uiBuffers_, overlayBuffers_;
    GLuint spriteTex_ = 0, fontTex_ = 0;
    int spriteRevision_ = -1, fontRevision_ = -1;
    bool spriteHalfOnly_ = false;  // the sprite texture holds the atlas' half-size level alone
    // Viewport passes: each UiViewport's camera draws into a texture of its own (through a multisampled
    // buffer when the scene is multisampled), which the UI pass then shows in the viewport's rectangle.
    // Textures only grow, so a panel popping in does not reallocate them every frame.
    struct ViewportTarget {
        OffscreenBuffer msaa;
        GLuint fbo = 0, color = 0, depth = 0;
        int width = 0, height = 0;    // allocated
        int usedW = 0, usedH = 0;     // drawn this frame
        void Release() {
            msaa.Release();
            if (fbo) glDeleteFramebuffers(1, &fbo);
            if (color) glDeleteTextures(1, &color);
            if (depth) glDeleteRenderbuffers(1, &depth);
            *this = ViewportTarget{};
        }
    };
    ViewportTarget viewports_[kMaxUiViewports];
    DrawLists viewportLists_;
    // Targets: the scene's multisampled one (when samples_ > 0) resolves into the frame, which is the reduced
    // one when scale_ < 1 (the UI then draws into it too, and it is scaled once, into the window) and
    // frameFbo_ otherwise. frameFbo_ is 0 when the frame is reduced, or when there is no multisampling and
    // the window has a depth buffer: the frame is then drawn into the window.
    OffscreenBuffer msaa_, small_;
    GLuint frameFbo_ = 0, frameColor_ = 0, frameDepth_ = 0;
    bool windowDepth_ = false;  // the window's framebuffer has a depth buffer the scene can draw with
    // A frame drawn into the window is read back from it before it is swapped, while frames are kept.
    bool keepFrames_ = false, shown_ = false, kept_ = false;
    // Fragment counting: one query for each of RenderStats::Fragments' passes.
    enum FragmentPass { kShadowFragments, kOpaqueFragments, kOtherFragments, kFragmentPasses };
    bool countFragments_ = false;
    GLuint fragmentQueries_[kFragmentPasses] = {};
    long long fragmentCounts_[kFragmentPasses] = {};
    FragmentPass countingPass_ = kFragmentPasses;  // the pass whose query runs; kFragmentPasses: none
    void BeginCount(FragmentPass pass);
    void EndCount();
    void ReadCounts();
    std::vector<uint8_t> keptPixels_;
    int targetW_ = 0, targetH_ = 0, sceneW_ = 0, sceneH_ = 0, samples_ = 4;
    float scale_ = 1;

    // Per-frame scratch, kept between frames so that drawing allocates nothing once warmed up.
    std::vector<MeshRenderer*> renderers_;
    std::vector<ParticleEmitter*> emitters_;
    std::vector<float> slotNear_;
    DrawLists lists_;
    UiBatch ui_, overlay_;
    RenderStats stats_;
    bool haveFrame_ = false;
    GLsync lastFrame_ = nullptr;  // reached once the last frame handed over is drawn
    size_t linksReleased_ = 0;  // gLinks when the compiler was last let go
    int returnFreeMemory_ = 0;  // frames until freed memory is given back; 0: nothing to give
    // A ring of frame timers on a GPU: a frame's is read once the GPU has reached its end, frames later.
    static constexpr int kGpuTimers = 4;
    GLuint gpuTimers_[kGpuTimers] = {};
    int gpuTimerNext_ = 0, gpuTimersPending_ = 0;
    bool gpuTiming_ = false;  // a timer runs from this frame's Render to its Overlay
    double gpuSeconds_ = -1;
    int frameW_ = 0, frameH_ = 0;
};

bool GlRenderer::Init(std::string* error) {
    if (std::string lacking = CheckGlContext(); !lacking.empty()) {
        *error = std::move(lacking);
        return false;
    }
    // What the frames of every preset draw with; the mesh program follows the preset (SetQuality).
    for (LazyProgram* p : {&depthProgram_, &particleProgram_, &uiPrograms_[0], &uiPrograms_[1]})
        if (!p->Link(error)) return false;
    // The shop's pictures' too, though only the shop draws with it: linked there, it made the compiler build
    // its built-in functions again once they had been let go (~6 MB at the shop's opening).
    uiPrograms_[2].Prepare();
    const std::string rendererName = GlRendererName();
    software_ = rendererName.find("llvmpipe") != std::string::npos ||
                rendererName.find("softpipe") != std::string::npos ||
                rendererName.find("swrast") != std::string::npos ||
                rendererName.find("SwiftShader") != std::string::npos;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples_);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    GLint depthKind = GL_NONE, depthBits = 0;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE,
                                          &depthKind);
    if (depthKind != GL_NONE)
        glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_DEPTH, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE,
                                              &depthBits);
    windowDepth_ = depthBits >= 16;
    BG_LOG_DEBUG("render", "the window's depth buffer: %d bits", static_cast<int>(depthBits));

    // The standing map is sampled as a shadow map too when the moving casters are drawn flat.
    glGenTextures(1, &shadowTex_);
    glGenTextures(1, &standingTex_);
    for (GLuint t : {shadowTex_, standingTex_}) {
        glBindTexture(GL_TEXTURE_2D, t);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    }
    AllocateShadowMap(std::clamp(quality_.shadowMapSize > 0 ? quality_.shadowMapSize : 1024, 256, 4096));
    glGenFramebuffers(1, &shadowFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
    const GLenum noColour = GL_NONE;
    glDrawBuffers(1, &noColour);
    glReadBuffer(GL_NONE);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        *error = "the shadow map framebuffer is incomplete";
        return false;
    }
    glGenFramebuffers(1, &standingFbo_);
    AllocateShadowMap(shadowSize_);
    glBindFramebuffer(GL_FRAMEBUFFER, standingFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, standingTex_, 0);
    glDrawBuffers(1, &noColour);
    glReadBuffer(GL_NONE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    SetQuality(quality_);
    linkWithQuality_ = true;

    glGenBuffers(1, &instanceVbo_);
    glGenVertexArrays(1, &scaleVao_);

    const float quad[8] = {-1, -1, 1, -1, 1, 1, -1, 1};
    glGenVertexArrays(1, &particleVao_);
    glBindVertexArray(particleVao_);
    glGenBuffers(1, &particleQuad_);
    glBindBuffer(GL_ARRAY_BUFFER, particleQuad_);
    glBufferData(GL_ARRAY_BUFFER, sizeof quad, quad, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glGenBuffers(1, &particleVbo_);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo_);
    const GLsizei ps = sizeof(ParticleInstance);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, ps,
                          reinterpret_cast<void*>(offsetof(ParticleInstance, posSize)));
    glVertexAttribDivisor(1, 1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, ps,
                          reinterpret_cast<void*>(offsetof(ParticleInstance, color)));
    glVertexAttribDivisor(2, 1);
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, ps,
                          reinterpret_cast<void*>(offsetof(ParticleInstance, angleAdditive)));
    glVertexAttribDivisor(3, 1);

    uiBuffers_.Create();
    overlayBuffers_.Create();

    glGenTextures(1, &spriteTex_);
    glGenTextures(1, &fontTex_);
    if (glGetError() != GL_NO_ERROR) {
        *error = "OpenGL reported an error while setting up";
        return false;
    }
    return true;
}

GlRenderer::~GlRenderer() {
    if (lastFrame_) glDeleteSync(lastFrame_);
    if (gpuTimers_[0]) glDeleteQueries(kGpuTimers, gpuTimers_);
    for (auto& m : meshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    // Models the library let go since the uploads are gone; only those it still holds are told.
    if (Models().Revision() == modelRevision_)
        for (const Model* m : meshModels_)
            m->gpuSlot = -1;
    msaa_.Release();
    small_.Release();
    uiBuffers_.Release();
    overlayBuffers_.Release();
    for (ViewportTarget& v : viewports_)
        v.Release();
    const GLuint textures[] = {shadowTex_, standingTex_, frameColor_, spriteTex_, fontTex_};
    for (GLuint t : textures)
        if (t) glDeleteTextures(1, &t);
    if (frameDepth_) glDeleteRenderbuffers(1, &frameDepth_);
    const GLuint fbos[] = {shadowFbo_, standingFbo_, frameFbo_};
    for (GLuint f : fbos)
        if (f) glDeleteFramebuffers(1, &f);
    if (fragmentQueries_[0]) glDeleteQueries(kFragmentPasses, fragmentQueries_);
    const GLuint buffers[] = {instanceVbo_, particleQuad_, particleVbo_};
    for (GLuint b : buffers)
        if (b) glDeleteBuffers(1, &b);
    const GLuint vaos[] = {particleVao_, scaleVao_};
    for (GLuint v : vaos)
        if (v) glDeleteVertexArrays(1, &v);
}

void GlRenderer::UiBuffers::Create() {
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &vbo);
    glGenBuffers(1, &ibo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo);
    const GLsizei us = sizeof(UiVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, us,
                          reinterpret_cast<void*>(offsetof(UiVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, us, reinterpret_cast<void*>(offsetof(UiVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, us,
                          reinterpret_cast<void*>(offsetof(UiVertex, color)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, us,
                          reinterpret_cast<void*>(offsetof(UiVertex, outline)));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 4, GL_UNSIGNED_BYTE, GL_TRUE, us,
                          reinterpret_cast<void*>(offsetof(UiVertex, params)));
    glBindVertexArray(0);
}

void GlRenderer::UiBuffers::Release() {
    if (vbo) glDeleteBuffers(1, &vbo);
    if (ibo) glDeleteBuffers(1, &ibo);
    if (vao) glDeleteVertexArrays(1, &vao);
    *this = UiBuffers{};
}

size_t GlRenderer::UiBuffers::Upload(const UiBatch& batch) {
    glBindVertexArray(vao);
    const auto same = [](const auto& held, const auto& wanted) {
        return held.size() == wanted.size() &&
               std::memcmp(held.data(), wanted.data(), wanted.size() * sizeof(wanted[0])) == 0;
    };
    if (same(vertices, batch.vertices) && same(indices, batch.indices)) return 0;
    const size_t vertexBytes = batch.vertices.size() * sizeof(UiVertex);
    const size_t indexBytes = batch.indices.size() * sizeof(uint32_t);
    Stream(GL_ARRAY_BUFFER, vbo, batch.vertices.data(), vertexBytes, &vertexCapacity);
    Stream(GL_ELEMENT_ARRAY_BUFFER, ibo, batch.indices.data(), indexBytes, &indexCapacity);
    vertices = batch.vertices;
    indices = batch.indices;
    return vertexBytes + indexBytes;
}

bool OffscreenBuffer::Allocate(int width, int height, int samples, GLenum sampledFilter) {
    if (!fbo) {
        glGenFramebuffers(1, &fbo);
        glGenRenderbuffers(1, &depth);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    if (sampledFilter != GL_NONE) {
        if (color) glDeleteRenderbuffers(1, &color);
        color = 0;
        if (!colorTex) glGenTextures(1, &colorTex);
        glBindTexture(GL_TEXTURE_2D, colorTex);
        glTexImage2D(GL_TEXTURE_2D, 0, kSampledColorInternalFormat, width, height, 0, kSampledColorFormat,
                     GL_UNSIGNED_BYTE, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(sampledFilter));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(sampledFilter));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colorTex, 0);
    } else {
        if (colorTex) glDeleteTextures(1, &colorTex);
        colorTex = 0;
        if (!color) glGenRenderbuffers(1, &color);
        glBindRenderbuffer(GL_RENDERBUFFER, color);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

void OffscreenBuffer::Release() {
    if (fbo) glDeleteFramebuffers(1, &fbo);
    if (color) glDeleteRenderbuffers(1, &color);
    if (colorTex) glDeleteTextures(1, &colorTex);
    if (depth) glDeleteRenderbuffers(1, &depth);
    *this = OffscreenBuffer{};
}

void GlRenderer::AllocateShadowMap(int size) {
    shadowSize_ = size;
    standingSize_ = standingTex_ && quality_.staticShadows ? size : 0;
    for (auto [t, texels] : {std::pair{shadowTex_, size}, std::pair{standingTex_, standingSize_}}) {
        if (!t) continue;
        glBindTexture(GL_TEXTURE_2D, t);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, texels, texels, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_INT, nullptr);
    }
    staticBox_.valid = false;
    staticBaked_ = false;
    shadowIsStanding_ = false;
}

void GlRenderer::SetQuality(const RenderQuality& quality) {
    // The uploads were built at the old detail.
    if (quality.meshDetail != quality_.meshDetail) DropMeshes();
    quality_ = quality;
    if (quality_.shadowMapSize < 0) quality_.shadowMapSize = software_ ? 1024 : 2048;
    if (quality_.samples < 0) quality_.samples = 4;
    if (quality_.shadowMapSize > 0) {
        const int size = std::clamp(quality_.shadowMapSize, 256, 4096);
        if (size != shadowSize_ || quality_.staticShadows != (standingSize_ > 0)) AllocateShadowMap(size);
    }
    samples_ = std::min(quality_.samples, static_cast<int>(maxSamples_));
    if (samples_ < 2) samples_ = 0;
    scale_ = std::clamp(quality_.resolutionScale, 0.25f, 1.0f);
    targetW_ = targetH_ = 0;  // the targets follow at the next frame
    // Linked now, at start-up while the content loads or at an adaptive step, rather than in a frame.
    if (linkWithQuality_) {
        (quality_.vertexLighting ? vertexLitProgram_ : meshProgram_).Prepare();
        (quality_.vertexLighting ? unshadowedVertexLitProgram_ : unshadowedProgram_).Prepare();
        if (quality_.flatMovingShadows) groundShadowProgram_.Prepare();
        if (scale_ < 1) scaleProgram_.Prepare();
    }
}

void GlRenderer::ReleaseFrame() {
    if (frameFbo_) glDeleteFramebuffers(1, &frameFbo_);
    if (frameColor_) glDeleteTextures(1, &frameColor_);
    if (frameDepth_) glDeleteRenderbuffers(1, &frameDepth_);
    frameFbo_ = frameColor_ = frameDepth_ = 0;
}

void GlRenderer::EnsureTargets(int width, int height) {
    if (width == targetW_ && height == targetH_) return;
    targetW_ = width;
    targetH_ = height;
    sceneW_ = width;
    sceneH_ = height;
    if (scale_ < 1) {
        sceneW_ = std::max(1, static_cast<int>(std::lround(static_cast<float>(width) * scale_)));
        sceneH_ = std::max(1, static_cast<int>(std::lround(static_cast<float>(height) * scale_)));
        if (!small_.Allocate(sceneW_, sceneH_, 0, GL_NEAREST)) {
            BG_LOG_WARN("render", "no reduced-resolution target; drawing at full size");
            small_.Release();
            sceneW_ = width;
            sceneH_ = height;
        }
    } else {
        small_.Release();
    }
    if (samples_ > 0 && !msaa_.Allocate(sceneW_, sceneH_, samples_)) {
        BG_LOG_WARN("render", "multisampling is unavailable; drawing without it");
        samples_ = 0;
    }
    if (samples_ == 0) msaa_.Release();
    // A frame of the window's size is kept only where the window cannot hold the frame as it is drawn: the
    // multisampled scene resolves into it, or the window has no depth buffer. A reduced frame is scaled
    // straight into the window, and read back from there. A software rasteriser zeroes a target when it
    // makes it, so a full-size frame nobody draws into would still cost its 7 MiB.
    if (small_.fbo || (!msaa_.fbo && windowDepth_)) {
        ReleaseFrame();
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return;
    }
    if (!frameFbo_) {
        glGenFramebuffers(1, &frameFbo_);
        glGenTextures(1, &frameColor_);
    }
    glBindTexture(GL_TEXTURE_2D, frameColor_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, frameFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, frameColor_, 0);
    // Only a scene drawn into the frame itself needs its depth: a multisampled one has its own, and the UI
    // drawn over the resolved scene tests none.
    if (!msaa_.fbo) {
        if (!frameDepth_) glGenRenderbuffers(1, &frameDepth_);
        glBindRenderbuffer(GL_RENDERBUFFER, frameDepth_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    } else if (frameDepth_) {
        glDeleteRenderbuffers(1, &frameDepth_);
        frameDepth_ = 0;
    }
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, frameDepth_);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void GlRenderer::DropMeshes() {
    for (auto& m : meshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    meshes_.clear();
    meshModels_.clear();
    mirroredSlots_.clear();
    for (const auto& [name, m] : Models().All())
        m->gpuSlot = -1;
}

// The body's pieces highest first (the outline shell's triangles stay after them): the game's camera looks
// down on every model, so what is higher on it mostly covers what is lower (a block's cap its top, a crate's
// bands and planks its lid). Drawn in that order, the depth test turns the covered faces away before they
// are shaded; drawn in the order they were built, a software rasteriser shaded a fifth of a stage's
// fragments twice. A piece is a run of triangles that starts where one uses only vertices past all the
// run's (a part, or a face of one, as the builder lays them): whole runs move, so the vertices a run
// shares stay together for the vertex cache.
std::vector<uint16_t> HighestFirst(const MeshData& mesh) {
    const size_t body = mesh.BodyIndexCount() / 3;
    struct Run {
        float heightSum;  // of its triangles' corners
        size_t first, count;
        float Height() const { return heightSum / static_cast<float>(count); }
    };
    std::vector<Run> runs;
    int runMax = -1;
    for (size_t t = 0; t < body; ++t) {
        const uint16_t* v = &mesh.indices[t * 3];
        if (std::min({v[0], v[1], v[2]}) > runMax) runs.push_back({0, t, 0});
        runMax = std::max({runMax, static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2])});
        for (int k = 0; k < 3; ++k) runs.back().heightSum += mesh.vertices[v[k]].position.y;
        ++runs.back().count;
    }
    std::stable_sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.Height() > b.Height(); });
    std::vector<uint16_t> sorted;
    sorted.reserve(mesh.indices.size());
    for (const Run& r : runs)
        sorted.insert(sorted.end(), mesh.indices.begin() + static_cast<std::ptrdiff_t>(r.first * 3),
                      mesh.indices.begin() + static_cast<std::ptrdiff_t>((r.first + r.count) * 3));
    sorted.insert(sorted.end(), mesh.indices.begin() + static_cast<std::ptrdiff_t>(body * 3), mesh.indices.end());
    return sorted;
}

int GlRenderer::MeshSlot(const Model* model, bool mirrored) {
    if (Models().Revision() != modelRevision_) {
        // The library changed: its models are new objects, the old uploads belong to nothing.
        DropMeshes();
        modelRevision_ = Models().Revision();
    }
    if (mirrored) {
        if (const auto it = mirroredSlots_.find(model); it != mirroredSlots_.end()) return it->second;
    } else if (model->gpuSlot >= 0 && static_cast<size_t>(model->gpuSlot) < meshModels_.size() &&
               meshModels_[static_cast<size_t>(model->gpuSlot)] == model) {
        return model->gpuSlot;
    }
    MeshData scratch;
    const MeshData& mesh = model->Mesh(scratch, quality_.meshDetail);
    std::vector<uint16_t> indices = HighestFirst(mesh);
    // Drawn through a mirroring matrix, outward faces wind the other way on screen and back-face culling would
    // keep the model's inside: the copy's triangles are turned so that its outside stays.
    if (mirrored)
        for (size_t t = 0; t + 2 < indices.size(); t += 3)
            std::swap(indices[t + 1], indices[t + 2]);
    GpuMesh g;
    glGenVertexArrays(1, &g.vao);
    glBindVertexArray(g.vao);
    glGenBuffers(1, &g.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(MeshVertex)),
                 mesh.vertices.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &g.ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint16_t)),
                 indices.data(), GL_STATIC_DRAW);
    const GLsizei s = sizeof(MeshVertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, s,
                          reinterpret_cast<void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, s, reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, s,
                          reinterpret_cast<void*>(offsetof(MeshVertex, color)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, s,
                          reinterpret_cast<void*>(offsetof(MeshVertex, extra)));
    for (GLuint a = 4; a <= 8; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);
    g.indexCount = static_cast<GLsizei>(mesh.indices.size());
    g.bodyIndexCount = static_cast<GLsizei>(mesh.BodyIndexCount());
    meshes_.push_back(g);
    meshModels_.push_back(model);
    const int slot = static_cast<int>(meshes_.size() - 1);
    if (mirrored)
        mirroredSlots_[model] = slot;
    else
        model->gpuSlot = slot;
    return slot;
}

// Points the instance attributes of the bound mesh at the instance data from firstInstance on; GL 3.3 has
// no base instance, so each group re-points them.
void GlRenderer::SetInstanceAttribs(size_t firstInstance) {
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    const size_t base = firstInstance * sizeof(Instance);
    const GLsizei s = sizeof(Instance);
    for (GLuint c = 0; c < 4; ++c)
        glVertexAttribPointer(4 + c, 4, GL_FLOAT, GL_FALSE, s,
                              reinterpret_cast<void*>(base + offsetof(Instance, model) + c * sizeof(Vec4)));
    glVertexAttribPointer(8, 4, GL_FLOAT, GL_FALSE, s,
                          reinterpret_cast<void*>(base + offsetof(Instance, tint)));
}

// Draws runs of items that share a mesh (the list is sorted by mesh) as one instanced call each, cut where
// a piece fills up. The instance data of a run is contiguous, in item order.
void GlRenderer::DrawGroups(const DrawItem* items, const DrawItem* last, bool bodiesOnly) {
    const size_t count = static_cast<size_t>(last - items);
    for (size_t i = 0; i < count;) {
        size_t j = i + 1;
        while (j < count && items[j].slot == items[i].slot &&
               items[j].instance == items[j - 1].instance + 1)
            ++j;
        const GpuMesh& m = meshes_[static_cast<size_t>(items[i].slot)];
        glBindVertexArray(m.vao);
        const GLsizei indices = bodiesOnly ? m.bodyIndexCount : m.indexCount;
        const int perInstance = indices / 3;
        for (size_t k = i; k < j;) {
            size_t n = j - k;
            if (software_ && perInstance > 0) {
                const int room = pieceTriangles_ - unflushedTriangles_;
                n = std::min(n, static_cast<size_t>(std::max(1, (room + perInstance - 1) / perInstance)));
            }
            SetInstanceAttribs(items[k].instance);
            glDrawElementsInstanced(GL_TRIANGLES, indices, GL_UNSIGNED_SHORT, nullptr, static_cast<GLsizei>(n));
            ++stats_.drawCalls;
            const int triangles = perInstance * static_cast<int>(n);
            stats_.triangles += triangles;
            unflushedTriangles_ += triangles;
            if (software_ && unflushedTriangles_ >= pieceTriangles_) {
                glFlush();
                unflushedTriangles_ = 0;
                pieceTriangles_ = std::min(pieceTriangles_ * 2, kLargestPieceTriangles);
                ++stats_.flushes;
            }
            k += n;
        }
        i = j;
    }
}

SceneView GlRenderer::MakeView(const Scene& scene, const Camera& camera, const RenderTarget& target) const {
    SceneView v;
    v.camera = &camera;
    v.target = target;
    v.viewProj = camera.ProjectionMatrix() * camera.ViewMatrix();
    v.camPos = camera.GetTransform().Position();
    v.camForward = camera.GetTransform().Forward();
    v.frustum.From(v.viewProj);

    v.light = FindLight(scene);
    v.lightForward =
        v.light ? glm::normalize(v.light->GetTransform().Forward()) : glm::normalize(Vec3(0.4f, -1, 0.5f));
    v.shadows = quality_.shadowMapSize > 0 && v.light && v.light->shadows && v.light->shadowStrength > 0;
    if (!v.shadows) return v;

    // The light's box covers what the camera sees of the ground and of anything up to a few units above it,
    // out to the shadow distance; its texels snap to a grid so shadows do not crawl as the camera moves.
    const Vec3 up = std::fabs(v.lightForward.y) > 0.99f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
    const Mat4 lightView = glm::lookAtLH(Vec3(0), v.lightForward, up);
    const Mat4 invViewProj = glm::inverse(v.viewProj);
    Vec3 lo(1e30f), hi(-1e30f);
    const float reach = v.light->shadowDistance;
    for (int cx = -1; cx <= 1; cx += 2) {
        for (int cy = -1; cy <= 1; cy += 2) {
            const Vec4 nearH = invViewProj * Vec4(static_cast<float>(cx), static_cast<float>(cy), -1, 1);
            const Vec4 farH = invViewProj * Vec4(static_cast<float>(cx), static_cast<float>(cy), 1, 1);
            const Vec3 n = Vec3(nearH) / nearH.w, f = Vec3(farH) / farH.w;
            const Vec3 dir = glm::normalize(f - n);
            for (float planeY : {-0.5f, 3.0f}) {
                float t = reach;
                if (dir.y < -1e-3f) t = std::clamp((planeY - n.y) / dir.y, 0.0f, reach);
                const Vec3 p = Vec3(lightView * Vec4(n + dir * t, 1));
                lo = glm::min(lo, p);
                hi = glm::max(hi, p);
            }
        }
    }
    v.lightView = lightView;
    v.lightLo = lo;
    v.lightHi = hi;
    FitShadowBox(v, lo, hi, shadowSize_);
    return v;
}

// Fits the light's projection to a box in light space, square, with its texels on a world grid.
void FitShadowBox(SceneView& v, const Vec3& lo, const Vec3& hi, int mapSize) {
    const float extent = std::ceil(std::max(hi.x - lo.x, hi.y - lo.y) + 1.0f);
    v.texelWorld = extent / static_cast<float>(mapSize);
    v.mapSize = mapSize;
    Vec2 centre = (Vec2(lo) + Vec2(hi)) * 0.5f;
    centre = glm::floor(centre / v.texelWorld) * v.texelWorld;
    const Mat4 lightProj =
        glm::orthoLH_NO(centre.x - extent * 0.5f, centre.x + extent * 0.5f, centre.y - extent * 0.5f,
                        centre.y + extent * 0.5f, lo.z - 30.0f, hi.z + 1.0f);
    v.lightViewProj = lightProj * v.lightView;
    v.lightFrustum.From(v.lightViewProj);
}

// With static shadows the light's box is held while the camera's needs stay inside it, so the baked map
// of the standing casters stays valid; the box is fitted with a margin so that a camera following the
// player moves some way before it is refitted (and the map baked again).
void GlRenderer::HoldShadowBox(SceneView& v) {
    const auto inside = [&] {
        return staticBox_.valid && staticBox_.forward == v.lightForward &&
               glm::all(glm::greaterThanEqual(v.lightLo, staticBox_.lo)) &&
               glm::all(glm::lessThanEqual(v.lightHi, staticBox_.hi));
    };
    if (!inside()) {
        const float margin = 0.25f * std::max(v.lightHi.x - v.lightLo.x, v.lightHi.y - v.lightLo.y);
        staticBox_.valid = true;
        staticBox_.forward = v.lightForward;
        staticBox_.lo = v.lightLo - Vec3(margin, margin, 2.0f);
        staticBox_.hi = v.lightHi + Vec3(margin, margin, 2.0f);
        staticBaked_ = false;
    }
    FitShadowBox(v, staticBox_.lo, staticBox_.hi, shadowSize_);
}

void GlRenderer::Gather(const Scene& scene, const SceneView& view, DrawLists& lists) {
    renderers_.clear();
    scene.FindComponents<MeshRenderer>(renderers_);
    emitters_.clear();
    scene.FindComponents<ParticleEmitter>(emitters_);
    lists.Clear();

    ++frameNumber_;
    // A caster counts as standing once it has kept its matrix and model for this many frames; things that
    // only pause (an enemy turning) should not bake the map each time.
    constexpr int kStandingFrames = 30;
    auto addInstance = [&](const Model* model, const Mat4& world, const Color& tint, bool castShadows,
                           const MeshRenderer* renderer) {
        const Vec3 centre = Vec3(world * Vec4((model->boundsMin + model->boundsMax) * 0.5f, 1));
        const float scale = std::sqrt(
            std::max({glm::dot(Vec3(world[0]), Vec3(world[0])), glm::dot(Vec3(world[1]), Vec3(world[1])),
                      glm::dot(Vec3(world[2]), Vec3(world[2]))}));
        const float radius = model->radius * scale;
        const bool seen = view.frustum.Sphere(centre, radius) && !HiddenByUi(view, centre, radius);
        const bool casts =
            view.shadows && castShadows && tint.a >= 0.999f && view.lightFrustum.Sphere(centre, radius);
        if (!seen && !casts) return;
        const int slot = MeshSlot(model, glm::determinant(glm::mat3(world)) < 0);
        const uint32_t index = static_cast<uint32_t>(lists.instances.size());
        lists.instances.push_back({world, tint});
        if (view.shadows) lists.boxes.push_back(BoxOf(*model, world));
        const float depth = glm::dot(centre - view.camPos, view.camForward);
        const bool perVertex = renderer && renderer->vertexLighting && !quality_.vertexLighting;
        const bool single = renderer && !renderer->multisample;
        if (seen)
            (tint.a < 0.999f ? lists.transparent
             : single        ? (perVertex ? lists.singleVertexLit : lists.singleOpaque)
             : perVertex     ? lists.vertexLit
                             : lists.opaque)
                .push_back({slot, index, depth});
        if (!casts) return;
        lists.casterBoxes.push_back(lists.boxes.back());
        if (view.staticShadows && renderer) {
            Standing& st = standing_[renderer];
            const bool kept = st.slot == slot && st.world == world;
            if (!kept && st.baked) {
                // Its old shadow leaves the map: those texels are baked again without it.
                Grow(lists.bakeRect, st.rect);
                st.baked = false;
            }
            st.frames = kept ? st.frames + 1 : 0;
            st.slot = slot;
            st.world = world;
            st.seen = frameNumber_;
            if (st.frames >= kStandingFrames) {
                const glm::ivec4 rect = TexelRect(view, centre, radius);
                // A map baked whole (a new light box) places every standing caster anew.
                if (!st.baked || !staticBaked_) {
                    Grow(lists.bakeRect, rect);
                    st.baked = true;
                    st.rect = rect;
                }
                lists.standingCasters.push_back({slot, index, depth});
                lists.standingRects.push_back(rect);
                return;
            }
        }
        // A caster flattened onto the floor lands around its centre's foot along the light, its bounding sphere
        // stretched by at most 1 + 1 / the light's height; a sphere around centre and foot holds the caster and
        // its shadow. One the camera cannot see is not drawn.
        if (view.flatShadows && !seen) {
            const Vec3 toLight = -view.lightForward;
            const Vec3 foot = centre - toLight * (std::max(centre.y - kGroundShadowHeight, 0.0f) / toLight.y);
            const float reach = glm::length(centre - foot) * 0.5f + radius * (1.0f + 1.0f / toLight.y);
            if (!view.frustum.Sphere((centre + foot) * 0.5f, reach)) return;
        }
        if (view.staticShadows) lists.casterRects.push_back(TexelRect(view, centre, radius));
        lists.casters.push_back({slot, index, depth});
        lists.casterSpheres.push_back(seen ? Vec4(0, 0, 0, -1) : Vec4(centre, radius));
    };

    const uint32_t layers = view.camera->CullingMask();
    auto drawn = [layers](const Component& c) { return (layers >> (c.GetObject().layer & 31)) & 1u; };
    for (MeshRenderer* r : renderers_) {
        if (!drawn(*r)) continue;
        const Model* model = r->model.Get();
        if (!r->enabled || !model || model->TriangleCount() == 0 || r->color.a <= 0) continue;
        addInstance(model, r->GetTransform().WorldMatrix(), r->color, r->castShadows, r);
    }
    for (ParticleEmitter* e : emitters_) {
        if (!e->enabled || !drawn(*e)) continue;
        const Model* model = e->model.Get();
        for (int i = 0; i < e->Count(); ++i) {
            const Particle& p = e->Particles()[i];
            const Color c = e->ColorOf(p);
            const float s = e->SizeOf(p);
            if (model) {
                const Mat4 world = glm::scale(
                    glm::rotate(glm::translate(Mat4(1), p.position), glm::radians(p.angle), p.axis), Vec3(s));
                addInstance(model, world, Color(Vec3(c), 1), true, nullptr);
            } else if (view.frustum.Sphere(p.position, s)) {
                lists.particles.push_back(
                    {Vec4(p.position, s), c, Vec2(p.angle, e->blend == ParticleBlend::Additive ? 1 : 0)});
            }
        }
    }
    if (view.staticShadows) {
        // Forget renderers that were not drawn this frame (destroyed, hidden, out of the light's box); the
        // shadows of those that were baked leave the map.
        for (auto it = standing_.begin(); it != standing_.end();) {
            if (it->second.seen == frameNumber_) {
                ++it;
                continue;
            }
            if (it->second.baked) Grow(lists.bakeRect, it->second.rect);
            it = standing_.erase(it);
        }
        lists.bakeAll = !staticBaked_;
        if (!lists.bakeAll) {
            // Only the standing casters that reach into the changed texels are drawn again; an unchanged
            // standing set needs nothing of this frame.
            size_t kept = 0;
            for (size_t i = 0; i < lists.standingCasters.size(); ++i)
                if (Overlaps(lists.standingRects[i], lists.bakeRect))
                    lists.standingCasters[kept++] = lists.standingCasters[i];
            lists.standingCasters.resize(kept);
        }
    }
    // A receiver no caster's shadow can reach is drawn without the lookup. Its lookups read a few texels
    // past its surface: the normal offset, the filter's taps and the bilinear comparison.
    const float reach = 6.0f * view.texelWorld;
    if (view.shadows && !view.flatShadows) DropUnseenShadows(view, lists, reach);
    // Receivers come in scene order, and neighbours in the scene are mostly neighbours on the ground: the
    // caster that shadowed the last receiver is the likeliest for the next, so the scan starts there (any
    // caster that reaches it gives the same answer).
    const size_t casterCount = lists.casterBoxes.size();
    size_t lastHit = 0;
    for (auto* list : {&lists.opaque, &lists.vertexLit, &lists.singleOpaque, &lists.singleVertexLit})
        for (DrawItem& d : *list) {
            d.shadowed = false;
            if (view.shadows) {
                const WorldBox& r = lists.boxes[d.instance];
                for (size_t k = 0; k < casterCount; ++k) {
                    const size_t c = lastHit + k < casterCount ? lastHit + k : lastHit + k - casterCount;
                    if (ShadowMayFall(lists.casterBoxes[c], r, view.lightForward, reach)) {
                        d.shadowed = true;
                        lastHit = c;
                        break;
                    }
                }
            }
            if (!d.shadowed) ++stats_.unshadowed;
        }
    stats_.meshInstances +=
        static_cast<int>(lists.opaque.size() + lists.vertexLit.size() + lists.singleOpaque.size() +
                         lists.singleVertexLit.size() + lists.transparent.size());
    stats_.particles += static_cast<int>(lists.particles.size());

    // Opaque and caster runs need their instances contiguous per mesh: re-lay the instance data in sorted
    // order, copying each list's entries into place behind the unsorted originals.
    auto bySlot = [](const DrawItem& a, const DrawItem& b) {
        return a.slot != b.slot ? a.slot < b.slot : a.instance < b.instance;
    };
    // Opaque runs go front to back: each mesh's run ordered by its nearest instance, the instances nearest
    // first, so the depth test turns hidden fragments away before they are shaded.
    slotNear_.assign(meshes_.size(), std::numeric_limits<float>::max());
    for (const auto* list : {&lists.opaque, &lists.vertexLit, &lists.singleOpaque, &lists.singleVertexLit})
        for (const DrawItem& d : *list) {
            float& nearest = slotNear_[static_cast<size_t>(d.slot)];
            nearest = std::min(nearest, d.depth);
        }
    // The shadowed items of each list come first: the two parts are drawn by different programs.
    const auto frontToBack = [this](const DrawItem& a, const DrawItem& b) {
        if (a.shadowed != b.shadowed) return a.shadowed;
        if (a.slot == b.slot) return a.depth < b.depth;
        const float na = slotNear_[static_cast<size_t>(a.slot)], nb = slotNear_[static_cast<size_t>(b.slot)];
        return na != nb ? na < nb : a.slot < b.slot;
    };
    std::sort(lists.opaque.begin(), lists.opaque.end(), frontToBack);
    std::sort(lists.vertexLit.begin(), lists.vertexLit.end(), frontToBack);
    std::sort(lists.singleOpaque.begin(), lists.singleOpaque.end(), frontToBack);
    std::sort(lists.singleVertexLit.begin(), lists.singleVertexLit.end(), frontToBack);
    std::sort(lists.casters.begin(), lists.casters.end(), bySlot);
    std::sort(lists.standingCasters.begin(), lists.standingCasters.end(), bySlot);
    std::sort(lists.transparent.begin(), lists.transparent.end(),
              [](const DrawItem& a, const DrawItem& b) { return a.depth > b.depth; });
    for (auto* list : {&lists.opaque, &lists.vertexLit, &lists.singleOpaque, &lists.singleVertexLit, &lists.casters,
                       &lists.standingCasters}) {
        for (DrawItem& d : *list) {
            lists.instances.push_back(lists.instances[d.instance]);
            d.instance = static_cast<uint32_t>(lists.instances.size() - 1);
        }
    }
}

// A moving caster the camera cannot see changes the picture only where its shadow falls on something the
// camera sees, and a shadow darkens only what lies beyond its caster along the light: the caster's sphere
// swept down the light to the lowest receiver seen, widened by how far past their surfaces the receivers'
// lookups read. Casters whose sweep lies outside the view are left out of this frame's map; on the largest
// stage they are most of the moving casters' triangles (enemies roaming beyond the screen's edges).
void GlRenderer::DropUnseenShadows(const SceneView& view, DrawLists& lists, float reach) {
    if (view.lightForward.y > -1e-3f) return;  // a level light's shadows run on without end
    float lowest = std::numeric_limits<float>::max();
    for (const auto* list : {&lists.opaque, &lists.vertexLit, &lists.singleOpaque, &lists.singleVertexLit,
                             &lists.transparent})
        for (const DrawItem& d : *list)
            lowest = std::min(lowest, lists.boxes[d.instance].lo.y);
    lowest -= reach;
    size_t kept = 0;
    for (size_t i = 0; i < lists.casters.size(); ++i) {
        const Vec4& s = lists.casterSpheres[i];
        if (s.w >= 0) {
            const Vec3 centre(s);
            const float drop = std::max(centre.y + s.w - lowest, 0.0f) / -view.lightForward.y;
            if (!view.frustum.Capsule(centre, centre + view.lightForward * drop, s.w + reach)) continue;
        }
        lists.casters[kept] = lists.casters[i];
        if (!lists.casterRects.empty()) lists.casterRects[kept] = lists.casterRects[i];
        ++kept;
    }
    lists.casters.resize(kept);
    if (!lists.casterRects.empty()) lists.casterRects.resize(kept);
}

void GlRenderer::UploadInstances(const DrawLists& lists) {
    Stream(GL_ARRAY_BUFFER, instanceVbo_, lists.instances.data(), lists.instances.size() * sizeof(Instance),
           &instanceCapacity_);
}

void GlRenderer::ShadowPass(const SceneView& view, const DrawLists& lists) {
    if (!view.shadows) return;
    glUseProgram(depthProgram_);
    glUniformMatrix4fv(glGetUniformLocation(depthProgram_, "uViewProj"), 1, GL_FALSE,
                       glm::value_ptr(view.lightViewProj));
    if (view.staticShadows) {
        const glm::ivec4 r = lists.bakeAll ? glm::ivec4(0, 0, shadowSize_, shadowSize_)
                                           : glm::clamp(lists.bakeRect, 0, shadowSize_);
        if (r.x < r.z && r.y < r.w) {
            Bind({standingFbo_, shadowSize_, shadowSize_});
            Apply(kShadowPass);
            glEnable(GL_SCISSOR_TEST);
            glScissor(r.x, r.y, r.z - r.x, r.w - r.y);
            glClear(GL_DEPTH_BUFFER_BIT);
            DrawGroups(lists.standingCasters);
            glDisable(GL_SCISSOR_TEST);
            staticBaked_ = true;
            ++stats_.shadowBakes;
            stats_.shadowBakeTexels += (r.z - r.x) * (r.w - r.y);
        }
        // The moving casters go onto the ground in the scene's pass: a target of their own each frame costs a
        // software rasteriser a whole round of finishing one target's work before the next.
        if (view.flatShadows) {
            shadowIsStanding_ = false;  // the standing map may bake on without it
            return;
        }
        RestoreStanding(lists.bakeAll ? glm::ivec4(0, 0, shadowSize_, shadowSize_) : r);
        movedRects_.clear();
        for (const glm::ivec4& m : lists.casterRects)
            movedRects_.push_back(glm::clamp(m, 0, shadowSize_));
        Bind({shadowFbo_, shadowSize_, shadowSize_});
        Apply(kShadowPass);
    } else {
        Bind({shadowFbo_, shadowSize_, shadowSize_});
        Apply(kShadowPass);
        glClear(GL_DEPTH_BUFFER_BIT);
        shadowIsStanding_ = false;
    }
    DrawGroups(lists.casters);
}

// Makes the shadow map the standing map again: where last frame's moving casters lay and where the standing
// map changed (`baked`), or all of it when it was drawn otherwise since. Overlapping rectangles are merged
// so that no texel is copied twice.
void GlRenderer::RestoreStanding(const glm::ivec4& baked) {
    copyRects_.clear();
    if (shadowIsStanding_) {
        copyRects_ = movedRects_;
        copyRects_.push_back(baked);
    } else {
        copyRects_.push_back(glm::ivec4(0, 0, shadowSize_, shadowSize_));
    }
    const auto empty = [](const glm::ivec4& r) { return r.x >= r.z || r.y >= r.w; };
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < copyRects_.size(); ++i)
            for (size_t j = i + 1; j < copyRects_.size(); ++j)
                if (!empty(copyRects_[i]) && !empty(copyRects_[j]) && Overlaps(copyRects_[i], copyRects_[j])) {
                    Grow(copyRects_[i], copyRects_[j]);
                    copyRects_[j] = glm::ivec4(0);
                    merged = true;
                }
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, standingFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, shadowFbo_);
    for (const glm::ivec4& c : copyRects_)
        if (!empty(c)) glBlitFramebuffer(c.x, c.y, c.z, c.w, c.x, c.y, c.z, c.w, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    shadowIsStanding_ = true;
}

// Four bilinear taps a little over a texel apart blend into one smooth edge; wider, they break up.
constexpr float kShadowRadius = 1.25f;

// Ambient colours are given as a scene's fill colour; at full strength beside the key light they wash out
// the shadows, so they light at a fixed fraction.
Vec3 SkyLight() {
    return ToLinear(GetRenderEnvironment().ambientColor) * 0.7f;
}

// What every program that places a receiver in the view and in the light's map needs: the matrices, the
// receiver's offset, the camera and its haze.
void SetViewUniforms(GLuint program, const SceneView& view) {
    auto loc = [program](const char* n) { return glGetUniformLocation(program, n); };
    glUniformMatrix4fv(loc("uViewProj"), 1, GL_FALSE, glm::value_ptr(view.viewProj));
    glUniformMatrix4fv(loc("uLightViewProj"), 1, GL_FALSE, glm::value_ptr(view.lightViewProj));
    // Receivers test the map from a point pushed off their surface by the filter's reach; a wide filter
    // otherwise reads the surface's own depth at its taps and speckles it.
    glUniform1f(loc("uNormalOffset"), view.texelWorld * (1.0f + kShadowRadius) * 1.2f);
    glUniform3fv(loc("uCameraPos"), 1, glm::value_ptr(view.camPos));
    const Camera& cam = *view.camera;
    const float fogSpan = cam.fogEnd - cam.fogStart;
    glUniform3f(loc("uFog"), cam.fogStart, fogSpan > 0 ? 1 / fogSpan : 0.0f, fogSpan > 0 ? cam.fogAmount : 0.0f);
}

// The lit mesh program with everything the opaque and transparent passes share: matrices, light, ambient
// and the shadow map on unit 0.
void GlRenderer::UseMeshProgram(const SceneView& view, bool vertexLighting, bool shadowed) {
    const RenderEnvironment& env = GetRenderEnvironment();
    const GLuint program = shadowed ? (vertexLighting ? vertexLitProgram_ : meshProgram_)
                                    : (vertexLighting ? unshadowedVertexLitProgram_ : unshadowedProgram_);
    glUseProgram(program);
    auto loc = [program](const char* n) { return glGetUniformLocation(program, n); };
    SetViewUniforms(program, view);
    const Vec3 toLight = -view.lightForward;
    glUniform3fv(loc("uLightDir"), 1, glm::value_ptr(toLight));
    const Vec3 lightColor = view.light ? ToLinear(view.light->color) * view.light->intensity : Vec3(0.8f);
    glUniform3fv(loc("uLightColor"), 1, glm::value_ptr(lightColor));
    const Vec3 sky = SkyLight();
    const Vec3 ground = sky * env.groundAmbient;
    glUniform3fv(loc("uSky"), 1, glm::value_ptr(sky));
    glUniform3fv(loc("uGround"), 1, glm::value_ptr(ground));
    const Camera& cam = *view.camera;
    glUniform3f(loc("uFogColor"), cam.background.r, cam.background.g, cam.background.b);
    glUniform1i(loc("uShadowMap"), 0);
    glUniform1f(loc("uShadowStrength"), view.shadows ? view.light->shadowStrength : 0.0f);
    glUniform2f(loc("uShadowTexel"), 1.0f / static_cast<float>(shadowSize_),
                1.0f / static_cast<float>(shadowSize_));
    glUniform1f(loc("uShadowRadius"), kShadowRadius);
    glUniform1i(loc("uShadows"), view.shadows ? 1 : 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, view.flatShadows ? standingTex_ : shadowTex_);
}

// An opaque list, sorted with its shadowed items first: those with the shadow lookup, the rest without.
void GlRenderer::DrawLit(const SceneView& view, const std::vector<DrawItem>& items, bool vertexLighting) {
    const DrawItem* first = items.data();
    const DrawItem* last = first + items.size();
    const DrawItem* split = std::partition_point(first, last, [](const DrawItem& d) { return d.shadowed; });
    if (split != first) {
        UseMeshProgram(view, vertexLighting);
        DrawGroups(first, split);
    }
    if (split != last) {
        UseMeshProgram(view, vertexLighting, false);
        DrawGroups(split, last);
    }
}

void GlRenderer::OpaquePass(const SceneView& view, const DrawLists& lists) {
    Bind(view.target);
    StartPieces();
    Apply(kOpaquePass);
    const Color bg = view.camera->background;
    glClearColor(bg.r * bg.a, bg.g * bg.a, bg.b * bg.a, bg.a);
    // The stencil marks the pixels the ground shadows have darkened.
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    // Where an opaque panel will cover the frame, the depth is cleared to the nearest: every fragment there
    // fails the depth test before it is shaded.
    if (!view.hidden.empty()) {
        glEnable(GL_SCISSOR_TEST);
        ClearDepthTo(0);
        for (const glm::ivec4& r : view.hidden) {
            glScissor(r.x, r.y, r.z, r.w);
            glClear(GL_DEPTH_BUFFER_BIT);
        }
        ClearDepthTo(1);
        glDisable(GL_SCISSOR_TEST);
    }
    // With multisampling, first: a single-sample draw fills a pixel's samples only where its centre passes
    // the depth test, so drawn after the models standing on it, it would leave the clear colour along their
    // smoothed edges. Without, last: the models standing on the ground then hide it before it is shaded.
    const bool singleFirst = samples_ > 0;
    auto drawSingle = [&] {
        if (lists.singleOpaque.empty() && lists.singleVertexLit.empty()) return;
        SetMultisampling(false);
        DrawLit(view, lists.singleOpaque, quality_.vertexLighting);
        DrawLit(view, lists.singleVertexLit, true);
        SetMultisampling(true);
    };
    if (singleFirst) drawSingle();
    DrawLit(view, lists.opaque, quality_.vertexLighting);
    DrawLit(view, lists.vertexLit, true);
    if (!singleFirst) drawSingle();
}

// The moving casters' shadows on the ground plane. A flattened mesh covers much of its own shadow several
// times over and several casters' shadows overlap: the stencil (cleared by the opaque pass) lets each pixel
// be darkened once.
void GlRenderer::GroundShadowPass(const SceneView& view, const DrawLists& lists) {
    if (!view.flatShadows || lists.casters.empty()) return;
    Bind(view.target);
    Apply(kGroundShadowPass);
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_EQUAL, 0, 0xFF);
    glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
    const GLuint program = groundShadowProgram_;
    glUseProgram(program);
    auto loc = [program](const char* n) { return glGetUniformLocation(program, n); };
    const Vec3 toLight = -view.lightForward;
    glUniform4f(loc("uGround"), toLight.x, toLight.y, toLight.z, kGroundShadowHeight);
    SetViewUniforms(program, view);
    // Up-facing ground in the key light's shadow over the same ground lit, as the mesh programs light it
    // (gamma 2): ambient plus the direct light its shadow strength leaves, over ambient plus all of it.
    const Vec3 sky = SkyLight();
    const Vec3 direct = ToLinear(view.light->color) * view.light->intensity *
                        std::clamp((toLight.y + 0.3f) / 1.3f, 0.0f, 1.0f);
    const Vec3 shade =
        glm::sqrt((sky + direct * (1.0f - view.light->shadowStrength)) / glm::max(sky + direct, Vec3(1e-4f)));
    glUniform3fv(loc("uShade"), 1, glm::value_ptr(shade));
    glUniform1i(loc("uShadowMap"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, standingTex_);
    // A shell's flattened rim would only widen the shadow by its thickness, at twice the triangles.
    DrawGroups(lists.casters, true);
    glDisable(GL_STENCIL_TEST);
    glBindVertexArray(0);
}

// Each fading model lays down its depth first so only its nearest surface blends.
void GlRenderer::TransparentPass(const SceneView& view, const DrawLists& lists) {
    if (lists.transparent.empty()) return;
    Bind(view.target);
    Apply(kTransparentPass);
    UseMeshProgram(view, quality_.vertexLighting);
    for (const DrawItem& d : lists.transparent) {
        const GpuMesh& m = meshes_[static_cast<size_t>(d.slot)];
        glBindVertexArray(m.vao);
        SetInstanceAttribs(d.instance);
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
        glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_SHORT, nullptr, 1);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_SHORT, nullptr, 1);
        stats_.drawCalls += 2;
        stats_.triangles += m.indexCount / 3;
    }
    glBindVertexArray(0);
}

void GlRenderer::ParticlePass(const SceneView& view, const DrawLists& lists) {
    if (lists.particles.empty()) return;
    Stream(GL_ARRAY_BUFFER, particleVbo_, lists.particles.data(),
           lists.particles.size() * sizeof(ParticleInstance), &particleCapacity_);
    Bind(view.target);
    Apply(kParticlePass);
    glUseProgram(particleProgram_);
    glUniformMatrix4fv(glGetUniformLocation(particleProgram_, "uViewProj"), 1, GL_FALSE,
                       glm::value_ptr(view.viewProj));
    const Vec3 right = view.camera->GetTransform().Right(), up = view.camera->GetTransform().Up();
    glUniform3fv(glGetUniformLocation(particleProgram_, "uRight"), 1, glm::value_ptr(right));
    glUniform3fv(glGetUniformLocation(particleProgram_, "uUp"), 1, glm::value_ptr(up));
    glBindVertexArray(particleVao_);
    glDrawArraysInstanced(GL_TRIANGLE_FAN, 0, 4, static_cast<GLsizei>(lists.particles.size()));
    ++stats_.drawCalls;
    glBindVertexArray(0);
}

// Multisampled samples resolve at the scene's size (GL cannot scale them in one blit), into the frame.
void GlRenderer::ResolvePass() {
    if (!msaa_.fbo) return;
    const RenderTarget frame = FrameTarget();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, msaa_.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, frame.fbo);
    glBlitFramebuffer(0, 0, sceneW_, sceneH_, 0, 0, sceneW_, sceneH_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

// Copies the frame to `to` at the window's size: scaled up, filtered, when it was drawn small.
void GlRenderer::BlitFrame(GLuint to) {
    const RenderTarget frame = FrameTarget();
    // A frame a whole number of times smaller (the low preset's half) is scaled by repeating its pixels: as
    // sharp as it was drawn, and a software rasteriser reads one texel a pixel instead of four. It is drawn
    // as one triangle over the window rather than blitted: Mesa's blitter shades each of the window's pixels
    // with a dearer program (on llvmpipe 31 instructions a pixel in its shader, a quarter of the low preset's
    // whole frame, against 26 for the whole draw).
    const bool whole = targetW_ % frame.width == 0 && targetH_ % frame.height == 0 &&
                       targetW_ / frame.width == targetH_ / frame.height;
    if (whole && small_.colorTex) {
        Bind({to, targetW_, targetH_});
        Apply(kScalePass);
        glUseProgram(scaleProgram_);
        glUniform1i(glGetUniformLocation(scaleProgram_, "uFrame"), 0);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, small_.colorTex);
        glBindVertexArray(scaleVao_);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glBindVertexArray(0);
        ++stats_.drawCalls;
    } else {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, frame.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, to);
        glBlitFramebuffer(0, 0, frame.width, frame.height, 0, 0, targetW_, targetH_, GL_COLOR_BUFFER_BIT,
                          whole ? GL_NEAREST : GL_LINEAR);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Uploads the sprite and font atlases when their content changed since the last upload.
void GlRenderer::SyncUiTextures(const RenderTarget& target) {
    // The atlas holds two texels per reference pixel. Drawn at no more than one target pixel per reference
    // pixel (the phone-sized canvas, a smaller window, the reduced frame) its sprites sample the half-size
    // level anyway, so that level alone is kept: a fifth of the memory (1.9 MB where both took 9.5). A
    // larger target takes the whole atlas again.
    const bool halfOnly =
        UiCanvas::ScaleFor({static_cast<float>(target.width), static_cast<float>(target.height)}) <= 1.0f;
    if (spriteRevision_ != Sprites().Revision() || halfOnly != spriteHalfOnly_) {
        spriteRevision_ = Sprites().Revision();
        spriteHalfOnly_ = halfOnly;
        // A texture of its own each time, so no level of the other size stays allocated.
        glDeleteTextures(1, &spriteTex_);
        glGenTextures(1, &spriteTex_);
        glBindTexture(GL_TEXTURE_2D, spriteTex_);
        // Made here rather than generated: on a software rasteriser generating it is a draw that costs the
        // first frame ~60 ms. Alone, it is made without the whole atlas in memory (empty for odd sides).
        Image half = halfOnly ? Sprites().HalfAtlas() : Image{};
        const Image& atlas = half.width > 0 ? half : Sprites().Atlas();
        const bool even = half.width > 0 || (atlas.width % 2 == 0 && atlas.height % 2 == 0);
        // One level below the atlas' two texels per reference pixel is all a phone-sized canvas needs;
        // deeper levels smear a slice that is squashed in one direction with its neighbours' outlines.
        // Said before the upload, so the driver allocates the levels at once rather than a full chain
        // it then reallocates.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, halfOnly && even ? 0 : 1);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        if (even) {
            if (halfOnly) {
                // Plain colour quads read the white corner texel as it is, not averaged with its neighbours.
                std::fill_n(&half.rgba[(static_cast<size_t>(half.height) * half.width - 1) * 4], 4, uint8_t{255});
            } else {
                half = HalfSize(atlas);
                glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, atlas.width, atlas.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                             atlas.rgba.data());
            }
            glTexImage2D(GL_TEXTURE_2D, halfOnly ? 0 : 1, GL_RGBA8, half.width, half.height, 0, GL_RGBA,
                         GL_UNSIGNED_BYTE, half.rgba.data());
        } else {
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, atlas.width, atlas.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         atlas.rgba.data());
            glGenerateMipmap(GL_TEXTURE_2D);
        }
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        Sprites().ReleaseAtlasPixels();
    }
    Fonts& fonts = GetFonts();
    if (fonts.Available() && fontRevision_ != fonts.Revision()) {
        fontRevision_ = fonts.Revision();
        glBindTexture(GL_TEXTURE_2D, fontTex_);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, Fonts::kAtlasWidth, Fonts::kAtlasHeight, 0, GL_RED,
                     GL_UNSIGNED_BYTE, fonts.Atlas().data());
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
}

void GlRenderer::UiPass(const UiBatch& batch, UiBuffers& buffers, const RenderTarget& target) {
    if (batch.indices.empty()) return;
    SyncUiTextures(target);
    Bind(target);
    Apply(kUiPass);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, spriteTex_);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, fontTex_);
    GLfloat scales[kMaxUiViewports * 2] = {};
    for (size_t i = 0; i < kMaxUiViewports; ++i) {
        const ViewportTarget& v = viewports_[i];
        glActiveTexture(static_cast<GLenum>(GL_TEXTURE2 + i));
        // An unused slot still needs a texture bound; the font's will do, nothing samples it.
        glBindTexture(GL_TEXTURE_2D, v.color && i < batch.viewports.size() ? v.color : fontTex_);
        if (v.width > 0 && v.height > 0) {
            scales[i * 2] = static_cast<float>(v.usedW) / static_cast<float>(v.width);
            scales[i * 2 + 1] = static_cast<float>(v.usedH) / static_cast<float>(v.height);
        }
    }
    glActiveTexture(GL_TEXTURE0);
    // The batch in draw order, cut where the kind of quad changes.
    uiRuns_.clear();
    for (size_t i = 0; i + 2 < batch.indices.size(); i += 3) {
        const int mode = std::min<int>(batch.vertices[batch.indices[i]].params[0], 2);
        if (uiRuns_.empty() || uiRuns_.back().x != mode)
            uiRuns_.emplace_back(mode, static_cast<int>(i), 0);
        uiRuns_.back().z += 3;
    }
    bool ready[3] = {};
    stats_.uiUploadBytes += static_cast<int>(buffers.Upload(batch));
    for (const glm::ivec3& run : uiRuns_) {
        const GLuint program = uiPrograms_[run.x];
        glUseProgram(program);
        if (!ready[run.x]) {
            ready[run.x] = true;
            // The batch is laid out in window pixels; a reduced target takes it whole, scaled by its viewport.
            glUniform2f(glGetUniformLocation(program, "uScreen"), static_cast<float>(targetW_),
                        static_cast<float>(targetH_));
            glUniform1i(glGetUniformLocation(program, "uSprites"), 0);
            glUniform1i(glGetUniformLocation(program, "uFont"), 1);
            for (size_t i = 0; i < kMaxUiViewports; ++i) {
                const std::string name = "uViewport" + std::to_string(i);
                glUniform1i(glGetUniformLocation(program, name.c_str()), static_cast<GLint>(2 + i));
            }
            glUniform2fv(glGetUniformLocation(program, "uViewportScale"), static_cast<GLsizei>(kMaxUiViewports),
                         scales);
        }
        glDrawElements(GL_TRIANGLES, run.z, GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<uintptr_t>(run.y) * sizeof(uint32_t)));
        ++stats_.drawCalls;
    }
    glBindVertexArray(0);
}

void GlRenderer::OverlayPass(const RenderTarget& target) {
    overlay_.Clear();
    for (const OverlayLabel& l : Overlay::Labels()) {
        TextStyle style;
        style.size = l.fontSize;
        style.color = l.color;
        style.alignment = l.alignment;
        style.wrap = false;
        // Overlay positions count from the top; the text layout's y runs up from the bottom.
        const Vec2 min(l.topLeft.x, static_cast<float>(targetH_) - l.topLeft.y - l.size.y);
        AppendText(l.text, style, min, min + l.size, glm::mat3(1), overlay_);
    }
    UiPass(overlay_, overlayBuffers_, target);
}

void GlRenderer::Render(const Scene& scene, int width, int height) {
    stats_ = RenderStats{};
    if (width <= 0 || height <= 0) return;
    EnsureTargets(width, height);
    frameW_ = width;
    frameH_ = height;
    haveFrame_ = true;
    shown_ = kept_ = false;
    StartGpuTimer();
    // The UI is laid out first: the opaque panels in it hide parts of the scene.
    ui_.Clear();
    BuildUiBatch(scene, ui_);
    if (const Camera* camera = FindCamera(scene)) {
        SceneView view = MakeView(scene, *camera, SceneTarget());
        HideBehindUi(view, ui_);
        view.staticShadows = view.shadows && quality_.staticShadows;
        // A light near the horizon would stretch the flattened shadows across the whole ground.
        view.flatShadows = view.staticShadows && quality_.flatMovingShadows && view.lightForward.y < -0.2f;
        if (view.staticShadows) HoldShadowBox(view);
        StartPieces();
        Gather(scene, view, lists_);
        UploadInstances(lists_);
        BeginCount(kShadowFragments);
        ShadowPass(view, lists_);
        BeginCount(kOpaqueFragments);
        OpaquePass(view, lists_);
        BeginCount(kOtherFragments);
        GroundShadowPass(view, lists_);
        TransparentPass(view, lists_);
        ParticlePass(view, lists_);
        EndCount();
        ResolvePass();
    } else {
        Bind(FrameTarget());
        glDepthMask(GL_TRUE);
        glClearColor(0.08f, 0.09f, 0.12f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    ViewportPasses(scene, ui_);
    BeginCount(kOtherFragments);
    UiPass(ui_, uiBuffers_, FrameTarget());
    EndCount();
    ReadCounts();
}

// Counts of one pass add up over the times it is begun in a frame; one query runs at a time.
void GlRenderer::BeginCount(FragmentPass pass) {
    if (!countFragments_) return;
    EndCount();
    if (!fragmentQueries_[0]) glGenQueries(kFragmentPasses, fragmentQueries_);
    BeginFragmentQuery(fragmentQueries_[pass]);
    countingPass_ = pass;
}

void GlRenderer::EndCount() {
    if (countingPass_ == kFragmentPasses) return;
    fragmentCounts_[countingPass_] += EndFragmentQuery(fragmentQueries_[countingPass_]);
    countingPass_ = kFragmentPasses;
}

void GlRenderer::ReadCounts() {
    if (!countFragments_) return;
    stats_.fragments = {fragmentCounts_[kShadowFragments], fragmentCounts_[kOpaqueFragments],
                        fragmentCounts_[kOtherFragments]};
    std::fill(std::begin(fragmentCounts_), std::end(fragmentCounts_), 0);
}

// The batch is in window pixels and the view's target may be smaller: each rectangle shrinks to the target
// pixels it covers whole, less one on every side, so that no pixel a scale-up reads for the uncovered frame
// is left out.
void GlRenderer::HideBehindUi(SceneView& view, const UiBatch& batch) {
    const float sx = static_cast<float>(view.target.width) / static_cast<float>(std::max(targetW_, 1));
    const float sy = static_cast<float>(view.target.height) / static_cast<float>(std::max(targetH_, 1));
    for (const Vec4& r : batch.hidden) {
        const int x0 = static_cast<int>(std::ceil(r.x * sx)) + 1, y0 = static_cast<int>(std::ceil(r.y * sy)) + 1;
        const int x1 = static_cast<int>(std::floor(r.z * sx)) - 1, y1 = static_cast<int>(std::floor(r.w * sy)) - 1;
        if (x0 >= x1 || y0 >= y1) continue;
        view.hidden.emplace_back(x0, y0, x1 - x0, y1 - y0);
        stats_.hiddenPixels += (x1 - x0) * (y1 - y0);
    }
}

void GlRenderer::ViewportPasses(const Scene& scene, const UiBatch& batch) {
    // Pictures the UI no longer shows give their targets back: a closed shop kept ~3 MB for the rest of a run.
    for (size_t i = batch.viewports.size(); i < kMaxUiViewports; ++i)
        viewports_[i].Release();
    for (size_t i = 0; i < batch.viewports.size() && i < kMaxUiViewports; ++i) {
        const UiViewportDraw& draw = batch.viewports[i];
        ViewportTarget& t = viewports_[i];
        // A frame drawn small draws its pictures small too.
        const float toFrame =
            static_cast<float>(FrameTarget().width) / static_cast<float>(std::max(targetW_, 1));
        const Vec2 span = (draw.pixelsMax - draw.pixelsMin) * toFrame;
        const int w = std::clamp(static_cast<int>(std::ceil(span.x)), 1, std::max(targetW_, 1));
        const int h = std::clamp(static_cast<int>(std::ceil(span.y)), 1, std::max(targetH_, 1));
        if (w > t.width || h > t.height) {
            // An opening panel scales its picture up over several frames, past its resting size and back.
            // Allocated for the larger of the two, and a quarter more (within the frame), the target is made
            // once at the opening's first frame: made at each step, each new colour and depth pair was made
            // while the last was still held (7 MB at once at 720 x 1280).
            const Vec2 rest =
                glm::max(draw.restingPixels * toFrame, Vec2(static_cast<float>(w), static_cast<float>(h)));
            const int restW = static_cast<int>(std::ceil(rest.x));
            const int restH = static_cast<int>(std::ceil(rest.y));
            t.width = std::min(std::max(restW + restW / 4, t.width), std::max(targetW_, 1));
            t.height = std::min(std::max(restH + restH / 4, t.height), std::max(targetH_, 1));
            if (!t.fbo) {
                glGenFramebuffers(1, &t.fbo);
                glGenTextures(1, &t.color);
                glGenRenderbuffers(1, &t.depth);
            }
            glBindTexture(GL_TEXTURE_2D, t.color);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width, t.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
            glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, t.width, t.height);
            glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, t.depth);
            if (samples_ > 0 && !t.msaa.Allocate(t.width, t.height, samples_)) t.msaa.Release();
            if (samples_ == 0) t.msaa.Release();
        }
        t.usedW = w;
        t.usedH = h;
        const Camera& camera = *draw.camera;
        SceneView view = MakeView(scene, camera, {t.msaa.fbo ? t.msaa.fbo : t.fbo, w, h});
        // The picture takes the rectangle's shape, whatever the screen's; the key light lights it, but the
        // shadow map belongs to the main view.
        view.viewProj = glm::perspectiveLH_NO(glm::radians(camera.fieldOfView),
                                              static_cast<float>(w) / static_cast<float>(h), camera.nearClip,
                                              camera.farClip) *
                        camera.ViewMatrix();
        view.frustum.From(view.viewProj);
        view.shadows = false;
        view.staticShadows = false;
        Gather(scene, view, viewportLists_);
        UploadInstances(viewportLists_);
        OpaquePass(view, viewportLists_);
        TransparentPass(view, viewportLists_);
        ParticlePass(view, viewportLists_);
        if (t.msaa.fbo) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, t.msaa.fbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, t.fbo);
            glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        }
    }
}

void GlRenderer::Overlay(int width, int height) {
    if (width <= 0 || height <= 0 || !haveFrame_) return;
    OverlayPass(FrameTarget());
    if (frameFbo_ || small_.fbo) BlitFrame(0);
    if (!frameFbo_ && keepFrames_) {
        ReadFramebuffer(0, &keptPixels_);
        kept_ = true;
    }
    shown_ = true;
    // Programs are linked at start-up, at a step of quality and at their first use; between those the compiler
    // is let go, so that its built-in functions (~6 MB in Mesa) do not stay in memory for the whole run.
    if (linksReleased_ != gLinks) {
        ReleaseShaderCompiler();
        linksReleased_ = gLinks;
        returnFreeMemory_ = 2;
    }
    // What the compiler held, and at start-up what loading freed, lies in free blocks between live ones,
    // resident until the pages are given back (7 MB at the start). Done at the next frame's end, so that
    // the start's first frame does not wait for it.
    if (returnFreeMemory_ > 0 && --returnFreeMemory_ == 0) ReturnFreeMemory();
    StopGpuTimer();
    WaitForFrameBefore();
}

// Adaptive quality judges a GPU's frames by the GPU's own time where a swap waits for the display: the time
// to the swap's end then reads as a whole refresh period, however little the frame cost.
void GlRenderer::StartGpuTimer() {
    if (software_ || !kCanTimeGpu || gpuTiming_) return;
    if (!gpuTimers_[0]) glGenQueries(kGpuTimers, gpuTimers_);
    // The oldest timer is reused only once read; a GPU that far behind skips timing this frame.
    if (gpuTimersPending_ == kGpuTimers) return;
    BeginGpuTimer(gpuTimers_[gpuTimerNext_]);
    gpuTiming_ = true;
}

void GlRenderer::StopGpuTimer() {
    if (gpuTiming_) {
        EndGpuTimer();
        gpuTiming_ = false;
        gpuTimerNext_ = (gpuTimerNext_ + 1) % kGpuTimers;
        ++gpuTimersPending_;
    }
    while (gpuTimersPending_ > 0) {
        const int oldest = (gpuTimerNext_ - gpuTimersPending_ + kGpuTimers) % kGpuTimers;
        unsigned long long ns = 0;
        if (!GpuTimerNanoseconds(gpuTimers_[oldest], &ns)) break;
        // A driver's first reading can be nonsense (llvmpipe's is hours); no frame of a game takes a second.
        if (ns < 1000000000ull) gpuSeconds_ = static_cast<double>(ns) * 1e-9;
        --gpuTimersPending_;
    }
}

// A software rasteriser draws a frame on threads of this process from the triangles it binned into memory,
// and keeps a scene's binned blocks until it bins into that scene again. A swap that returns before its frame
// is drawn (the offscreen driver) let the game run frames ahead whenever the rasteriser was the slower, with
// more scenes held for each frame queued: the heap grew by ~45 MB in a stage at 720 x 1280 and stayed so. A
// frame is therefore handed over only once the one before it is drawn: the rasteriser still draws one frame
// while the game steps and bins the next, as a swap that waits for the display allows.
void GlRenderer::WaitForFrameBefore() {
    if (!software_ || !kCanWaitForGpu) return;
    GLsync handed = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    if (lastFrame_) {
        WaitForFence(lastFrame_);
        glDeleteSync(lastFrame_);
    }
    lastFrame_ = handed;
}

bool GlRenderer::ReadPixels(std::vector<uint8_t>* rgba, int* width, int* height) {
    if (!haveFrame_) return false;
    if (!frameFbo_ && shown_) {
        if (!kept_) {
            BG_LOG_WARN("render", "the frame went to the window unkept; it can no longer be read back");
            return false;
        }
        *rgba = keptPixels_;
    } else {
        // A frame drawn small reaches the window only when it is read or shown, scaled as the window shows it.
        if (small_.fbo) BlitFrame(frameFbo_);
        ReadFramebuffer(frameFbo_, rgba);
    }
    *width = frameW_;
    *height = frameH_;
    return true;
}

void GlRenderer::ReadFramebuffer(GLuint fbo, std::vector<uint8_t>* rgba) const {
    rgba->resize(static_cast<size_t>(frameW_ * frameH_ * 4));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, frameW_, frameH_, GL_RGBA, GL_UNSIGNED_BYTE, rgba->data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // GL's first row is the bottom one; images list the top row first.
    const size_t row = static_cast<size_t>(frameW_ * 4);
    std::vector<uint8_t> tmp(row);
    for (int y = 0; y < frameH_ / 2; ++y) {
        uint8_t* a = rgba->data() + static_cast<size_t>(y) * row;
        uint8_t* b = rgba->data() + static_cast<size_t>(frameH_ - 1 - y) * row;
        std::copy_n(a, row, tmp.data());
        std::copy_n(b, row, a);
        std::copy_n(tmp.data(), row, b);
    }
    for (size_t i = 3; i < rgba->size(); i += 4)
        (*rgba)[i] = 255;
}

}  // namespace

std::unique_ptr<Renderer> CreateGlRenderer(const RenderQuality& quality, std::string* error) {
    auto r = std::make_unique<GlRenderer>(quality);
    if (!r->Init(error)) return nullptr;
    return r;
}

}  // namespace bg

