/*
 * Turns scene components into what a renderer needs: a camera's matrices and layer mask, the key
 * light and a shared ambient setting, plus field descriptions for content. The main camera and
 * light are looked up in the current scene at each call, and without a scene the lookups give
 * null. LoadRenderContent fills the model library that SetModel searches, so it has to run first.
 */
#include "platform/render.h"

#include "platform/input.h"
#include "platform/sprite.h"

#include <glm/gtc/matrix_transform.hpp>

namespace bg {

bool MeshRenderer::SetModel(std::string_view name) {
    const Model* found = Models().Find(name);
    if (!found) return false;
    model.model = found;
    return true;
}

void MeshRenderer::Describe(FieldList<MeshRenderer>& f) {
    f.Add("Model", &MeshRenderer::model);
    f.Add("Color", &MeshRenderer::color);
    f.Add("CastShadows", &MeshRenderer::castShadows);
    f.Add("VertexLighting", &MeshRenderer::vertexLighting);
    f.Add("Multisample", &MeshRenderer::multisample);
}

Camera* Camera::Main() {
    Scene* scene = Scene::Current();
    if (!scene) return nullptr;
    Camera* first = nullptr;
    static const TagId mainTag = TagTable::Intern("MainCamera");
    for (Object* o : scene->Objects()) {
        if (!o->ActiveInHierarchy()) continue;
        Camera* c = o->Get<Camera>();
        if (!c || !c->enabled) continue;
        if (o->tag == mainTag) return c;
        // The first untagged camera is only remembered; the loop goes on in case a tagged one
        // comes later.
        if (!first) first = c;
    }
    return first;
}

float Camera::Aspect() const {
    if (aspect_ > 0) return aspect_;
    const Vec2 s = GameInput().screenSize;
    return s.y > 0 ? s.x / s.y : 1.0f;
}

Mat4 Camera::ViewMatrix() const {
    const Transform& t = GetTransform();
    // Built from position and rotation alone, so the object's scale does not stretch the view.
    const Mat4 world = glm::translate(Mat4(1), t.Position()) * glm::mat4_cast(t.WorldRotation());
    return glm::inverse(world);
}

Mat4 Camera::ProjectionMatrix() const {
    // Left-handed: the camera looks down +z of its view space.
    return glm::perspectiveLH_NO(glm::radians(fieldOfView), Aspect(), nearClip, farClip);
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
    const Vec4 view = ViewMatrix() * Vec4(world, 1);
    const Vec4 clip = ProjectionMatrix() * view;
    const Vec2 s = GameInput().screenSize;
    // With this projection clip.w equals view.z, so a point in the camera's own plane would divide
    // by zero. Points behind the camera do pass and come out mirrored; a negative z tells them
    // apart.
    if (std::fabs(clip.w) < 1e-8f) return {0, 0, view.z};
    const Vec2 ndc = Vec2(clip) / clip.w;
    // An ndc.x of 0.5 on a screen 800 pixels wide gives (0.25 + 0.5) * 800 = 600.
    return {(ndc.x * 0.5f + 0.5f) * s.x, (ndc.y * 0.5f + 0.5f) * s.y, view.z};
}

uint32_t Camera::CullingMask() const {
    // Unknown names set no bit, so a list holding only unknown names draws nothing, unlike an
    // empty list. Layer 3 alone gives 1 << 3 = 8.
    uint32_t mask = layers.empty() ? ~0u : 0u;
    for (const std::string& name : layers)
        if (const int l = LayerTable::Find(name); l >= 0) mask |= 1u << l;
    // Cleared last, so a layer named in both lists stays hidden.
    for (const std::string& name : hiddenLayers)
        if (const int l = LayerTable::Find(name); l >= 0) mask &= ~(1u << l);
    return mask;
}

namespace {
bool IsLayer(std::string_view name) { return LayerTable::Find(name) >= 0; }
}  // namespace

void Camera::Describe(FieldList<Camera>& f) {
    // The engine's own tag; declared with the camera type so that content can mark its main camera.
    TagTable::Intern("MainCamera");
    f.Add("FieldOfView", &Camera::fieldOfView).Range(1.0f, 179.0f);
    f.Add("NearClip", &Camera::nearClip).Above(0.0f);
    f.Add("FarClip", &Camera::farClip).Above(0.0f);
    f.Add("Background", &Camera::background);
    f.Add("FogStart", &Camera::fogStart).Min(0.0f);
    f.Add("FogEnd", &Camera::fogEnd).Min(0.0f);
    f.Add("FogAmount", &Camera::fogAmount).Range(0.0f, 1.0f);
    f.Add("Layers", &Camera::layers).Known("layer", IsLayer);
    f.Add("HiddenLayers", &Camera::hiddenLayers).Known("layer", IsLayer);
}

Light* Light::Main() {
    Scene* scene = Scene::Current();
    return scene ? scene->FindComponent<Light>() : nullptr;
}

void Light::Describe(FieldList<Light>& f) {
    f.Add("Color", &Light::color);
    f.Add("Intensity", &Light::intensity).Min(0.0f);
    f.Add("Shadows", &Light::shadows);
    f.Add("ShadowStrength", &Light::shadowStrength).Range(0.0f, 1.0f);
    f.Add("ShadowDistance", &Light::shadowDistance).Above(0.0f);
}

RenderEnvironment& GetRenderEnvironment() {
    static RenderEnvironment environment;
    return environment;
}

void RenderSettings::OnActivate() {
    // Copied at activation: later changes to the component's fields do not reach the shared
    // environment until it is activated again.
    GetRenderEnvironment().ambientColor = ambientColor;
    GetRenderEnvironment().groundAmbient = groundAmbient;
}

void RenderSettings::Describe(FieldList<RenderSettings>& f) {
    f.Add("AmbientColor", &RenderSettings::ambientColor);
    f.Add("GroundAmbient", &RenderSettings::groundAmbient);
}

namespace {

// Reports no pixels and leaves the output arguments untouched; its statistics stay at zero.
class NullRenderer final : public Renderer {
public:
    void Render(const Scene&, int, int) override {}
    void Overlay(int, int) override {}
    bool ReadPixels(std::vector<uint8_t>*, int*, int*) override { return false; }
    const RenderStats& Stats() const override { return stats_; }

private:
    RenderStats stats_;
};

}  // namespace

std::unique_ptr<Renderer> CreateNullRenderer() {
    return std::make_unique<NullRenderer>();
}

bool LoadRenderContent(const std::string& contentDir, std::string* error) {
    Models().Clear();
    // A failure here returns before the sprites are cleared, so they stay as they were while the
    // former models are already gone.
    if (!Models().LoadDir(std::filesystem::path(contentDir) / "models", error)) return false;
    Sprites().Clear();
    return Sprites().LoadDir(std::filesystem::path(contentDir) / "sprites", error);
}

}  // namespace bg
