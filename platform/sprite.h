#pragma once

// Sprites as content: content/sprites/**/*.json, each a stack of vector layers (rounded rectangles,
// circles, rings, arcs, lines, polygons, stars, gears) with fill, outline and drop shadow, drawn into
// one texture atlas the first time the renderer needs it.
//
//   { "size": [96, 96], "border": [36, 36, 36, 36],
//     "layers": [ { "shape": "roundrect", "rect": [6, 10, 90, 90], "radius": 24,
//                   "color": [1, 1, 1], "colorBottom": [0.9, 0.9, 0.95],
//                   "outline": 5, "outlineColor": [0.2, 0.2, 0.3],
//                   "shadow": { "offset": [0, -6], "blur": 6, "color": [0, 0, 0, 0.35] } } ] }
//
// Coordinates are reference pixels (the 720 x 1280 canvas) with the origin at the bottom-left. "border"
// (left, bottom, right, top) marks the corners a sliced image keeps unstretched. A layer with "cut"
// erases what lies under it (holes).

#include "platform/fields.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace bg {

struct SpriteLayer;

struct Sprite {
    std::string name;
    Vec2 size{0, 0};          // reference pixels
    Vec4 border{0, 0, 0, 0};  // left, bottom, right, top, reference pixels
    float resolution = 2;     // atlas pixels per reference pixel
    // Where it landed in the atlas (texture coordinates, v = 0 at the atlas' first row); set by Atlas().
    Vec4 uv{0, 0, 0, 0};
    std::vector<std::shared_ptr<const SpriteLayer>> layers;
};

// An RGBA image with premultiplied alpha, first row at the bottom of the sprite.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

// Draws a sprite's layers at its resolution.
Image RasteriseSprite(const Sprite& sprite);

// The next mip level of an image of even width and height: each 2 x 2 block averaged, each row's pair
// rounded first and then the two rows, the way Mesa's generator rounds, so a texture given this level
// samples as one whose level was generated (and the software rasteriser does not draw it at start).
Image HalfSize(const Image& image);

class SpriteLibrary {
public:
    bool LoadDir(const std::filesystem::path& dir, std::string* error);
    bool Add(const std::string& name, const Json& j, std::string* error);
    const Sprite* Find(std::string_view name) const;
    const std::map<std::string, std::unique_ptr<Sprite>, std::less<>>& All() const { return sprites_; }
    void Clear();

    // Rasterises every sprite into one atlas on first use (and after the set changes). An atlas made
    // from the same sprite content before (baked with the build, or cached) is read back instead.
    const Image& Atlas();
    // HalfSize of the atlas, or an empty image when a side of the atlas is odd. A cached atlas is read
    // two rows at a time, so its whole pixels (7.6 MB for the game's) are never held: a canvas no larger
    // than the reference one samples the half-size level alone. The atlas' pixels are left released.
    Image HalfAtlas();
    // The atlas' size in texels; lays the atlas out first if needed, but never makes its pixels again.
    // A cached atlas gives its layout without its pixels being read.
    glm::ivec2 AtlasSize();
    // Once the renderer holds the atlas as a texture its pixels are only weight: they are dropped, and
    // made again (read back or drawn) only if Atlas is asked once more. Sizes and sprites' uv stay.
    void ReleaseAtlasPixels();
    int Revision() const { return revision_; }

    // Where Atlas keeps its cache (the data folder); empty for none. The cache is keyed by a hash of the
    // sprites' names and content, so any change to a sprite makes a new atlas.
    void SetCacheFolder(const std::filesystem::path& folder) { cacheFolder_ = folder; }
    // Folders holding an atlas baked when the game was built (beside the executable, the installed
    // content), tried before the cache; they are only read, and one made from other sprites is ignored.
    void SetBakedFolders(std::vector<std::filesystem::path> folders) { bakedFolders_ = std::move(folders); }
    uint64_t ContentHash() const { return contentHash_; }

    static constexpr const char* kAtlasFile = "sprite-atlas.cache";

private:
    // What a read of the cache makes of its pixels: the atlas', HalfSize's image of them, or nothing (the
    // layout alone). With the last two the atlas' own pixels are left released.
    enum class AtlasRead { Whole, Half, Layout };
    bool ReadCachedAtlas(const std::filesystem::path& folder, AtlasRead what, Image* half);
    bool ReadAnyCachedAtlas(AtlasRead what, Image* half);
    void WriteCachedAtlas() const;
    void BuildAtlas();

    std::map<std::string, std::unique_ptr<Sprite>, std::less<>> sprites_;
    Image atlas_;
    int atlasRevision_ = -1;
    bool pixelsReleased_ = false;
    std::vector<std::filesystem::path> bakedFolders_;
    int revision_ = 0;
    std::filesystem::path cacheFolder_;
    uint64_t contentHash_ = kHashSeed;
    static constexpr uint64_t kHashSeed = 14695981039346656037ull;
};

SpriteLibrary& Sprites();

// A sprite named in content; null draws a plain colour.
struct SpriteRef {
    const Sprite* sprite = nullptr;
    const Sprite* Get() const { return sprite; }
    explicit operator bool() const { return sprite != nullptr; }
};

template <>
struct FieldTraits<SpriteRef> {
    static constexpr const char* kName = "sprite";
    static bool Load(const Json& j, SpriteRef& v, LoadContext& ctx);
    static Json Dump(const SpriteRef& v) { return v.sprite ? Json(v.sprite->name) : Json(nullptr); }
    static void Remap(SpriteRef&, const RefMap&) {}
};

}  // namespace bg
