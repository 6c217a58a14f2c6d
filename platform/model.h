#pragma once

// Models as content: content/models/**/*.json, each a list of parametric parts (rounded box, sphere,
// capsule, cylinder, cone, torus, wedge, extruded outline) with their own transform and material. A model
// becomes one mesh at load, shared by every renderer that shows it; colours live in the vertices, so a
// whole model draws in one call.
//
//   { "parts": [ { "shape": "roundbox", "size": [0.8, 0.8, 0.8], "radius": 0.1,
//                  "position": [0, 0.4, 0], "rotation": [0, 0, 0], "scale": [1, 1, 1],
//                  "color": [0.5, 0.55, 0.65], "emissive": [0, 0, 0], "rim": 0.3 } ],
//     "outline": { "width": 0.02, "color": [0.1, 0.1, 0.15] },
//     "lowDetailSharpBelow": 0.045 }
//
// lowDetailSharpBelow (optional): built with less detail, the model's rounded boxes whose edges are rounded
// by less than this are built with sharp edges. At the low preset's half resolution such a bevel is a pixel
// or two wide, yet its thin strips cost a software rasteriser as much as a face; a stage's blocks and walls
// say it, the models a player watches closely (characters, enemies, bombs, pickups) do not.
//
// Units are world units (a grid cell is 0.8); y is up and a model faces +z. Colours are sRGB, three or
// four numbers from 0 to 1, or "#rrggbb".

#include "platform/fields.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace bg {

struct MeshVertex {
    Vec3 position{0, 0, 0};
    Vec3 normal{0, 1, 0};
    uint8_t color[4] = {255, 255, 255, 255};  // sRGB base colour
    uint8_t extra[4] = {0, 0, 0, 0};          // sRGB emissive colour, rim strength
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<uint16_t> indices;  // triangles, counter-clockwise seen from outside
    // Where the outline shell's indices begin (they follow the body's); past the end without a shell.
    size_t shellFirstIndex = SIZE_MAX;

    size_t TriangleCount() const { return indices.size() / 3; }
    // The indices of the body alone, without its outline shell.
    size_t BodyIndexCount() const { return std::min(shellFirstIndex, indices.size()); }
};

struct Model {
    std::string name;
    // The triangles as BuildModel made them. A library keeps only the recipe once a model is built: the
    // meshes of every model the content names would otherwise stay on the CPU for the whole run, next to
    // the copies the renderer uploaded of the few it draws.
    MeshData mesh;
    std::string recipe;  // the model's JSON, compact; empty while mesh is held
    Vec3 boundsMin{0, 0, 0};
    Vec3 boundsMax{0, 0, 0};
    // Radius of the sphere around the bounds' centre, for culling.
    float radius = 0;
    size_t triangles = 0;
    // The renderer's handle for the uploaded mesh; -1 until it is first drawn.
    mutable int gpuSlot = -1;

    size_t TriangleCount() const { return triangles; }
    // The mesh held, or one built again from the recipe into scratch (what a renderer uploads). A detail
    // below 1 builds the round shapes with that fraction of their segments, and parts lying flatter than a
    // centimetre without their sides (a cheaper mesh for software rasterisers); bounds and radius stay those
    // of the full mesh (its fewer facets lie on the same curves).
    const MeshData& Mesh(MeshData& scratch, float detail = 1) const;
};

// Builds a model from its JSON. On a fault returns false with *error naming the field
// ("parts[2].shape: unknown shape \"cilinder\"").
// detail: as for Model::Mesh.
bool BuildModel(const Json& j, Model* out, std::string* error, float detail = 1);

class ModelLibrary {
public:
    // Loads every *.json under dir, recursively; a model is named by its file name without ".json".
    // Errors read "models/Bomb.json: parts[2].shape: ...".
    bool LoadDir(const std::filesystem::path& dir, std::string* error);
    bool Add(const std::string& name, const Json& j, std::string* error);
    const Model* Find(std::string_view name) const;
    const std::map<std::string, std::unique_ptr<Model>, std::less<>>& All() const { return models_; }
    // The models go with their pointers: the revision moves, as for any change, so that what holds a pointer
    // from before (a renderer's uploads) knows it belongs to nothing.
    void Clear() {
        models_.clear();
        ++revision_;
    }
    // Incremented whenever the set of models changes, so renderers know to drop their uploads.
    int Revision() const { return revision_; }

private:
    std::map<std::string, std::unique_ptr<Model>, std::less<>> models_;
    int revision_ = 0;
};

// The models content refers to by name. Empty until the app loads content/models.
ModelLibrary& Models();

// A model named in content ("Bomb"); null shows nothing.
struct ModelRef {
    const Model* model = nullptr;
    const Model* Get() const { return model; }
    explicit operator bool() const { return model != nullptr; }
    bool operator==(const ModelRef&) const = default;
};

template <>
struct FieldTraits<ModelRef> {
    static constexpr const char* kName = "model";
    static bool Load(const Json& j, ModelRef& v, LoadContext& ctx);
    static Json Dump(const ModelRef& v) { return v.model ? Json(v.model->name) : Json(nullptr); }
    static void Remap(ModelRef&, const RefMap&) {}
};

// Reads a colour: [r, g, b], [r, g, b, a] or "#rrggbb"/"#rrggbbaa". False with *error on anything else.
bool ParseColor(const Json& j, Vec4* out, std::string* error);

}  // namespace bg
