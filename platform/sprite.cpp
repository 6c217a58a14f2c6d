/*
 * Turns sprite definitions in JSON into pixels and packs them into one texture atlas.
 * SpriteLibrary::Add parses each layer into a SpriteLayer, whose Distance function is all that
 * RasteriseSprite needs to draw fill, outline, shadow and cut-outs. Add and Clear bump revision_,
 * and the atlas counts as current while atlasRevision_ equals it; pixelsReleased_ says separately
 * whether the pixels of a current atlas are still in memory. When they are needed, baked folders
 * are tried first, then the cache folder, and BuildAtlas draws everything only if neither holds a
 * file with the matching content hash. Sprites' uv are filled in by a cache read or by BuildAtlas,
 * so they mean nothing before the atlas has been asked for.
 */
#include "platform/sprite.h"

#include "platform/json_file.h"

#include "platform/key_reader.h"
#include "platform/library_ref.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

namespace bg {

// One drawable layer. The shapes share the fields below, each reading only those its case in
// Distance uses; stars and gears have no kind of their own because ParseLayer turns them into
// polygons.
struct SpriteLayer {
    enum class Shape { RoundRect, Circle, Ring, Arc, Line, Polygon };
    Shape shape = Shape::RoundRect;
    // Two opposite corners as x, y, x, y, not a position and a size.
    Vec4 rect{0, 0, 0, 0};
    Vec2 center{0, 0};
    // Corner radius of a rounded rectangle, radius of a circle, or the radius of the middle of a
    // ring's or arc's stroke.
    float radius = 0;
    float width = 0;
    float from = 0, to = 360;                 // arc, degrees counter-clockwise from +x
    std::vector<std::vector<Vec2>> contours;  // polygons (even-odd) or the line's points
    // Grows a polygon outwards by this many reference pixels, which rounds its outer corners.
    float round = 0;
    Vec4 color{1, 1, 1, 1};
    // Used only when gradient is set; color is then the colour at the sprite's top edge.
    Vec4 colorBottom{1, 1, 1, 1};
    bool gradient = false;
    // Measured inwards from the shape's edge, so an outline covers part of the fill and never
    // makes the shape larger.
    float outline = 0;
    Vec4 outlineColor{0, 0, 0, 1};
    bool shadow = false;
    // The y axis points up, so a negative y drops the shadow below the shape.
    Vec2 shadowOffset{0, -4};
    float shadowBlur = 4;
    Vec4 shadowColor{0, 0, 0, 0.3f};
    bool cut = false;

    // Signed distance in reference pixels, negative inside.
    float Distance(Vec2 p) const;
};

namespace {

// Projects p on the segment and clamps to its ends. Two equal points make len2 zero; t is then 0
// and the result is the distance to that point, not a division by zero.
float SegmentDistance(Vec2 p, Vec2 a, Vec2 b) {
    const Vec2 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    const float t = len2 > 0 ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return glm::length(p - (a + ab * t));
}

// Points run counter-clockwise and the first is not repeated at the end, since Distance joins a
// contour's last point to its first.
std::vector<Vec2> CirclePoints(Vec2 c, float r, int n, float phase = 0) {
    std::vector<Vec2> pts;
    for (int i = 0; i < n; ++i) {
        const float a = phase + 2 * kPi * static_cast<float>(i) / static_cast<float>(n);
        pts.push_back(c + r * Vec2(std::cos(a), std::sin(a)));
    }
    return pts;
}

// Fills L from one entry of "layers". The sprite's size must already be read, because default
// centres, radii and rectangles come from it. Most reads through r are not checked one by one:
// r.Finish at the end decides, and its error is passed on.
bool ParseLayer(const Json& j, const std::string& path, const Sprite& sprite, SpriteLayer* L,
                std::string* error) {
    if (!j.is_object()) {
        *error = path + ": expected an object, got " + JsonKind(j);
        return false;
    }
    KeyReader r(j, path);
    std::string shape;
    r.Text("shape", &shape);
    r.Colour("color", &L->color);
    // Merely giving colorBottom turns the gradient on; there is no separate flag for it.
    L->gradient = r.Has("colorBottom");
    r.Colour("colorBottom", &L->colorBottom);
    r.Number("outline", &L->outline, 0);
    r.Colour("outlineColor", &L->outlineColor);
    r.Flag("cut", &L->cut);
    if (const Json* sh = r.Object("shadow")) {
        KeyReader s(*sh, path + ".shadow");
        L->shadow = true;
        // The reader gets a pointer to x and fills y through it too, so this relies on the
        // vector's components lying side by side. The other Floats calls do the same.
        s.Floats<2>("offset", &L->shadowOffset.x);
        s.Number("blur", &L->shadowBlur, 0);
        s.Colour("color", &L->shadowColor);
        if (!s.Finish("a shadow")) {
            *error = s.error;
            return false;
        }
    }
    const Vec2 middle = sprite.size * 0.5f;
    L->center = middle;
    if (shape == "roundrect") {
        L->shape = SpriteLayer::Shape::RoundRect;
        L->rect = {0, 0, sprite.size.x, sprite.size.y};
        r.Floats<4>("rect", &L->rect.x);
        r.Number("radius", &L->radius, 0);
    } else if (shape == "circle" || shape == "ring" || shape == "arc") {
        L->shape = shape == "circle" ? SpriteLayer::Shape::Circle
                                     : (shape == "ring" ? SpriteLayer::Shape::Ring : SpriteLayer::Shape::Arc);
        // By default the largest circle that fits around the middle: a 96 x 64 sprite gives 32.
        // For a ring or arc, half the stroke's width then reaches beyond that.
        L->radius = std::min(middle.x, middle.y);
        r.Floats<2>("center", &L->center.x);
        r.Number("radius", &L->radius, 0, true);
        if (shape != "circle") {
            L->width = 4;
            r.Number("width", &L->width, 0, true);
        }
        if (shape == "arc") {
            r.Number("from", &L->from, -3600);
            r.Number("to", &L->to, -3600);
        }
    } else if (shape == "line") {
        L->shape = SpriteLayer::Shape::Line;
        L->contours.emplace_back();
        r.Points("points", &L->contours.back(), 2);
        L->width = 4;
        r.Number("width", &L->width, 0, true);
    } else if (shape == "polygon") {
        L->shape = SpriteLayer::Shape::Polygon;
        if (r.Has("contours")) {
            const Json& cs = j["contours"];
            if (!cs.is_array() || cs.empty()) {
                *error = path + ".contours: expected an array of outlines";
                return false;
            }
            for (size_t i = 0; i < cs.size(); ++i) {
                // Each outline is wrapped in a small object under "points" so that the same reader
                // can parse it, with the outline's index in the path for error messages.
                KeyReader c(Json::object({{"points", cs[i]}}), path + ".contours[" + std::to_string(i) + "]");
                L->contours.emplace_back();
                if (!c.Points("points", &L->contours.back())) {
                    *error = c.error;
                    return false;
                }
            }
            // The contours were read straight from j and not through r, so r has to be told that
            // the key was used.
            r.Mark("contours");
        } else {
            L->contours.emplace_back();
            r.Points("points", &L->contours.back());
        }
        r.Number("round", &L->round, 0);
    } else if (shape == "star") {
        L->shape = SpriteLayer::Shape::Polygon;
        int tips = 5;
        // A negative inner means it was not given, and it is derived from outer once that is
        // known. The rotation of 90 degrees points the first tip straight up.
        float outer = std::min(middle.x, middle.y), inner = -1, rotation = 90;
        r.Floats<2>("center", &L->center.x);
        r.Whole("tips", &tips, 3, 32);
        r.Number("outer", &outer, 0, true);
        r.Number("inner", &inner, 0, true);
        r.Number("rotation", &rotation, -3600);
        r.Number("round", &L->round, 0);
        if (inner < 0) inner = outer * 0.45f;
        std::vector<Vec2> pts;
        // Points alternate between the outer and the inner radius at half the angle between tips:
        // 5 tips make 10 points 36 degrees apart, the even ones being tips.
        for (int i = 0; i < tips * 2; ++i) {
            const float a = glm::radians(rotation) + kPi * static_cast<float>(i) / static_cast<float>(tips);
            pts.push_back(L->center + (i % 2 ? inner : outer) * Vec2(std::cos(a), std::sin(a)));
        }
        L->contours.push_back(pts);
    } else if (shape == "gear") {
        L->shape = SpriteLayer::Shape::Polygon;
        int teeth = 8;
        float outer = std::min(middle.x, middle.y), inner = -1, hole = 0;
        r.Floats<2>("center", &L->center.x);
        r.Whole("teeth", &teeth, 3, 64);
        r.Number("outer", &outer, 0, true);
        r.Number("inner", &inner, 0, true);
        r.Number("hole", &hole, 0);
        r.Number("round", &L->round, 0);
        if (inner < 0) inner = outer * 0.75f;
        std::vector<Vec2> pts;
        // Each tooth: a flat top over 40% of its pitch with slanted flanks.
        for (int t = 0; t < teeth; ++t) {
            const float pitch = 2 * kPi / static_cast<float>(teeth);
            const float a = pitch * static_cast<float>(t);
            // Fractions of the pitch at which a tooth's four corners lie. With 8 teeth the pitch
            // is 45 degrees: the flank rises from 0 to 6.75, the top runs to 24.75, the other
            // flank falls to 31.5, and the valley lasts until the next tooth at 45.
            const float f[4] = {0.0f, 0.15f, 0.55f, 0.70f};
            const float rr[4] = {inner, outer, outer, inner};
            for (int k = 0; k < 4; ++k)
                pts.push_back(L->center +
                              rr[k] * Vec2(std::cos(a + f[k] * pitch), std::sin(a + f[k] * pitch)));
        }
        L->contours.push_back(pts);
        // The hole is a second contour; under the even-odd rule a point within both counts as
        // outside.
        if (hole > 0) L->contours.push_back(CirclePoints(L->center, hole, 32));
    } else if (!shape.empty()) {
        r.Fail("shape",
               "unknown shape \"" + shape + "\" (roundrect, circle, ring, arc, line, polygon, star or gear)");
    }
    if (!r.Finish("a " + shape + " layer")) {
        *error = r.error;
        return false;
    }
    return true;
}

}  // namespace

// The result drives every edge effect in RasteriseSprite: zero is the edge, and adding to it or
// subtracting from it moves that edge in or out.
float SpriteLayer::Distance(Vec2 p) const {
    switch (shape) {
        case Shape::RoundRect: {
            const Vec2 c((rect.x + rect.z) * 0.5f, (rect.y + rect.w) * 0.5f);
            const Vec2 half(std::fabs(rect.z - rect.x) * 0.5f, std::fabs(rect.w - rect.y) * 0.5f);
            // Limited to half the shorter side, so an oversized radius gives a capsule or a circle
            // instead of a broken shape.
            const float r = std::min({radius, half.x, half.y});
            // Folds the point into one quadrant, measured from the centre of the corner's arc. For
            // a rectangle from 0 to 96 with radius 24, the point (96, 48) gives q = (24, -24), and
            // the next line yields 24 + 0 - 24 = 0, exactly on the edge.
            const Vec2 q = glm::abs(p - c) - (half - Vec2(r));
            return glm::length(glm::max(q, Vec2(0))) + std::min(std::max(q.x, q.y), 0.0f) - r;
        }
        case Shape::Circle:
            return glm::length(p - center) - radius;
        case Shape::Ring:
            // The stroke lies half on each side of the radius: radius 20 and width 4 cover 18 to
            // 22.
            return std::fabs(glm::length(p - center) - radius) - width * 0.5f;
        case Shape::Arc: {
            const Vec2 d = p - center;
            float a = glm::degrees(std::atan2(d.y, d.x));
            const float lo = std::min(from, to), hi = std::max(from, to);
            // Brings the angle into the range from lo to lo + 360, so it can be compared with hi.
            // An arc from -60 to 60 crosses the +x axis as expected: a point at 350 degrees
            // arrives as -10 and lies within. With from above to, the same two angles give the
            // same arc, and a span of 360 or more is a full ring.
            while (a < lo)
                a += 360;
            while (a > lo + 360)
                a -= 360;
            if (a <= hi) return std::fabs(glm::length(d) - radius) - width * 0.5f;
            // Beyond the arc's span the nearest part is one of its two ends, which gives the
            // stroke round caps.
            const Vec2 e0 = center + radius * Vec2(std::cos(glm::radians(lo)), std::sin(glm::radians(lo)));
            const Vec2 e1 = center + radius * Vec2(std::cos(glm::radians(hi)), std::sin(glm::radians(hi)));
            return std::min(glm::length(p - e0), glm::length(p - e1)) - width * 0.5f;
        }
        case Shape::Line: {
            // A line with fewer than two points keeps this huge distance, which comes out as no
            // coverage at all.
            float d = 1e30f;
            const auto& pts = contours.front();
            for (size_t i = 0; i + 1 < pts.size(); ++i)
                d = std::min(d, SegmentDistance(p, pts[i], pts[i + 1]));
            return d - width * 0.5f;
        }
        case Shape::Polygon: {
            float d = 1e30f;
            // Shared by all contours, not reset for each, which is what lets an inner contour cut
            // a hole.
            bool inside = false;
            for (const auto& c : contours) {
                // j trails i and starts at the last point, which closes the contour. For an empty
                // contour j wraps around, but the loop body never runs.
                for (size_t i = 0, j = c.size() - 1; i < c.size(); j = i++) {
                    d = std::min(d, SegmentDistance(p, c[j], c[i]));
                    // Counts edges crossed by a ray going towards +x. The one-sided comparison
                    // counts a vertex on the ray once for two edges passing through it, and it
                    // skips horizontal edges, so the division below never has a zero divisor.
                    if ((c[i].y > p.y) != (c[j].y > p.y) &&
                        p.x < (c[j].x - c[i].x) * (p.y - c[i].y) / (c[j].y - c[i].y) + c[i].x)
                        inside = !inside;
                }
            }
            return (inside ? -d : d) - round;
        }
    }
    return 1e30f;
}

// Samples each pixel once at its centre and composites the layers in array order, the first at the
// bottom. Colours stay premultiplied floats until the end, so rounding to bytes happens once and
// not per layer.
Image RasteriseSprite(const Sprite& sprite) {
    Image img;
    const float res = sprite.resolution;
    // Rounded up so that a fractional size loses no edge: 10.3 reference pixels at resolution 2
    // become 21 atlas pixels. Even a tiny sprite has one pixel.
    img.width = std::max(1, static_cast<int>(std::ceil(sprite.size.x * res)));
    img.height = std::max(1, static_cast<int>(std::ceil(sprite.size.y * res)));
    std::vector<Vec4> acc(static_cast<size_t>(img.width * img.height), Vec4(0));
    // Coverage of a distance in reference pixels, antialiased over one atlas pixel.
    auto cover = [res](float d) { return std::clamp(0.5f - d * res, 0.0f, 1.0f); };
    for (int y = 0; y < img.height; ++y) {
        for (int x = 0; x < img.width; ++x) {
            const Vec2 p((static_cast<float>(x) + 0.5f) / res, (static_cast<float>(y) + 0.5f) / res);
            Vec4& dst = acc[static_cast<size_t>(y * img.width + x)];
            for (const auto& L : sprite.layers) {
                // A layer's shadow is blended just before the layer itself, so it falls on the
                // layers beneath and never on those above. A cut has no shadow.
                if (L->shadow && !L->cut) {
                    const float ds = L->Distance(p - L->shadowOffset);
                    // The floor keeps a blur of 0 from dividing by zero and still leaves an edge
                    // about one atlas pixel wide.
                    const float b = std::max(L->shadowBlur, 0.5f / res);
                    // Runs from 1 at b inside the edge to 0 at b outside it; the next line smooths
                    // that ramp. On the edge itself t is 0.5 and the shadow has half its strength.
                    const float t = std::clamp((b - ds) / (2 * b), 0.0f, 1.0f);
                    const float a = L->shadowColor.a * t * t * (3 - 2 * t);
                    dst = Vec4(Vec3(L->shadowColor) * a, a) + dst * (1 - a);
                }
                const float d = L->Distance(p);
                const float all = cover(d);
                if (L->cut) {
                    // Scales colour and alpha together, as premultiplied pixels require. Layers
                    // that come later in the array are not affected.
                    dst *= 1 - all;
                    continue;
                }
                if (all <= 0) continue;
                // Coverage of the shape shrunk by the outline. What remains, all - inner, is the
                // outline's share, so the two weights add up to all and no seam shows between fill
                // and outline.
                const float inner = L->outline > 0 ? std::min(all, cover(d + L->outline)) : all;
                Vec4 fill = L->color;
                if (L->gradient)
                    fill = glm::mix(L->colorBottom, L->color, std::clamp(p.y / sprite.size.y, 0.0f, 1.0f));
                const Vec4 ring = L->outlineColor;
                Vec4 src(Vec3(fill) * fill.a * inner + Vec3(ring) * ring.a * (all - inner),
                         fill.a * inner + ring.a * (all - inner));
                dst = src + dst * (1 - src.a);
            }
        }
    }
    img.rgba.resize(acc.size() * 4);
    for (size_t i = 0; i < acc.size(); ++i) {
        for (int k = 0; k < 4; ++k)
            img.rgba[i * 4 + static_cast<size_t>(k)] =
                static_cast<uint8_t>(std::lround(std::clamp(acc[i][k], 0.0f, 1.0f) * 255.0f));
    }
    return img;
}

// Everything is parsed into a sprite held aside and stored only at the end, so a failure leaves
// the library, its revision and its hash as they were.
bool SpriteLibrary::Add(const std::string& name, const Json& j, std::string* error) {
    auto sprite = std::make_unique<Sprite>();
    sprite->name = name;
    if (!j.is_object()) {
        *error = "expected an object with \"size\" and \"layers\"";
        return false;
    }
    KeyReader r(j, "");
    if (!r.Has("size")) {
        *error = "size: missing ([width, height] in reference pixels)";
        return false;
    }
    r.Floats<2>("size", &sprite->size.x);
    r.Floats<4>("border", &sprite->border.x);
    r.Number("resolution", &sprite->resolution, 0.25f);
    std::string comment;
    if (r.Has("comment")) r.Text("comment", &comment);
    const Json* layers = nullptr;
    if (auto it = j.find("layers"); it != j.end()) layers = &*it;
    // Checked before the size test, so that a malformed field reports its own error and not a
    // misleading one about the range.
    if (!r.error.empty()) {
        *error = r.error;
        return false;
    }
    if (sprite->size.x <= 0 || sprite->size.y <= 0 || sprite->size.x > 1024 || sprite->size.y > 1024) {
        *error = "size: expected a width and height from 1 to 1024";
        return false;
    }
    if (!layers || !layers->is_array() || layers->empty()) {
        *error = "layers: expected a non-empty array of layers";
        return false;
    }
    // Refusing unknown keys turns a misspelt field into an error instead of a silent default.
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        if (k != "size" && k != "border" && k != "resolution" && k != "layers" && k != "comment") {
            *error = k + ": unknown field (a sprite takes size, border, resolution, layers and comment)";
            return false;
        }
    }
    for (size_t i = 0; i < layers->size(); ++i) {
        auto layer = std::make_shared<SpriteLayer>();
        if (!ParseLayer((*layers)[i], "layers[" + std::to_string(i) + "]", *sprite, layer.get(), error))
            return false;
        sprite->layers.push_back(std::move(layer));
    }
    // An existing sprite of this name is replaced and freed, so pointers to it from Find do not
    // outlive this line.
    sprites_[name] = std::move(sprite);
    ++revision_;
    // FNV-1a over the name and the sprite's JSON as written back in one canonical form.
    for (const std::string& part : {name, j.dump()}) {
        for (unsigned char c : part)
            contentHash_ = (contentHash_ ^ c) * 1099511628211ull;
        // Closes each part with a byte that never occurs in UTF-8, so name and content cannot run
        // together: "ab" then "c" hashes differently from "a" then "bc". The hash carries on from
        // sprite to sprite, so the order of adding counts too.
        contentHash_ = (contentHash_ ^ 0xff) * 1099511628211ull;
    }
    return true;
}

bool SpriteLibrary::LoadDir(const std::filesystem::path& dir, std::string* error) {
    return LoadLibraryFolder(
        dir, "sprites", "sprite", [this](const std::string& name) { return sprites_.count(name) > 0; },
        [this](const std::string& name, const Json& j, std::string* why) { return Add(name, j, why); }, error);
}

// The map's transparent comparison allows the lookup without building a std::string. Returns null
// for an unknown name.
const Sprite* SpriteLibrary::Find(std::string_view name) const {
    auto it = sprites_.find(name);
    return it == sprites_.end() ? nullptr : it->second.get();
}

// The hash starts over, so reloading the same sprites in the same order finds the same cache. The
// revision goes on counting instead, or an atlas of the old set could pass for current.
void SpriteLibrary::Clear() {
    sprites_.clear();
    contentHash_ = kHashSeed;
    ++revision_;
}

const Image& SpriteLibrary::Atlas() {
    if (atlasRevision_ == revision_ && !pixelsReleased_) return atlas_;
    // True when the atlas is current and only its pixels were dropped. If they must be drawn
    // again, the cache file is then not written a second time.
    const bool again = atlasRevision_ == revision_;
    // Both members are set before the read because a Whole read leaves them to this method.
    atlasRevision_ = revision_;
    pixelsReleased_ = false;
    if (ReadAnyCachedAtlas(AtlasRead::Whole, nullptr)) return atlas_;
    BuildAtlas();
    if (!cacheFolder_.empty() && !again) WriteCachedAtlas();
    return atlas_;
}

// Stops at the first folder whose file matches. A failed attempt changes nothing in the library,
// so the next folder can simply be tried.
bool SpriteLibrary::ReadAnyCachedAtlas(AtlasRead what, Image* half) {
    for (const auto& folder : bakedFolders_)
        if (!folder.empty() && ReadCachedAtlas(folder, what, half)) return true;
    return !cacheFolder_.empty() && ReadCachedAtlas(cacheFolder_, what, half);
}

Image SpriteLibrary::HalfAtlas() {
    Image half;
    // The file is used only when the pixels are not in memory already; otherwise, or if no file
    // fits, the image is made from Atlas.
    if ((atlasRevision_ != revision_ || pixelsReleased_) && ReadAnyCachedAtlas(AtlasRead::Half, &half))
        return half;
    const Image& atlas = Atlas();
    // BuildAtlas makes heights that are multiples of 4, but a very wide sprite can make the width
    // odd: 1021 pixels plus padding gives 1025, and the result is empty.
    if (atlas.width % 2 == 0 && atlas.height % 2 == 0) half = HalfSize(atlas);
    ReleaseAtlasPixels();
    return half;
}

glm::ivec2 SpriteLibrary::AtlasSize() {
    // Only the revision matters here, as the size stays valid after the pixels are released.
    if (atlasRevision_ != revision_ && !ReadAnyCachedAtlas(AtlasRead::Layout, nullptr)) Atlas();
    return {atlas_.width, atlas_.height};
}

void SpriteLibrary::ReleaseAtlasPixels() {
    if (atlasRevision_ != revision_) return;
    // Swapping with an empty vector gives the memory back, where clear would keep the capacity.
    std::vector<uint8_t>().swap(atlas_.rgba);
    pixelsReleased_ = true;
}

namespace {
// One row of HalfSize's image from the two rows it halves.
void HalfRow(const uint8_t* low, const uint8_t* high, int halfWidth, uint8_t* out) {
    for (size_t i = 0; i < static_cast<size_t>(halfWidth) * 4; ++i) {
        // Index of the same channel in the left pixel of the source pair. For i = 5, pixel 1
        // channel 1, that is 9, with its right neighbour at 13.
        const size_t a = (i / 4) * 8 + i % 4;
        // Adding 1 rounds halves up, and this happens at both stages. Pairs 10, 11 and 10, 10
        // become 11 and 10, then 11, although the plain mean of the four is 10.25; a single
        // division would give other pixels.
        const int bottom = (low[a] + low[a + 4] + 1) >> 1;
        const int top = (high[a] + high[a + 4] + 1) >> 1;
        out[i] = static_cast<uint8_t>((bottom + top + 1) >> 1);
    }
}

// The cache file: magic and version, the content hash, the atlas size, the sprites' names and places in
// the library's (sorted) order, then the pixels. Native byte order: it never leaves the machine.
constexpr char kAtlasMagic[8] = {'B', 'G', 'A', 'T', 'L', 'A', 'S', '1'};

// Copies raw bytes, so T must be trivially copyable. A short read returns false.
template <typename T>
bool ReadValue(std::istream& in, T* v) {
    return static_cast<bool>(in.read(reinterpret_cast<char*>(v), sizeof(T)));
}
template <typename T>
void WriteValue(std::ostream& out, const T& v) {
    out.write(reinterpret_cast<const char*>(&v), sizeof(T));
}
}  // namespace

// Must read the fields in exactly the order WriteCachedAtlas writes them. Nothing in the library
// or in half changes until the whole file has passed, so false means it is untouched.
bool SpriteLibrary::ReadCachedAtlas(const std::filesystem::path& folder, AtlasRead what, Image* half) {
    std::ifstream in(folder / kAtlasFile, std::ios::binary);
    char magic[8];
    uint64_t hash = 0;
    int32_t width = 0, height = 0;
    uint32_t count = 0;
    // The checks run left to right with the reads, and a missing file fails at the first one. The
    // limits on width and height come before any pixel buffer is sized from them.
    if (!in.read(magic, 8) || !std::equal(magic, magic + 8, kAtlasMagic) || !ReadValue(in, &hash) ||
        hash != contentHash_ || !ReadValue(in, &width) || !ReadValue(in, &height) || !ReadValue(in, &count) ||
        count != sprites_.size() || width <= 0 || height <= 0 || width > 16384 || height > 16384)
        return false;
    // Kept aside so that a mismatch at a later sprite cannot leave some sprites with new
    // coordinates and others with old ones.
    std::vector<Vec4> uvs;
    for (const auto& [name, s] : sprites_) {
        uint32_t length = 0;
        // Comparing with the expected name's length first means the string below is never sized by
        // an arbitrary number from the file.
        if (!ReadValue(in, &length) || length != name.size()) return false;
        std::string read(length, '\0');
        Vec4 uv;
        if (!in.read(read.data(), length) || read != name || !ReadValue(in, &uv)) return false;
        uvs.push_back(uv);
    }
    Image image;
    image.width = width;
    image.height = height;
    if (what == AtlasRead::Layout) {
        // Its pixels are still checked to be all there, as a whole read would.
        in.seekg(static_cast<std::streamoff>(width) * height * 4 - 1, std::ios::cur);
        // Seeking beyond the end of a file need not fail, so reading the last pixel byte is what
        // proves the length. For a 1024 x 64 atlas that means skipping 262143 bytes and reading
        // one more.
        if (in.get() == std::char_traits<char>::eof()) return false;
    } else if (what == AtlasRead::Half) {
        if (width % 2 != 0 || height % 2 != 0) return false;
        Image made;
        made.width = width / 2;
        made.height = height / 2;
        made.rgba.resize(static_cast<size_t>(made.width) * static_cast<size_t>(made.height) * 4);
        const size_t stride = static_cast<size_t>(width) * 4;
        // Holds just the two source rows that make one row of the half-size image.
        std::vector<uint8_t> rows(2 * stride);
        for (int y = 0; y < made.height; ++y) {
            if (!in.read(reinterpret_cast<char*>(rows.data()), static_cast<std::streamsize>(rows.size())))
                return false;
            HalfRow(rows.data(), rows.data() + stride, made.width,
                    &made.rgba[static_cast<size_t>(y) * static_cast<size_t>(made.width) * 4]);
        }
        *half = std::move(made);
    } else {
        image.rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
        if (!in.read(reinterpret_cast<char*>(image.rgba.data()), static_cast<std::streamsize>(image.rgba.size())))
            return false;
    }
    size_t i = 0;
    // The map is walked in the same sorted order as above, so the positions match.
    for (auto& [name, s] : sprites_)
        s->uv = uvs[i++];
    atlas_ = std::move(image);
    // These reads leave atlas_ with its size but no pixels, and record it as current and released
    // so that a later Atlas call fetches them.
    if (what != AtlasRead::Whole) {
        atlasRevision_ = revision_;
        pixelsReleased_ = true;
    }
    return true;
}

// Best effort: a cache that cannot be written only costs the next start the drawing.
void SpriteLibrary::WriteCachedAtlas() const {
    std::error_code ec;
    const std::filesystem::path file = cacheFolder_ / kAtlasFile;
    // Written under another name and renamed once complete, so a reader never meets a partly
    // written file under the real name.
    const std::filesystem::path temp = cacheFolder_ / (std::string(kAtlasFile) + ".tmp");
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(kAtlasMagic, 8);
        WriteValue(out, contentHash_);
        // Fixed-width casts keep the layout in step with the int32_t and uint32_t that
        // ReadCachedAtlas reads.
        WriteValue(out, static_cast<int32_t>(atlas_.width));
        WriteValue(out, static_cast<int32_t>(atlas_.height));
        WriteValue(out, static_cast<uint32_t>(sprites_.size()));
        for (const auto& [name, s] : sprites_) {
            WriteValue(out, static_cast<uint32_t>(name.size()));
            out.write(name.data(), static_cast<std::streamsize>(name.size()));
            WriteValue(out, s->uv);
        }
        out.write(reinterpret_cast<const char*>(atlas_.rgba.data()),
                  static_cast<std::streamsize>(atlas_.rgba.size()));
        // A file that could not be opened ends up here too, since writes to a failed stream do
        // nothing.
        if (!out) {
            std::filesystem::remove(temp, ec);
            return;
        }
    }
    // The block above has closed the stream by now, which matters on Windows, where an open file
    // generally cannot be renamed.
    std::filesystem::rename(temp, file, ec);
    if (ec) std::filesystem::remove(temp, ec);
}

void SpriteLibrary::BuildAtlas() {
    std::vector<std::pair<Sprite*, Image>> images;
    for (auto& [name, s] : sprites_)
        images.emplace_back(s.get(), RasteriseSprite(*s));
    // Shelves, tallest first; two pixels of clear space keep filtering from bleeding between sprites.
    std::sort(images.begin(), images.end(),
              [](const auto& a, const auto& b) { return a.second.height > b.second.height; });
    const int pad = 2;
    // Widened if needed so that the widest sprite fits with padding on both sides; a fresh shelf
    // therefore has room for whichever sprite comes next.
    int width = 1024;
    for (const auto& [s, img] : images)
        width = std::max(width, img.width + 2 * pad);
    int x = pad, y = pad, shelf = 0;
    std::vector<glm::ivec2> places;
    for (const auto& [s, img] : images) {
        // Starts a new shelf when the sprite and its padding do not fit. At width 1024, a 600
        // pixel sprite at x = 2 moves x to 604, and a second one would need 1206, so it goes to
        // the next shelf.
        if (x + img.width + pad > width) {
            x = pad;
            y += shelf + pad;
            shelf = 0;
        }
        places.emplace_back(x, y);
        x += img.width + pad;
        shelf = std::max(shelf, img.height);
    }
    // Rows to the last shelf only (a power of two would leave a third of the texture empty); an even
    // count keeps the one mip level an exact 2 x 2 average.
    const int height = std::max(64, (y + shelf + pad + 3) / 4 * 4);
    atlas_.width = width;
    atlas_.height = height;
    // Clears to transparent, which is what the padding between sprites must stay.
    atlas_.rgba.assign(static_cast<size_t>(width * height * 4), 0);
    // The top-right corner holds a white texel for plain colour quads.
    for (int k = 0; k < 4; ++k)
        atlas_.rgba[static_cast<size_t>(((height - 1) * width + width - 1) * 4 + k)] = 255;
    for (size_t i = 0; i < images.size(); ++i) {
        const Image& img = images[i].second;
        const glm::ivec2 at = places[i];
        // Copied row by row because the atlas' rows are longer than the sprite's.
        for (int row = 0; row < img.height; ++row) {
            std::copy_n(&img.rgba[static_cast<size_t>(row * img.width * 4)], img.width * 4,
                        &atlas_.rgba[static_cast<size_t>(((at.y + row) * width + at.x) * 4)]);
        }
        // Left, bottom, right, top on the sprite's outer pixel edges, without the padding. A 192
        // pixel wide sprite at x = 2 in a 1024 wide atlas spans 2/1024 to 194/1024.
        images[i].first->uv = {static_cast<float>(at.x) / static_cast<float>(width),
                               static_cast<float>(at.y) / static_cast<float>(height),
                               static_cast<float>(at.x + img.width) / static_cast<float>(width),
                               static_cast<float>(at.y + img.height) / static_cast<float>(height)};
    }
}

// Row y of the result comes from rows 2y and 2y + 1. The halved sizes round down, so an odd last
// row or column would be left out.
Image HalfSize(const Image& image) {
    Image half;
    half.width = image.width / 2;
    half.height = image.height / 2;
    half.rgba.resize(static_cast<size_t>(half.width) * static_cast<size_t>(half.height) * 4);
    const size_t stride = static_cast<size_t>(image.width) * 4;
    for (int y = 0; y < half.height; ++y) {
        const uint8_t* low = &image.rgba[static_cast<size_t>(2 * y) * stride];
        HalfRow(low, low + stride, half.width,
                &half.rgba[static_cast<size_t>(y) * static_cast<size_t>(half.width) * 4]);
    }
    return half;
}

// The one library shared by the whole program, built on the first call, so it does not depend on
// the order in which globals are initialised.
SpriteLibrary& Sprites() {
    static SpriteLibrary library;
    return library;
}

// Names are resolved against the shared library, and a SpriteRef holds a bare pointer into it.
// Clearing the library or replacing that sprite leaves such references dangling, so they have to
// be loaded again afterwards.
bool FieldTraits<SpriteRef>::Load(const Json& j, SpriteRef& v, LoadContext& ctx) {
    return LoadLibraryRef(j, v, &SpriteRef::sprite, Sprites(), "sprite", "sprites", ctx);
}

}  // namespace bg
