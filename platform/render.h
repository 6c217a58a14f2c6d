#pragma once

// Rendering as the game sees it: components that put models, a camera and a light into the scene, the
// scene's ambient colour, and the renderer service that draws a scene (an OpenGL backend and a null
// twin for headless runs). The components hold plain values and work the same with either backend.
//
// Conventions: a camera looks along its transform's forward (+z), with +x to the right and +y up, as
// the game's coordinates expect (seen from the top-down camera, +x is screen right and +z screen up).

#include "platform/fields.h"
#include "platform/model.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace bg {

// Shows one model at the object's transform.
class MeshRenderer : public Component {
public:
    static constexpr const char* kTypeName = "MeshRenderer";

    // Swaps the model by name; false (and the model unchanged) when no model has that name.
    bool SetModel(std::string_view name);

    ModelRef model;
    // Multiplies the model's colours; an alpha below 1 draws the model in the transparent pass (fades).
    Color color{1, 1, 1, 1};
    bool castShadows = true;
    // Lit per vertex in every quality preset, as the software preset lights everything: for wide surfaces
    // away from the play (the ground and backdrop past a stage's walls) whose look needs no light per pixel,
    // which a software rasteriser pays for on every pixel they cover.
    bool vertexLighting = false;
    // Off: drawn before the other opaque models without multisampling, each pixel's samples taking the
    // colour at its centre. For flat ground under everything else whose edges lie between like colours: the
    // models over it keep their smooth edges, and a software rasteriser no longer pays four samples for
    // every pixel it covers.
    // Models that fade are multisampled regardless.
    bool multisample = true;

    static void Describe(FieldList<MeshRenderer>& f);
};

class Camera : public Component {
public:
    static constexpr const char* kTypeName = "Camera";

    // The camera the frame is drawn through: the first active one tagged "MainCamera", else the first
    // active camera of the current scene; null when there is none.
    static Camera* Main();

    // Width ÷ height. Follows the screen unless set.
    float Aspect() const;
    void SetAspect(float widthOverHeight) { aspect_ = widthOverHeight; }
    void ResetAspect() { aspect_ = 0; }

    Mat4 ViewMatrix() const;
    Mat4 ProjectionMatrix() const;
    // Window pixels with the origin at the bottom-left; z is the distance along the view direction.
    Vec3 WorldToScreenPoint(const Vec3& world) const;

    float fieldOfView = 60;  // vertical, degrees
    float nearClip = 0.1f;
    float farClip = 100;
    Color background{0.45f, 0.62f, 0.80f, 1};
    // A haze toward the background with distance from the camera: none nearer than fogStart, rising to
    // fogAmount at fogEnd and beyond. No haze while fogEnd is not beyond fogStart.
    float fogStart = 0;
    float fogEnd = 0;
    float fogAmount = 1;
    // The layers whose objects this camera draws, by name (empty: every layer), less HiddenLayers. A camera
    // that shows models inside a panel (UiViewport) draws only their layer; the main camera hides it.
    std::vector<std::string> layers;
    std::vector<std::string> hiddenLayers;

    // Bit n set when objects on layer n are drawn.
    uint32_t CullingMask() const;

    static void Describe(FieldList<Camera>& f);

private:
    float aspect_ = 0;
};

// The directional key light: it shines along its transform's forward and casts the scene's shadows.
// Only the first active light counts.
class Light : public Component {
public:
    static constexpr const char* kTypeName = "Light";

    static Light* Main();

    Color color{1.0f, 0.94f, 0.84f, 1};
    float intensity = 1;
    bool shadows = true;
    float shadowStrength = 0.85f;  // 0 leaves shadowed parts fully lit
    float shadowDistance = 24;     // how far from the camera shadows are drawn, world units

    static void Describe(FieldList<Light>& f);
};

// The lighting that belongs to no object. The ambient colour lights every surface from the sky above
// (and, dimmer, from the ground below); components set it at run time.
struct RenderEnvironment {
    Color ambientColor{0.62f, 0.68f, 0.78f, 1};
    float groundAmbient = 0.55f;  // the ambient from below, as a fraction of ambientColor
};
RenderEnvironment& GetRenderEnvironment();

// Sets the scene's ambient colour from content when it becomes active.
class RenderSettings : public Component {
public:
    static constexpr const char* kTypeName = "RenderSettings";
    void OnActivate() override;

    Color ambientColor{0.62f, 0.68f, 0.78f, 1};
    float groundAmbient = 0.55f;

    static void Describe(FieldList<RenderSettings>& f);
};

// What the GL backend spends on quality; -1 chooses by the GPU (a software rasteriser gets a smaller
// shadow map).
struct RenderQuality {
    int samples = -1;        // multisampling of the scene: 0 for none, else 2 to 8
    int shadowMapSize = -1;  // texels on a side; 0 for no shadows
    // Diffuse, ambient and rim light per vertex and one hardware-filtered shadow comparison per pixel,
    // instead of all of it per pixel with four.
    bool vertexLighting = false;
    // The internal resolution as a fraction of the frame's (0.25 to 1): the scene and the UI are drawn into
    // a target that much smaller (the UI laid out for the frame all the same) and scaled up once.
    float resolutionScale = 1;
    // The shadows of casters that stand still are drawn once into a map of their own and only drawn again
    // when that set changes (a wall breaks); the moving ones are drawn over a copy of it each frame.
    bool staticShadows = false;
    // With static shadows: the moving casters' shadows are drawn flat onto the floor in the scene's own pass
    // rather than into the shadow map over a copy of the standing one, so no target is drawn into for them
    // each frame (a software rasteriser finishes all the work of one target before it starts the next).
    // They then fall only on the floor, not on walls or other models.
    bool flatMovingShadows = false;
    // The fraction of their segments round shapes are built with (0 to 1): fewer triangles for the driver
    // to shade and bin, whatever the resolution.
    float meshDetail = 1;
};

struct RenderStats {
    int drawCalls = 0;
    int triangles = 0;
    int meshInstances = 0;
    int particles = 0;
    int shadowBakes = 0;  // times the standing casters' shadow map was drawn this frame
    // Texels of the standing map drawn again this frame: the whole map, or the rectangle around the casters
    // that came, went or moved.
    int shadowBakeTexels = 0;
    int uiUploadBytes = 0;  // UI vertices and indices uploaded this frame: none while the UI stays the same
    int unshadowed = 0;     // opaque instances drawn without the shadow lookup: no caster's shadow reaches them
    int flushes = 0;        // times the draws so far were handed to a software rasteriser before the frame's end
    int hiddenPixels = 0;   // scene pixels an opaque panel covers, where nothing was shaded
    // Fragments that passed the depth and stencil tests this frame, by pass, while counting (CountFragments);
    // -1 otherwise, and in the browser, whose GL cannot count them. Overdraw measured exactly, where timings
    // of a software rasteriser swing.
    struct Fragments {
        long long shadow = -1;  // into the shadow maps
        long long opaque = -1;  // the scene's opaque models and ground
        long long other = -1;   // ground shadows, fading models, particles and the UI
    } fragments;
};

// The drawing service. Render draws the scene through its main camera, then the UI; Overlay draws the
// immediate-mode labels queued during the overlay pass (platform/overlay.h).
class Renderer {
public:
    virtual ~Renderer() = default;
    virtual void Render(const Scene& scene, int width, int height) = 0;
    virtual void Overlay(int width, int height) = 0;
    // The last frame, RGBA, top row first. False when the backend draws nothing.
    virtual bool ReadPixels(std::vector<uint8_t>* rgba, int* width, int* height) = 0;
    virtual const RenderStats& Stats() const = 0;
    // Takes effect from the next frame; the null renderer ignores it.
    virtual void SetQuality(const RenderQuality&) {}
    // True when the context draws with a software rasteriser (llvmpipe and its kin).
    virtual bool SoftwareRasteriser() const { return false; }
    // While on, every shown frame stays readable by ReadPixels after Present (screenshots, tests). Off, a
    // frame may be drawn straight into the window, whose pixels are gone once it is swapped, and ReadPixels
    // then fails rather than return another frame.
    virtual void KeepFrames(bool) {}
    // While on, each frame counts the fragments its passes let through (RenderStats::fragments). Reading the
    // counts waits for the frame to be drawn, so frames that are timed leave it off.
    virtual void CountFragments(bool) {}
    // Returns once everything asked of the GPU so far is drawn. A window's swap waits for its frame; an
    // offscreen one's need not, and a software rasteriser may then bin the next frame while it still draws
    // this one, or drop a frame nobody reads at the next clear. Benchmarks timing whole frames call it.
    virtual void Finish() {}
    // The GPU's own time for the latest frame whose timing it has reported (a frame or two late), or -1 where
    // the backend cannot tell: no GPU timer, or a software rasteriser, whose drawing is on this process's
    // threads and so already in the frame's time.
    virtual double GpuFrameSeconds() const { return -1; }
};

std::unique_ptr<Renderer> CreateNullRenderer();
// Needs a current OpenGL 3.3 core context; null with *error set when the context lacks what it needs.
std::unique_ptr<Renderer> CreateGlRenderer(const RenderQuality& quality, std::string* error);

// Loads what rendering content needs before the scene refers to it: content/models and content/sprites.
// Errors name the file and field ("models/Bomb.json: parts[2].shape: ...").
bool LoadRenderContent(const std::string& contentDir, std::string* error);

}  // namespace bg
