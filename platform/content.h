#pragma once

// Content as data: the scene (content/scene.json), object templates (content/templates/*.json) and the
// physics layers (content/layers.json), loaded into stored objects that the scene copies.
//
// An object in content:
//   { "name": "Player", "tag": "Player", "layer": "PlayerNormal", "active": true,
//     "position": [0, 0, 0], "rotation": [0, 0, 0], "scale": [1, 1, 1],
//     "components": [ { "type": "ScrPlayer", "MoveSpeed": 0.05, "Target": "Dungeon/Marker" } ],
//     "children": [ ... ] }
// Object references are paths whose first name is a root of the same file ("Dungeon/Marker"; in a
// template the root is the template itself). In the scene, {"template": "Player", "position": [...]} places
// a copy of a template; name, tag, layer, active and the transform may be given to override the template's. Template references name a file in templates/ without
// ".json". Any fault stops the load with one line naming the file, the object path and the field.

#include "platform/fields.h"

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace bg {

class Content : private ContentResolver {
public:
    Content() = default;
    ~Content() override;
    Content(const Content&) = delete;
    Content& operator=(const Content&) = delete;

    // Loads everything under `dir`; false with `*error` set to the one-line message.
    bool Load(const std::filesystem::path& dir, std::string* error);
    // Loads a scene document and templates given as JSON values (test fixtures); same checks.
    bool LoadFromJson(const Json& scene, const std::map<std::string, Json>& templates, std::string* error);

    const std::vector<const Object*>& SceneRoots() const { return sceneRoots_; }
    Object* Template(std::string_view name) const;
    const std::map<std::string, Object*, std::less<>>& Templates() const { return templates_; }
    const std::vector<std::pair<int, int>>& CollisionPairs() const { return collisions_; }

    // Named resources (sound clips, models, sprites ...) that fields refer to by name.
    using NamedLookup = std::function<const void*(std::string_view name)>;
    static void RegisterNamedKind(std::string kind, NamedLookup lookup);

private:
    struct Document {
        std::string file;
        std::vector<Object*> roots;
        LoadContext ctx;
        bool finished = false;
    };

    bool LoadLayers(const Json& j, const std::string& file, std::string* error);
    Object* BuildObject(const Json& j, Object* parent, Document& doc, const std::string& parentPath,
                        std::string* error);
    bool Finish(std::string* error);
    void Clear();

    Object* ResolveObject(std::string_view path) override;
    Object* ResolveTemplate(std::string_view name) override;
    bool ResolveNamed(std::string_view kind, std::string_view name, const void** out) override;

    std::vector<std::unique_ptr<Document>> documents_;
    Document* resolving_ = nullptr;
    std::vector<const Object*> sceneRoots_;
    std::map<std::string, Object*, std::less<>> templates_;
    std::vector<std::pair<int, int>> collisions_;
};

// Resolves `--content`: the given folder, else the installed content, else the source tree's.
std::filesystem::path DefaultContentDir();
// The running executable's folder; empty where the system does not tell.
std::filesystem::path ExecutableFolder();

}  // namespace bg
