#pragma once

// 2D controls drawn over the 3D scene: a canvas laid out for the 720 x 1280 reference screen and scaled
// to the window, rectangles anchored to their parent, images, text labels and buttons that call a public
// operation by name.
//
// Layout follows the anchored-rectangle model: a UiRect's anchors are fractions of its parent's rectangle
// (the nearest ancestor with a UiRect, or the whole canvas); its size is the anchors' span plus
// SizeDelta; AnchoredPosition places its pivot relative to the anchors' pivot-weighted point. Scale and
// Rotation (degrees, counter-clockwise) turn the rectangle and its children about the pivot. Canvas units
// are reference pixels; the canvas scale (window pixels per reference pixel) keeps the whole reference
// screen visible: min(width / 720, height / 1280).
//
// Draw order: canvases by SortOrder (then scene order); within a canvas, depth first in child order, an
// object's image before its text. A UI element that has no canvas above it draws with SortOrder 0.

#include "platform/fields.h"
#include "platform/render.h"
#include "platform/sprite.h"

#include <cstdint>
#include <string>
#include <vector>

namespace bg {

class Input;

class UiCanvas : public Component {
public:
    static constexpr const char* kTypeName = "UiCanvas";
    static constexpr float kReferenceWidth = 720;
    static constexpr float kReferenceHeight = 1280;

    // Window pixels per reference pixel.
    static float ScaleFor(Vec2 screenPixels);

    int sortOrder = 0;

    static void Describe(FieldList<UiCanvas>& f);
};

// A rectangle's place on screen: the affine map from its local space (reference pixels, origin at the
// pivot) to window pixels, and its rectangle in local space.
struct UiFrame {
    glm::mat3 toScreen{1};
    Vec2 rectMin{0, 0};
    Vec2 rectMax{0, 0};

    Vec2 Size() const { return rectMax - rectMin; }
    Vec2 ToScreen(Vec2 local) const { return Vec2(toScreen * glm::vec3(local, 1)); }
    bool Contains(Vec2 screenPoint) const;
};

class UiRect : public Component {
public:
    static constexpr const char* kTypeName = "UiRect";

    // The frame this frame, from the parents up; screen size from the current input.
    UiFrame Frame() const;
    UiFrame FrameIn(const UiFrame& parent) const;
    // The pivot in window pixels (origin bottom-left), the space of the pointer.
    Vec2 Position() const;
    void SetPosition(Vec2 screenPixels);
    // The size in reference pixels.
    Vec2 Size() const { return Frame().Size(); }

    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0, 0};
    Vec2 sizeDelta{100, 100};
    Vec3 scale{1, 1, 1};
    float rotation = 0;

    static void Describe(FieldList<UiRect>& f);
};

enum class ImageType { Simple, Sliced, Filled };
// Radial360 fills a sweep around the centre starting at FillOrigin 0 bottom, 1 right, 2 top, 3 left.
enum class FillMethod { Horizontal, Vertical, Radial360 };

class UiImage : public Component {
public:
    static constexpr const char* kTypeName = "UiImage";

    SpriteRef sprite;
    Color color{1, 1, 1, 1};
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    // Horizontal: 0 left, 1 right; Vertical: 0 bottom, 1 top; Radial360: see FillMethod.
    int fillOrigin = 0;
    float fillAmount = 1;
    bool fillClockwise = true;
    // Takes pointer presses that land on it, so that game input behind it does not see them.
    bool blockPointer = false;
    // Its middle is opaque (a sliced image's centre cell, else the whole image): while it shows at full
    // alpha and unrotated, the scene is not shaded behind that rectangle. For big panels over the world,
    // whose hidden pixels a software rasteriser would otherwise shade for nothing.
    bool hidesScene = false;

    static void Describe(FieldList<UiImage>& f);
};

enum class TextAlign {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

class UiText : public Component {
public:
    static constexpr const char* kTypeName = "UiText";

    std::string text;
    float fontSize = 36;  // reference pixels per em
    Color color{1, 1, 1, 1};
    TextAlign alignment = TextAlign::MiddleCenter;
    bool bold = false;
    float outline = 0;  // reference pixels, at most a sixth of the font size
    Color outlineColor{0.1f, 0.1f, 0.15f, 1};
    Vec2 shadowOffset{0, 0};  // reference pixels; (0, 0) draws no shadow
    Color shadowColor{0, 0, 0, 0.45f};
    bool wrap = true;
    float lineSpacing = 1;

    static void Describe(FieldList<UiText>& f);
};

// Calls Operation on Target (or on its own object without one) when a press that began on it is
// released over it. While held it shrinks to PressedScale and darkens its image.
class UiButton : public Component {
public:
    static constexpr const char* kTypeName = "UiButton";

    bool IsPressed() const;
    std::string CheckContent() const override;

    ObjectRef target;
    std::string operation;
    // Passed to operations that take a whole number or a flag (a tab's number); others ignore it.
    int argument = 0;
    bool interactable = true;
    float pressedScale = 0.92f;
    Color pressedTint{0.85f, 0.85f, 0.85f, 1};
    // Keys and pads: arrows move a visible focus between focusable buttons on screen, Enter presses the
    // focused one, and focus starts on a panel's main button. Escape (pad B or Start) presses the top
    // cancel button on screen: the settings button in play, a panel's close button elsewhere.
    bool focusable = true;
    bool mainButton = false;
    bool cancel = false;
    float focusScale = 1.08f;

    bool IsFocused() const;

    static void Describe(FieldList<UiButton>& f);
};

// A press area (the drag area over a carousel): calls Operation on Target (or its own object) with true
// when a press begins on it and with false when that press ends, wherever the pointer is by then. The
// press is taken from game input like a button's.
class UiPressArea : public Component {
public:
    static constexpr const char* kTypeName = "UiPressArea";

    bool IsPressed() const;
    std::string CheckContent() const override;

    ObjectRef target;
    std::string operation;

    static void Describe(FieldList<UiPressArea>& f);
};

// Shows what Camera sees inside the rectangle, drawn in the UI's order (above what the panel drew before
// it, below what comes after): how the shop puts its turning 3D models into the panel. The camera's
// aspect follows the rectangle; its background colour (alpha 0 for none) fills the rectangle first.
class UiViewport : public Component {
public:
    static constexpr const char* kTypeName = "UiViewport";

    Ref<Camera> camera;
    Color tint{1, 1, 1, 1};

    static void Describe(FieldList<UiViewport>& f);
};

// Runs the UI's share of a frame's input, before the scene's frame: a press on a button, a press area or
// a blocking image is consumed (Input::ConsumePointer) so game input ignores it; a release over the
// pressed button calls its operation; a press area hears both ends of its press.
void ProcessUiInput(Scene& scene, Input& input);

// ---- Geometry, shared by the GL backend and the tests ----------------------------------------------------

enum class UiDrawMode : uint8_t { Sprite = 0, Text = 1, Viewport = 2 };

struct UiVertex {
    Vec2 position{0, 0};  // window pixels
    Vec2 uv{0, 0};
    uint8_t color[4] = {255, 255, 255, 255};  // sRGB, straight alpha
    uint8_t outline[4] = {0, 0, 0, 0};        // text outline colour
    uint8_t params[4] = {0, 0, 0, 0};         // mode, outline width (distance-field units x 255), 0, 0
};

// A viewport the batch shows: its quad's vertices carry UiDrawMode::Viewport and the viewport's number in
// params[2], and sample the picture the renderer draws through `camera` at `pixels` (window pixels, the
// rectangle's bounds on screen) with uv 0..1 across those bounds.
struct UiViewportDraw {
    const Camera* camera = nullptr;
    Vec2 pixelsMin{0, 0}, pixelsMax{0, 0};
    // The rectangle's size in window pixels were every scale on the way to it 1: what a panel that opens
    // by scaling up grows its picture to.
    Vec2 restingPixels{0, 0};
};

struct UiBatch {
    std::vector<UiVertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<UiViewportDraw> viewports;
    // Window-pixel rectangles (x0, y0, x1, y1, origin bottom-left) that opaque images cover whole.
    std::vector<Vec4> hidden;
    void Clear() {
        vertices.clear();
        indices.clear();
        viewports.clear();
        hidden.clear();
    }
};

// How many viewports one frame's UI draws at most; later ones are left out.
constexpr size_t kMaxUiViewports = 4;

// Appends the UI of the scene in draw order, laid out for the screen size of the current input.
void BuildUiBatch(const Scene& scene, UiBatch& out);

struct TextStyle {
    float size = 36;  // pixels per em
    Color color{1, 1, 1, 1};
    TextAlign alignment = TextAlign::UpperLeft;
    bool bold = false;
    float outline = 0;  // pixels
    Color outlineColor{0, 0, 0, 1};
    Vec2 shadowOffset{0, 0};
    Color shadowColor{0, 0, 0, 0.45f};
    bool wrap = true;
    float lineSpacing = 1;
};

// Lays text out in a rectangle given in local units (y up) and appends its glyph quads mapped to screen.
void AppendText(std::string_view text, const TextStyle& style, Vec2 rectMin, Vec2 rectMax,
                const glm::mat3& toScreen, UiBatch& out);

}  // namespace bg
