/*
 * Lays out, draws and feeds input to a tree of UI objects. Each rectangle is resolved against the
 * frame of its nearest laid-out ancestor, and one depth-first walk in draw order serves drawing
 * and hit testing alike, so what is painted last is also what a press hits. Input becomes named
 * operations called on target objects; the pressed button and the focused button live in
 * process-wide references that the drawing walk reads for scale and tint. Drawing appends to one
 * batch, in which an opaque image may trim the quads added before it.
 */
#include "platform/ui.h"

#include "platform/font.h"
#include "platform/input.h"
#include "platform/log.h"

#include <algorithm>
#include <cmath>

BG_ENUM_NAMES(bg::ImageType, {bg::ImageType::Simple, "Simple"}, {bg::ImageType::Sliced, "Sliced"},
              {bg::ImageType::Filled, "Filled"});
BG_ENUM_NAMES(bg::FillMethod, {bg::FillMethod::Horizontal, "Horizontal"},
              {bg::FillMethod::Vertical, "Vertical"}, {bg::FillMethod::Radial360, "Radial360"});
BG_ENUM_NAMES(bg::TextAlign, {bg::TextAlign::UpperLeft, "UpperLeft"},
              {bg::TextAlign::UpperCenter, "UpperCenter"}, {bg::TextAlign::UpperRight, "UpperRight"},
              {bg::TextAlign::MiddleLeft, "MiddleLeft"}, {bg::TextAlign::MiddleCenter, "MiddleCenter"},
              {bg::TextAlign::MiddleRight, "MiddleRight"}, {bg::TextAlign::LowerLeft, "LowerLeft"},
              {bg::TextAlign::LowerCenter, "LowerCenter"}, {bg::TextAlign::LowerRight, "LowerRight"});

namespace bg {

namespace {

// glm matrices are column-major, so the offset goes in the third column and moves points
// multiplied as (x, y, 1).
glm::mat3 Translate2(Vec2 t) {
    glm::mat3 m(1);
    m[2] = glm::vec3(t, 1);
    return m;
}
glm::mat3 Scale2(Vec2 s) {
    glm::mat3 m(1);
    m[0][0] = s.x;
    m[1][1] = s.y;
    return m;
}
// With y pointing up, positive degrees turn counter-clockwise: at 90 the point (1, 0) lands on (0,
// 1).
glm::mat3 Rotate2(float degrees) {
    const float a = glm::radians(degrees), c = std::cos(a), s = std::sin(a);
    glm::mat3 m(1);
    m[0] = glm::vec3(c, s, 0);
    m[1] = glm::vec3(-s, c, 0);
    return m;
}

// The rectangle is the screen divided by the scale, so scaling it back up covers the screen
// exactly. At scale 2 a 1000 x 800 screen is laid out as 500 x 400 units.
UiFrame CanvasFrame(Vec2 screen) {
    UiFrame f;
    const float s = UiCanvas::ScaleFor(screen);
    f.toScreen = Scale2(Vec2(s));
    f.rectMin = Vec2(0);
    f.rectMax = screen / s;
    return f;
}

// The frame that an object's children are laid out in (without press feedback).
UiFrame OwnFrame(const Object& o);

// Skips ancestors that have neither a rectangle nor a canvas, so plain grouping objects do not
// affect layout. It recurses through OwnFrame up to a canvas or the top of the tree, so each call
// recomputes the whole chain above the object.
UiFrame ParentFrame(const Object& o) {
    for (const Object* p = o.Parent(); p; p = p->Parent()) {
        if (p->Get<UiRect>() || p->Get<UiCanvas>()) return OwnFrame(*p);
    }
    return CanvasFrame(GameInput().screenSize);
}

// A canvas wins over a rectangle on the same object and restarts the layout from the screen. An
// object with neither hands on its parent's frame unchanged.
UiFrame OwnFrame(const Object& o) {
    if (o.Get<UiCanvas>()) return CanvasFrame(GameInput().screenSize);
    if (const UiRect* r = o.Get<UiRect>()) return r->FrameIn(ParentFrame(o));
    return ParentFrame(o);
}

struct Visit {
    const Object* object;
    UiFrame frame;
};

// The UI's roots in draw order: the topmost objects that carry a canvas or a rectangle.
void CollectRoots(const Object& o, int order, std::vector<std::pair<int, const Object*>>& out) {
    if (!o.ActiveInHierarchy()) return;
    // The search stops at the first canvas or rectangle on each branch. A canvas nested below one
    // is therefore drawn in its place in the tree, and its sortOrder has no say there.
    if (const UiCanvas* c = o.Get<UiCanvas>()) {
        out.emplace_back(c->sortOrder, &o);
        return;
    }
    if (o.Get<UiRect>()) {
        out.emplace_back(order, &o);
        return;
    }
    for (const Object* child : o.Children())
        CollectRoots(*child, order, out);
}

// Calls fn on an object before its children, so children and later siblings come after it in draw
// order. A callback that overwrites its result on each match ends up with the topmost one.
template <class Fn>
void Walk(const Object& o, const UiFrame& parent, bool pressEffect, Fn& fn) {
    if (!o.ActiveInHierarchy()) return;
    UiFrame frame = parent;
    if (o.Get<UiCanvas>())
        frame = CanvasFrame(GameInput().screenSize);
    else if (const UiRect* r = o.Get<UiRect>())
        frame = r->FrameIn(parent);
    // The scale is multiplied on the right, so it acts around the local origin, which FrameIn
    // places at the pivot. The changed frame is passed on to the children, so a button's label
    // shrinks with it. Being pressed takes precedence over being focused.
    if (pressEffect) {
        if (const UiButton* b = o.Get<UiButton>(); b && b->enabled && b->IsPressed())
            frame.toScreen = frame.toScreen * Scale2(Vec2(b->pressedScale));
        else if (b && b->enabled && b->IsFocused())
            frame.toScreen = frame.toScreen * Scale2(Vec2(b->focusScale));
    }
    fn(o, frame);
    for (const Object* child : o.Children())
        Walk(*child, frame, pressEffect, fn);
}

template <class Fn>
void WalkUi(const Scene& scene, bool pressEffect, Fn&& fn) {
    // Static to reuse its storage. Each callback type gets its own list, and a callback that
    // started the same walk again would clear the list while it is being iterated.
    static std::vector<std::pair<int, const Object*>> roots;
    roots.clear();
    for (const Object* r : scene.Roots())
        CollectRoots(*r, 0, roots);
    // The sort must be stable: roots with equal order keep their scene order, so the later one is
    // drawn on top. Roots without a canvas sort as 0.
    std::stable_sort(roots.begin(), roots.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    const Vec2 screen = GameInput().screenSize;
    for (const auto& entry : roots) {
        const Object* root = entry.second;
        const UiFrame parent = root->Get<UiCanvas>() ? CanvasFrame(screen) : ParentFrame(*root);
        Walk(*root, parent, pressEffect, fn);
    }
}

// Set when a press lands on a button and cleared when the pointer goes up. UiButton::IsPressed
// compares against it, so at most one button counts as pressed.
Ref<UiButton>& PressedButton() {
    static Ref<UiButton> pressed;
    return pressed;
}

// Checked on every key pass against the buttons found in that walk, and chosen anew when the old
// one is no longer among them.
Ref<UiButton>& FocusedButton() {
    static Ref<UiButton> focused;
    return focused;
}

void Call(const Object& self, const ObjectRef& target, const std::string& operation, int argument);

// Whether any of these keys or pad buttons went down this frame; the first found is taken from game input.
bool TakePress(Input& input, std::initializer_list<const char*> keys, std::initializer_list<const char*> pad) {
    // The search ends at the first match, so if two of the listed inputs go down in the same frame
    // the second one stays unconsumed.
    for (const char* k : keys) {
        if (input.KeyPressed(k)) {
            input.ConsumeKey(k);
            return true;
        }
    }
    for (const char* b : pad) {
        if (input.PadPressed(b)) {
            input.ConsumePad(b);
            return true;
        }
    }
    return false;
}

// Keys and pads on the buttons: Escape presses the top cancel button; with focusable buttons on screen,
// arrows move the focus to the nearest button that way and Enter presses it.
void ProcessUiKeys(Scene& scene, Input& input) {
    struct Candidate {
        UiButton* button;
        Vec2 centre;
    };
    static std::vector<Candidate> focusable;
    // The entries hold raw button pointers from the previous call, so they are dropped before the
    // walk refills the list. Nothing is added after the walk, which keeps the pointers into the
    // list below valid.
    focusable.clear();
    UiButton* cancel = nullptr;
    // The walk runs without press and focus scaling, so the centres compared below come from the
    // plain layout.
    WalkUi(scene, false, [&](const Object& o, const UiFrame& frame) {
        UiButton* b = o.Get<UiButton>();
        if (!b || !b->enabled || !b->interactable) return;
        // Overwritten on each match, so the last cancel button in draw order, the topmost, wins.
        if (b->cancel) cancel = b;
        if (b->focusable) focusable.push_back({b, frame.ToScreen((frame.rectMin + frame.rectMax) * 0.5f)});
    });
    // The cancel button is tested first, so with none on screen Escape is not consumed here. The
    // return keeps arrows and Enter from acting in the same frame as a cancel.
    if (cancel && TakePress(input, {"Escape"}, {"b", "start"})) {
        Call(cancel->GetObject(), cancel->target, cancel->operation, cancel->argument);
        return;
    }
    Ref<UiButton>& focused = FocusedButton();
    const Candidate* current = nullptr;
    for (const Candidate& c : focusable)
        if (c.button == focused.Get()) current = &c;
    // The remembered focus is gone or was never set. The first main button in draw order gets it,
    // or the first focusable button when none is marked main.
    if (!current) {
        focused = nullptr;
        for (const Candidate& c : focusable)
            if (!current || (c.button->mainButton && !current->button->mainButton)) current = &c;
        if (current) focused = Ref<UiButton>(current->button);
    }
    // With nothing to focus, the arrow and Enter keys are left unconsumed.
    if (!current) return;
    struct Way {
        const char* key;
        const char* alt;
        const char* pad;
        Vec2 direction;
    };
    static const Way ways[] = {{"Up", "W", "dpup", {0, 1}},
                               {"Down", "S", "dpdown", {0, -1}},
                               {"Left", "A", "dpleft", {-1, 0}},
                               {"Right", "D", "dpright", {1, 0}}};
    // Each direction is measured from current, which does not move inside the loop. If Up and
    // Right go down together, both are consumed and the button found for Right replaces the one
    // found for Up.
    for (const Way& w : ways) {
        if (!TakePress(input, {w.key, w.alt}, {w.pad})) continue;
        // The nearest button within 60 degrees of that way; distance off the axis counts double.
        const Candidate* next = nullptr;
        float best = 0;
        for (const Candidate& c : focusable) {
            // Dot and cross products with a unit direction split the offset into a part along it
            // and a part beside it. The current button has an offset of zero and is ruled out by
            // along <= 0.
            const Vec2 d = c.centre - current->centre;
            const float along = glm::dot(d, w.direction);
            const float across = std::fabs(d.x * w.direction.y - d.y * w.direction.x);
            // 1.74 is just above the tangent of 60 degrees.
            if (along <= 0 || across > along * 1.74f) continue;
            // Going right, a button 100 across and 20 up costs 100 + 2 * 20 = 140, so one straight
            // ahead at 120 is preferred although the first is nearer.
            const float cost = along + 2 * across;
            if (!next || cost < best) {
                next = &c;
                best = cost;
            }
        }
        // When no button lies that way the focus stays put, though the key has been consumed.
        if (next) focused = Ref<UiButton>(next->button);
    }
    // current is not null here, so focused refers to a button from this walk. It is read again
    // because an arrow in the same frame may have moved it.
    if (TakePress(input, {"Return", "KP_Enter", "Space"}, {"a"})) {
        UiButton* b = focused.Get();
        Call(b->GetObject(), b->target, b->operation, b->argument);
    }
}

// Kept apart from the pressed button because it has to survive until the closing call with
// argument 0 has been made.
Ref<UiPressArea>& PressedArea() {
    static Ref<UiPressArea> pressed;
    return pressed;
}

// Empty when the operation is declared on the object the control calls, else the content fault.
std::string CheckOperation(const Object& self, const ObjectRef& target, const std::string& operation) {
    if (operation.empty()) return "Operation: missing (the public operation the control calls)";
    // An unset target means the control's own object, the same fallback that Call uses, so the
    // check looks where the call will go.
    const Object* o = target ? target.Get() : &self;
    for (const auto& c : o->Components()) {
        if (DeclaresOperation(c->Type(), operation)) return {};
    }
    return "Operation: no component on \"" + o->Path() + "\" has an operation \"" + operation + "\"";
}

// The walk hands out const objects while operations need a mutable one, hence the cast. A target
// that no longer resolves, or an operation that is not found, ends in a warning and the frame goes
// on.
void Call(const Object& self, const ObjectRef& target, const std::string& operation, int argument) {
    Object* o = target ? target.Get() : const_cast<Object*>(&self);
    if (!o || !CallOperation(*o, operation, argument))
        BG_LOG_WARN("ui", "%s: no operation \"%s\" to call", self.Path().c_str(), operation.c_str());
}

void ToBytes(const Color& c, uint8_t out[4]) {
    for (int k = 0; k < 4; ++k)
        out[k] = static_cast<uint8_t>(std::lround(std::clamp(c[k], 0.0f, 1.0f) * 255.0f));
}

// Appends a convex polygon (a fan) with texture coordinates mapped linearly from the local rectangle.
struct Painter {
    // The batch and the frame are held by reference, so a Painter must not outlive the call that
    // made it.
    UiBatch& out;
    const UiFrame& frame;
    Vec2 rectMin, rectMax;  // local rectangle the uv range spans
    Vec4 uv;                // u0, v0, u1, v1
    uint8_t color[4];

    // Takes the points in outline order. Four of them give the indices first, +1, +2, first, +2,
    // +3, which is the pattern CutBehind recognises as a quad; fewer than three add no triangle.
    void Fan(const Vec2* pts, size_t n) {
        const uint32_t first = static_cast<uint32_t>(out.vertices.size());
        const Vec2 size = rectMax - rectMin;
        for (size_t i = 0; i < n; ++i) {
            UiVertex v;
            v.position = frame.ToScreen(pts[i]);
            // The lower bound on the size avoids a division by zero for a rectangle with an empty
            // side.
            const Vec2 t = (pts[i] - rectMin) / glm::max(size, Vec2(1e-6f));
            v.uv = {uv.x + (uv.z - uv.x) * t.x, uv.y + (uv.w - uv.y) * t.y};
            std::copy_n(color, 4, v.color);
            out.vertices.push_back(v);
        }
        for (size_t i = 1; i + 1 < n; ++i)
            out.indices.insert(out.indices.end(), {first, first + static_cast<uint32_t>(i),
                                                   first + static_cast<uint32_t>(i + 1)});
    }
    // Empty or inverted rectangles are dropped, so callers can pass collapsed cells. The corner
    // order puts opposite corners at points 0 and 2, which CutBehind relies on.
    void Rect(Vec2 a, Vec2 b) {
        if (b.x - a.x <= 0 || b.y - a.y <= 0) return;
        const Vec2 pts[4] = {a, {b.x, a.y}, b, {a.x, b.y}};
        Fan(pts, 4);
    }
};

void CutBehind(const Vec4& h, UiBatch& out);

// The part of an opaque image that covers whatever is behind it: a sliced image's centre cell (its border
// holds the rounded corners, outline and shadow), else the whole rectangle; none while it is turned.
void HideScene(const UiImage& img, const Sprite* sprite, const UiFrame& frame, UiBatch& out) {
    // Non-zero off-diagonal terms mean a rotation, and then the screen-space bounds would claim
    // pixels the image does not cover.
    if (frame.toScreen[0][1] != 0 || frame.toScreen[1][0] != 0) return;
    Vec2 a = frame.rectMin, b = frame.rectMax;
    if (img.type == ImageType::Sliced && sprite) {
        // The border holds left, bottom, right and top. With 10 on each side, an image 100 wide
        // hides only 10 to 90; one narrower than its borders turns inside out here and is rejected
        // below.
        a += Vec2(sprite->border.x, sprite->border.y);
        b -= Vec2(sprite->border.z, sprite->border.w);
    } else if (img.type != ImageType::Simple) {
        // A filled image may cover only part of its rectangle, and a sliced one without a sprite
        // has no known centre, so neither hides anything.
        return;
    }
    if (a.x >= b.x || a.y >= b.y) return;
    const Vec2 p = frame.ToScreen(a), q = frame.ToScreen(b);
    const Vec2 lo = glm::min(p, q), hi = glm::max(p, q);  // a mirroring scale swaps the corners
    // CutBehind gets a reference into out.hidden, so it must not add to that list itself.
    out.hidden.emplace_back(lo.x, lo.y, hi.x, hi.y);
    CutBehind(out.hidden.back(), out);
}

// What the batch has so far lies under the opaque rectangle h: its axis-aligned quads leave out the part
// h covers (none of those pixels would show), whole quads inside it are dropped and the others are cut into
// the strips around it, each in the quad's place in the draw order. For the dimming backdrop a panel pops
// up over, which a software rasteriser would otherwise blend over every pixel the panel covers.
void CutBehind(const Vec4& h, UiBatch& out) {
    // Builds a new index list in draw order. Vertices of cut or dropped quads stay in the vertex
    // list, no longer referenced.
    std::vector<uint32_t> kept;
    kept.reserve(out.indices.size());
    for (size_t i = 0; i < out.indices.size();) {
        const uint32_t* q = &out.indices[i];
        // Matches the six indices that Fan, AppendViewport and AppendText write for a quad.
        // Changing the index order in one of them would exempt its quads from cutting.
        const bool quad = i + 6 <= out.indices.size() && q[3] == q[0] && q[4] == q[2] && q[1] == q[0] + 1 &&
                          q[2] == q[0] + 2 && q[5] == q[0] + 3;
        if (!quad) {
            kept.push_back(out.indices[i++]);
            continue;
        }
        const UiVertex* v = &out.vertices[q[0]];
        const Vec2 a = v[0].position, b = v[2].position;
        // The comparison is exact, so turned or mirrored quads fail it and are kept whole, as are
        // viewport quads.
        const bool rect = v[1].position == Vec2(b.x, a.y) && v[3].position == Vec2(a.x, b.y) && a.x < b.x &&
                          a.y < b.y && v[0].params[0] != static_cast<uint8_t>(UiDrawMode::Viewport);
        // Strict comparisons: quads that merely touch the edge of h are not split.
        const bool overlaps = rect && h.x < b.x && h.z > a.x && h.y < b.y && h.w > a.y;
        if (!overlaps) {
            kept.insert(kept.end(), q, q + 6);
            i += 6;
            continue;
        }
        // The quad's corners, uv spanning them linearly; the strips below, above, left and right of h.
        const UiVertex corner = v[0];
        // These values and corner are copies because the push_back below may reallocate
        // out.vertices and leave v dangling.
        const Vec2 uv0 = v[0].uv, uv1 = v[2].uv;
        // For a quad from (0, 0) to (100, 100) and h from (20, 30) to (80, 120), y0 is 30 and y1
        // is 100. That leaves 0..100 by 0..30 below, an empty strip above, and 0..20 and 80..100
        // by 30..100 at the sides. The side strips span only y0 to y1, so no pixel is covered
        // twice and translucent quads do not blend double.
        const float y0 = std::max(a.y, h.y), y1 = std::min(b.y, h.w);
        const Vec4 strips[4] = {{a.x, a.y, b.x, y0}, {a.x, y1, b.x, b.y}, {a.x, y0, std::max(a.x, h.x), y1},
                                {std::min(b.x, h.z), y0, b.x, y1}};
        for (const Vec4& r : strips) {
            if (r.x >= r.z || r.y >= r.w) continue;
            const uint32_t first = static_cast<uint32_t>(out.vertices.size());
            for (const Vec2 p : {Vec2(r.x, r.y), Vec2(r.z, r.y), Vec2(r.z, r.w), Vec2(r.x, r.w)}) {
                UiVertex c = corner;
                c.position = p;
                // Interpolates by position within the old quad, so the picture does not shift: a
                // cut at 20 of 100 takes the uv a fifth of the way along.
                c.uv = uv0 + (uv1 - uv0) * (p - a) / (b - a);
                out.vertices.push_back(c);
            }
            kept.insert(kept.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
        }
        i += 6;
    }
    out.indices.swap(kept);
}

void AppendImage(const UiImage& img, const UiFrame& frame, const Color& tint, UiBatch& out) {
    Color c = img.color * tint;
    if (c.a <= 0) return;
    const glm::ivec2 atlas = Sprites().AtlasSize();
    const Sprite* sprite = img.sprite.Get();
    Vec4 uv;
    if (sprite) {
        uv = sprite->uv;
    } else {
        // Without a sprite both uv corners collapse onto the centre of the atlas's last texel, so
        // the whole rectangle samples that one texel.
        const float u = (static_cast<float>(atlas.x) - 0.5f) / static_cast<float>(atlas.x);
        const float v = (static_cast<float>(atlas.y) - 0.5f) / static_cast<float>(atlas.y);
        uv = {u, v, u, v};
    }
    const Vec2 a = frame.rectMin, b = frame.rectMax;
    if (b.x <= a.x || b.y <= a.y) return;
    Painter p{out, frame, a, b, uv, {}};
    ToBytes(c, p.color);
    // Tests the rounded byte, so an alpha of 0.999 counts as opaque. This has to come before the
    // image's own quads are added, or CutBehind would cut them as well.
    if (img.hidesScene && p.color[3] == 255) HideScene(img, sprite, frame, out);
    switch (img.type) {
        case ImageType::Simple:
            p.Rect(a, b);
            return;
        case ImageType::Sliced: {
            if (!sprite) {
                p.Rect(a, b);
                return;
            }
            const Vec2 size = b - a;
            Vec4 border = sprite->border;
            // A rectangle narrower than its corners shrinks them evenly.
            const float fx = border.x + border.z > size.x ? size.x / (border.x + border.z) : 1.0f;
            const float fy = border.y + border.w > size.y ? size.y / (border.y + border.w) : 1.0f;
            // With borders of 30 and 30 in a width of 40, fx is 2/3: the corners become 20 wide
            // each and the middle column is empty, which Rect skips.
            const float xs[4] = {a.x, a.x + border.x * fx, b.x - border.z * fx, b.x};
            const float ys[4] = {a.y, a.y + border.y * fy, b.y - border.w * fy, b.y};
            const Vec2 ssize = sprite->size;
            // The texture is cut at the unshrunk borders, so a squeezed corner still shows all of
            // its art. A border of 16 on a sprite 64 wide cuts at a quarter of the uv range.
            const float us[4] = {uv.x, uv.x + (uv.z - uv.x) * border.x / ssize.x,
                                 uv.z - (uv.z - uv.x) * border.z / ssize.x, uv.z};
            const float vs[4] = {uv.y, uv.y + (uv.w - uv.y) * border.y / ssize.y,
                                 uv.w - (uv.w - uv.y) * border.w / ssize.y, uv.w};
            for (int yi = 0; yi < 3; ++yi) {
                for (int xi = 0; xi < 3; ++xi) {
                    // Each cell carries its own uv range, so the corners keep their proportions
                    // while the edges and the centre stretch.
                    Painter cell{out,
                                 frame,
                                 {xs[xi], ys[yi]},
                                 {xs[xi + 1], ys[yi + 1]},
                                 {us[xi], vs[yi], us[xi + 1], vs[yi + 1]},
                                 {}};
                    std::copy_n(p.color, 4, cell.color);
                    cell.Rect(cell.rectMin, cell.rectMax);
                }
            }
            return;
        }
        case ImageType::Filled: {
            const float amount = std::clamp(img.fillAmount, 0.0f, 1.0f);
            if (amount <= 0) return;
            switch (img.fillMethod) {
                // The painter's uv range spans the full rectangle, so filling uncovers the picture
                // without squeezing it. At 0.25 a width of 200 shows 50, from the right for origin
                // 1, otherwise from the left.
                case FillMethod::Horizontal: {
                    const float w = (b.x - a.x) * amount;
                    if (img.fillOrigin == 1)
                        p.Rect({b.x - w, a.y}, b);
                    else
                        p.Rect(a, {a.x + w, b.y});
                    return;
                }
                // Origin 1 fills from the top downwards, any other value from the bottom up.
                case FillMethod::Vertical: {
                    const float h = (b.y - a.y) * amount;
                    if (img.fillOrigin == 1)
                        p.Rect({a.x, b.y - h}, b);
                    else
                        p.Rect(a, {b.x, a.y + h});
                    return;
                }
                case FillMethod::Radial360: {
                    if (amount >= 1) {
                        p.Rect(a, b);
                        return;
                    }
                    const Vec2 centre = (a + b) * 0.5f, half = (b - a) * 0.5f;
                    // Origins 0 to 3 start at the bottom, right, top and left, and other values
                    // are clamped to that range.
                    const float starts[4] = {-90, 0, 90, 180};
                    const float start = starts[std::clamp(img.fillOrigin, 0, 3)];
                    const float dir = img.fillClockwise ? -1.0f : 1.0f;
                    const float sweep = 360 * amount;
                    // Follows a ray from the centre to the rectangle's edge: the nearer of the
                    // vertical and horizontal sides ends it. A ray parallel to a side gets a huge
                    // distance, so the other side decides.
                    auto boundary = [&](float deg) {
                        const Vec2 d(std::cos(glm::radians(deg)), std::sin(glm::radians(deg)));
                        const float tx = std::fabs(d.x) > 1e-6f ? half.x / std::fabs(d.x) : 1e30f;
                        const float ty = std::fabs(d.y) > 1e-6f ? half.y / std::fabs(d.y) : 1e30f;
                        return centre + d * std::min(tx, ty);
                    };
                    // The sweep's edge points plus every corner it passes, in sweep order.
                    float offsets[6];
                    // One start, at most four corners and one end fill the six offsets, and the
                    // centre makes seven points.
                    int n = 0;
                    offsets[n++] = 0;
                    const float cornerAngle = glm::degrees(std::atan2(half.y, half.x));
                    float corners[4] = {cornerAngle, 180 - cornerAngle, 180 + cornerAngle, 360 - cornerAngle};
                    float cornerOffsets[4];
                    for (int k = 0; k < 4; ++k) {
                        float o = (corners[k] - start) * dir;
                        // Brings the angle into 0 to 360 for either direction. From -90 going
                        // clockwise, the corner at 45 gives -135, which becomes 225.
                        o = std::fmod(std::fmod(o, 360.0f) + 360.0f, 360.0f);
                        cornerOffsets[k] = o;
                    }
                    // For a square filled a quarter clockwise from the top, the sweep is 90 and
                    // the upper right corner lies at offset 45. The points are the centre, the top
                    // middle, that corner and the right middle. Strict bounds leave out corners
                    // that coincide with either end.
                    std::sort(cornerOffsets, cornerOffsets + 4);
                    for (float o : cornerOffsets)
                        if (o > 0 && o < sweep) offsets[n++] = o;
                    offsets[n++] = sweep;
                    Vec2 pts[7];
                    pts[0] = centre;
                    for (int k = 0; k < n; ++k)
                        pts[k + 1] = boundary(start + dir * offsets[k]);
                    // Fanning from the centre also works for sweeps over half, whose outline is
                    // not convex, because each triangle's outer edge lies on a single side of the
                    // rectangle.
                    p.Fan(pts, static_cast<size_t>(n + 1));
                    return;
                }
            }
            return;
        }
    }
}

void AppendViewport(const UiViewport& view, const UiFrame& frame, const Color& tint, UiBatch& out) {
    const Camera* camera = view.camera.Get();
    // Views beyond the batch's limit are left out, so the earlier ones in draw order are kept.
    if (!camera || !camera->IsActiveAndEnabled() || out.viewports.size() >= kMaxUiViewports) return;
    const Vec2 a = frame.rectMin, b = frame.rectMax;
    if (b.x <= a.x || b.y <= a.y) return;
    const Vec2 corners[4] = {frame.ToScreen(a), frame.ToScreen({b.x, a.y}), frame.ToScreen(b),
                             frame.ToScreen({a.x, b.y})};
    UiViewportDraw draw;
    draw.camera = camera;
    // The bounds are taken over all four corners because the rectangle may be turned.
    draw.pixelsMin = glm::min(glm::min(corners[0], corners[1]), glm::min(corners[2], corners[3]));
    draw.pixelsMax = glm::max(glm::max(corners[0], corners[1]), glm::max(corners[2], corners[3]));
    if (draw.pixelsMax.x - draw.pixelsMin.x < 1 || draw.pixelsMax.y - draw.pixelsMin.y < 1) return;
    // Uses the layout size and the canvas scale only, so object scales and press feedback do not
    // change this value.
    draw.restingPixels = frame.Size() * UiCanvas::ScaleFor(GameInput().screenSize);
    // Taken before the push, so it is the index of the new entry. It travels in one vertex byte,
    // which the viewport limit has to fit.
    const uint8_t slot = static_cast<uint8_t>(out.viewports.size());
    out.viewports.push_back(draw);
    uint8_t color[4];
    ToBytes(view.tint * tint, color);
    const uint32_t first = static_cast<uint32_t>(out.vertices.size());
    const Vec2 span = draw.pixelsMax - draw.pixelsMin;
    for (const Vec2& corner : corners) {
        UiVertex v;
        v.position = corner;
        // The uv is relative to the screen bounds, so a turned rectangle cuts its shape out of an
        // upright picture.
        v.uv = (corner - draw.pixelsMin) / span;
        std::copy_n(color, 4, v.color);
        v.params[0] = static_cast<uint8_t>(UiDrawMode::Viewport);
        v.params[2] = slot;
        out.vertices.push_back(v);
    }
    out.indices.insert(out.indices.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
}

struct LineSpan {
    size_t begin, end;  // byte range in the text
    float width;        // em
};

// Sums advances and kerning in ems. AppendText moves its pen by the same terms, and the two must
// stay in step or centred and right-aligned lines would be misplaced.
float MeasureEm(std::string_view text, size_t begin, size_t end, bool bold) {
    Fonts& fonts = GetFonts();
    float w = 0;
    uint32_t prev = 0;
    for (size_t i = begin; i < end;) {
        const uint32_t cp = NextCodepoint(text, &i);
        if (prev) w += fonts.Kerning(bold, prev, cp);
        w += fonts.Get(bold, cp).advance;
        prev = cp;
    }
    return w;
}

// Breaks the text into lines at newlines and, when wrapping, at the last space that fits.
void BreakLines(std::string_view text, bool bold, float maxEm, bool wrap, std::vector<LineSpan>& lines) {
    size_t lineStart = 0;
    // The <= lets a trailing newline produce an empty last line: "a\n" gives the spans 0..1 and
    // 2..2. Non-empty text therefore yields at least one line.
    while (lineStart <= text.size()) {
        size_t nl = text.find('\n', lineStart);
        if (nl == std::string_view::npos) nl = text.size();
        size_t start = lineStart;
        while (true) {
            const float whole = MeasureEm(text, start, nl, bold);
            if (!wrap || whole <= maxEm) {
                lines.push_back({start, nl, whole});
                break;
            }
            // The longest run of whole words that fits; a single word too long stays on its own line.
            size_t cut = std::string_view::npos;
            for (size_t sp = text.find(' ', start); sp != std::string_view::npos && sp < nl;
                 sp = text.find(' ', sp + 1)) {
                // With words 4 em wide, spaces of 1 em and a limit of 10, the second space is
                // reached at 9 and still fits, so the first line holds two words.
                if (MeasureEm(text, start, sp, bold) > maxEm) break;
                cut = sp;
            }
            if (cut == std::string_view::npos) {
                // Not even the first word fits, so the line ends after it and overflows. If no
                // space follows before the newline, the rest becomes one line.
                cut = text.find(' ', start);
                if (cut == std::string_view::npos || cut >= nl) {
                    lines.push_back({start, nl, whole});
                    break;
                }
            }
            lines.push_back({start, cut, MeasureEm(text, start, cut, bold)});
            // Steps over the space at the break, so the next line does not begin with it.
            start = cut + 1;
        }
        lineStart = nl + 1;
        if (nl == text.size()) break;
    }
}

}  // namespace

// The smaller ratio keeps the reference area fully on screen: at twice its width and three times
// its height the scale is 2. A screen without an area gives 1, which spares CanvasFrame a division
// by zero.
float UiCanvas::ScaleFor(Vec2 screen) {
    const float s = std::min(screen.x / kReferenceWidth, screen.y / kReferenceHeight);
    return s > 0 ? s : 1.0f;
}

void UiCanvas::Describe(FieldList<UiCanvas>& f) {
    f.Add("SortOrder", &UiCanvas::sortOrder);
}

// Takes the point back into local space, so turned and scaled rectangles are tested exactly, edges
// included. A frame scaled to nothing has no inverse and contains no point.
bool UiFrame::Contains(Vec2 p) const {
    if (std::fabs(glm::determinant(toScreen)) < 1e-12f) return false;
    const Vec2 local = Vec2(glm::inverse(toScreen) * glm::vec3(p, 1));
    return local.x >= rectMin.x && local.x <= rectMax.x && local.y >= rectMin.y && local.y <= rectMax.y;
}

// The anchors pick a box in the parent and sizeDelta is added to its size. In a parent 400 wide,
// anchors 0 and 1 with a delta of -20 give 380; with a centred pivot that leaves 10 free on each
// side. Equal anchors make sizeDelta the size itself.
UiFrame UiRect::FrameIn(const UiFrame& parent) const {
    const Vec2 size = parent.Size();
    const Vec2 aMin = parent.rectMin + anchorMin * size;
    const Vec2 aMax = parent.rectMin + anchorMax * size;
    const Vec2 mySize = aMax - aMin + sizeDelta;
    const Vec2 at = glm::mix(aMin, aMax, pivot) + anchoredPosition;
    UiFrame f;
    // Read from the right: scale, then rotate, both around the pivot at the local origin, then
    // move into the parent.
    f.toScreen = parent.toScreen * Translate2(at) * Rotate2(rotation) * Scale2(Vec2(scale));
    f.rectMin = -pivot * mySize;
    f.rectMax = (Vec2(1) - pivot) * mySize;
    return f;
}

UiFrame UiRect::Frame() const {
    return OwnFrame(GetObject());
}

Vec2 UiRect::Position() const {
    return Frame().ToScreen(Vec2(0));
}

// Undoes FrameIn's placement: the screen point goes into the parent's space, and the anchor point
// is subtracted. Under a parent scaled to nothing there is no solution, so the position stays as
// it was.
void UiRect::SetPosition(Vec2 screen) {
    const UiFrame parent = ParentFrame(GetObject());
    if (std::fabs(glm::determinant(parent.toScreen)) < 1e-12f) return;
    const Vec2 local = Vec2(glm::inverse(parent.toScreen) * glm::vec3(screen, 1));
    const Vec2 size = parent.Size();
    const Vec2 aMin = parent.rectMin + anchorMin * size;
    const Vec2 aMax = parent.rectMin + anchorMax * size;
    anchoredPosition = local - glm::mix(aMin, aMax, pivot);
}

void UiRect::Describe(FieldList<UiRect>& f) {
    f.Add("AnchorMin", &UiRect::anchorMin);
    f.Add("AnchorMax", &UiRect::anchorMax);
    f.Add("Pivot", &UiRect::pivot);
    f.Add("AnchoredPosition", &UiRect::anchoredPosition);
    f.Add("SizeDelta", &UiRect::sizeDelta);
    f.Add("Scale", &UiRect::scale);
    f.Add("Rotation", &UiRect::rotation);
}

void UiImage::Describe(FieldList<UiImage>& f) {
    f.Add("Sprite", &UiImage::sprite);
    f.Add("Color", &UiImage::color);
    f.Add("Type", &UiImage::type);
    f.Add("FillMethod", &UiImage::fillMethod);
    f.Add("FillOrigin", &UiImage::fillOrigin);
    f.Add("FillAmount", &UiImage::fillAmount);
    f.Add("FillClockwise", &UiImage::fillClockwise);
    f.Add("BlockPointer", &UiImage::blockPointer);
    f.Add("HidesScene", &UiImage::hidesScene);
}

void UiText::Describe(FieldList<UiText>& f) {
    f.Add("Text", &UiText::text);
    f.Add("FontSize", &UiText::fontSize);
    f.Add("Color", &UiText::color);
    f.Add("Alignment", &UiText::alignment);
    f.Add("Bold", &UiText::bold);
    f.Add("Outline", &UiText::outline);
    f.Add("OutlineColor", &UiText::outlineColor);
    f.Add("ShadowOffset", &UiText::shadowOffset);
    f.Add("ShadowColor", &UiText::shadowColor);
    f.Add("Wrap", &UiText::wrap);
    f.Add("LineSpacing", &UiText::lineSpacing);
}

// The pointer's position plays no part, so the button still looks pressed after the pointer slides
// off it.
bool UiButton::IsPressed() const {
    return PressedButton().Get() == this && GameInput().PointerHeld();
}

std::string UiButton::CheckContent() const {
    return CheckOperation(GetObject(), target, operation);
}

// Stays true until ProcessUiInput ends the press, even if the area is hidden meanwhile.
bool UiPressArea::IsPressed() const {
    return PressedArea().Get() == this;
}

std::string UiPressArea::CheckContent() const {
    return CheckOperation(GetObject(), target, operation);
}

void UiPressArea::Describe(FieldList<UiPressArea>& f) {
    f.Add("Target", &UiPressArea::target);
    f.Add("Operation", &UiPressArea::operation);
}

void UiViewport::Describe(FieldList<UiViewport>& f) {
    f.Add("Camera", &UiViewport::camera).Required();
    f.Add("Tint", &UiViewport::tint);
}

void UiButton::Describe(FieldList<UiButton>& f) {
    f.Add("Target", &UiButton::target);
    f.Add("Operation", &UiButton::operation);
    f.Add("Argument", &UiButton::argument);
    f.Add("Interactable", &UiButton::interactable);
    f.Add("PressedScale", &UiButton::pressedScale);
    f.Add("PressedTint", &UiButton::pressedTint);
    f.Add("Focusable", &UiButton::focusable);
    f.Add("Main", &UiButton::mainButton);
    f.Add("Cancel", &UiButton::cancel);
    f.Add("FocusScale", &UiButton::focusScale);
}

bool UiButton::IsFocused() const { return FocusedButton().Get() == this; }

// Runs keys first, then a new press, then a release, so operations called by keys take effect
// before the pointer is tested against the scene.
void ProcessUiInput(Scene& scene, Input& input) {
    ProcessUiKeys(scene, input);
    Ref<UiButton>& pressed = PressedButton();
    Ref<UiPressArea>& area = PressedArea();
    const Vec2 p = input.PointerPosition();
    if (input.PointerDown()) {
        const Object* top = nullptr;
        UiButton* topButton = nullptr;
        UiPressArea* topArea = nullptr;
        WalkUi(scene, false, [&](const Object& o, const UiFrame& frame) {
            UiButton* b = o.Get<UiButton>();
            UiPressArea* a = o.Get<UiPressArea>();
            const UiImage* img = o.Get<UiImage>();
            const bool button = b && b->enabled && b->interactable;
            const bool pressArea = a && a->enabled;
            const bool blocks = img && img->enabled && img->blockPointer;
            // Matches overwrite each other in draw order, so the topmost one remains. A blocking
            // image clears both controls and swallows the press, while a button that is not
            // interactable and has no such image lets it through.
            if ((button || pressArea || blocks) && frame.Contains(p)) {
                top = &o;
                topButton = button ? b : nullptr;
                topArea = button ? nullptr : pressArea ? a : nullptr;
            }
        });
        // With nothing hit, the pointer is left unconsumed.
        if (top) {
            input.ConsumePointer();
            pressed = Ref<UiButton>(topButton);
            area = Ref<UiPressArea>(topArea);
            if (topArea) Call(topArea->GetObject(), topArea->target, topArea->operation, 1);
        }
    }
    if (input.PointerReleased()) {
        UiButton* b = pressed.Get();
        pressed = nullptr;
        // The button fires only when the release is over it, so sliding off cancels the press.
        // OwnFrame leaves out press scaling, so the shrunken look does not shrink the target.
        if (b && b->IsActiveAndEnabled() && b->interactable && OwnFrame(b->GetObject()).Contains(p))
            Call(b->GetObject(), b->target, b->operation, b->argument);
    } else if (!input.PointerHeld()) {
        // The pointer is up but no release was reported, so the press is dropped without a call.
        pressed = nullptr;
    }
    // The end of an area's press is always heard, even once the area is hidden, so whatever the press
    // started (a drag) is never left running.
    if (input.PointerReleased() || !input.PointerHeld()) {
        if (UiPressArea* a = area.Get()) {
            // Cleared before the call, so the operation already sees IsPressed as false.
            area = nullptr;
            Call(a->GetObject(), a->target, a->operation, 0);
        }
    }
}

void AppendText(std::string_view text, const TextStyle& style, Vec2 rectMin, Vec2 rectMax,
                const glm::mat3& toScreen, UiBatch& out) {
    Fonts& fonts = GetFonts();
    if (text.empty() || style.size <= 0 || !fonts.Available()) return;
    static std::vector<LineSpan> lines;
    lines.clear();
    const float size = style.size;
    const float width = rectMax.x - rectMin.x;
    // Dividing by the font size turns the width into ems, the unit BreakLines measures in.
    BreakLines(text, style.bold, width / size, style.wrap && width > 0, lines);
    const float ascent = fonts.Ascent(style.bold), descent = fonts.Descent(style.bold);
    const float lineHeight = (ascent - descent + fonts.LineGap(style.bold)) * size * style.lineSpacing;
    // The last line adds its glyph height without the line gap. With ascent 0.8, descent -0.2, no
    // gap and size 20, three lines take 20 * 2 + 20 = 60.
    const float blockHeight = lineHeight * static_cast<float>(lines.size() - 1) + (ascent - descent) * size;
    // Relies on TextAlign numbering its values row by row from the upper left: 5 is row 1, column
    // 2, the middle right.
    const int row = static_cast<int>(style.alignment) / 3, col = static_cast<int>(style.alignment) % 3;
    float top = rectMax.y;
    if (row == 1) top = (rectMin.y + rectMax.y) * 0.5f + blockHeight * 0.5f;
    if (row == 2) top = rectMin.y + blockHeight;
    // Distance-field units: the field falls by 1/255 per 1/16 of a baked pixel (see Fonts::kSpread).
    const float outlineEm = std::min(style.outline / size, Fonts::kSpread * 0.95f);
    // Scales the width so that the full spread would be 127; the 0.95 cap above makes 121 the
    // largest value.
    const uint8_t outlineParam = static_cast<uint8_t>(std::lround(outlineEm / Fonts::kSpread * 127.0f));
    uint8_t fill[4], ring[4], shadow[4];
    ToBytes(style.color, fill);
    // Without an outline the ring takes the text colour, so no second colour can show at the glyph
    // edges.
    ToBytes(style.outline > 0 ? style.outlineColor : style.color, ring);
    ToBytes(style.shadowColor, shadow);
    const bool hasShadow =
        (style.shadowOffset.x != 0 || style.shadowOffset.y != 0) && style.shadowColor.a > 0;
    // The whole shadow pass comes before the fill pass, so no letter's shadow falls on its
    // neighbour. Without a shadow the first pass is skipped.
    for (int pass = hasShadow ? 0 : 1; pass < 2; ++pass) {
        // The offset is added before toScreen, so the shadow turns and scales with the text.
        const Vec2 offset = pass == 0 ? style.shadowOffset : Vec2(0);
        float baseline = top - ascent * size;
        for (const LineSpan& line : lines) {
            float x = rectMin.x;
            const float lineWidth = line.width * size;
            if (col == 1) x = (rectMin.x + rectMax.x - lineWidth) * 0.5f;
            if (col == 2) x = rectMax.x - lineWidth;
            uint32_t prev = 0;
            for (size_t i = line.begin; i < line.end;) {
                const uint32_t cp = NextCodepoint(text, &i);
                if (prev) x += fonts.Kerning(style.bold, prev, cp) * size;
                const Glyph& g = fonts.Get(style.bold, cp);
                // Glyphs that draw nothing still move the pen below.
                if (g.visible) {
                    const Vec2 a = Vec2(x, baseline) + g.quadMin * size + offset;
                    const Vec2 b = Vec2(x, baseline) + g.quadMax * size + offset;
                    const Vec2 corners[4] = {a, {b.x, a.y}, b, {a.x, b.y}};
                    const Vec2 uvs[4] = {
                        {g.uv.x, g.uv.y}, {g.uv.z, g.uv.y}, {g.uv.z, g.uv.w}, {g.uv.x, g.uv.w}};
                    const uint32_t first = static_cast<uint32_t>(out.vertices.size());
                    for (int k = 0; k < 4; ++k) {
                        UiVertex v;
                        v.position = Vec2(toScreen * glm::vec3(corners[k], 1));
                        v.uv = uvs[k];
                        std::copy_n(pass == 0 ? shadow : fill, 4, v.color);
                        std::copy_n(pass == 0 ? shadow : ring, 4, v.outline);
                        v.params[0] = static_cast<uint8_t>(UiDrawMode::Text);
                        v.params[1] = outlineParam;
                        out.vertices.push_back(v);
                    }
                    out.indices.insert(out.indices.end(),
                                       {first, first + 1, first + 2, first, first + 2, first + 3});
                }
                x += g.advance * size;
                prev = cp;
            }
            baseline -= lineHeight;
        }
    }
}

// Appends to out without clearing it, in the order the walk visits objects. Press and focus
// scaling is switched on here, unlike in the input walks.
void BuildUiBatch(const Scene& scene, UiBatch& out) {
    WalkUi(scene, true, [&](const Object& o, const UiFrame& frame) {
        const UiButton* button = o.Get<UiButton>();
        const bool pressed = button && button->enabled && button->IsPressed();
        // The tint reaches only components on the button's own object, whereas the press scale
        // also carries over to its children.
        const Color tint = pressed ? button->pressedTint : Color(1);
        // Component order is draw order within an object, so a text listed after an image appears
        // on top of it.
        for (const auto& c : o.Components()) {
            if (!c->enabled) continue;
            // Compares exact types, which makes the static_cast valid but means a type derived
            // from one of these would not be drawn.
            if (&c->Type() == &TypeOf<UiImage>()) {
                AppendImage(static_cast<const UiImage&>(*c), frame, tint, out);
            } else if (&c->Type() == &TypeOf<UiViewport>()) {
                AppendViewport(static_cast<const UiViewport&>(*c), frame, tint, out);
            } else if (&c->Type() == &TypeOf<UiText>()) {
                const UiText& t = static_cast<const UiText&>(*c);
                TextStyle style;
                style.size = t.fontSize;
                style.color = t.color * tint;
                style.alignment = t.alignment;
                style.bold = t.bold;
                style.outline = t.outline;
                style.outlineColor = t.outlineColor;
                style.shadowOffset = t.shadowOffset;
                style.shadowColor = t.shadowColor;
                style.wrap = t.wrap;
                style.lineSpacing = t.lineSpacing;
                AppendText(t.text, style, frame.rectMin, frame.rectMax, frame.toScreen, out);
            }
        }
    });
}

}  // namespace bg
