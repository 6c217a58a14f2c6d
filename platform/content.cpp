/*
 * Turns JSON documents into stored object trees that the scene can copy. Load reads the layers
 * first, because objects look their layer names up while they are built, then hands the templates
 * and the scene to LoadFromJson. That builds trees with BuildObject and calls Finish once for the
 * templates and once for the scene, to resolve postponed references and then check the declared
 * rules. documents_ owns the trees, including a half-built one after a failure, while sceneRoots_
 * and templates_ merely point into them. The first fault ends the load with false and a message in
 * *error.
 */
#include "platform/content.h"

#include "platform/json_file.h"
#include "platform/log.h"

#include <unistd.h>
#include <algorithm>
#include <fstream>
#include <sstream>

namespace bg {

namespace {

// A function-local static exists from its first use, so a kind can be registered during static
// initialisation, whatever the order of the source files.
std::map<std::string, Content::NamedLookup, std::less<>>& NamedKinds() {
    static std::map<std::string, Content::NamedLookup, std::less<>> kinds;
    return kinds;
}

// BuildObject refuses keys outside this list, so a key it learns to read must be added here as
// well.
const char* const kObjectKeys[] = {"name",     "tag",   "layer",      "active",   "position",
                                   "rotation", "scale", "components", "children", "template"};

}  // namespace

Content::~Content() {
    Clear();
}

void Content::Clear() {
    for (auto& doc : documents_) {
        for (Object* r : doc->roots)
            Scene::DestroyStored(r);
    }
    documents_.clear();
    sceneRoots_.clear();
    templates_.clear();
    // These came from LoadLayers and not from an object document, which is why Load sets them
    // aside around LoadFromJson.
    collisions_.clear();
}

void Content::RegisterNamedKind(std::string kind, NamedLookup lookup) {
    NamedKinds()[std::move(kind)] = std::move(lookup);
}

Object* Content::Template(std::string_view name) const {
    auto it = templates_.find(name);
    return it == templates_.end() ? nullptr : it->second;
}

// Splits at the first slash: "Dungeon/Marker" looks for a root called "Dungeon" and asks it for
// "Marker". When two roots share a name, one lacking the child does not end the search, but a path
// without a slash takes the first match.
Object* Content::ResolveObject(std::string_view path) {
    // Set by Finish while a document's fixups run, which confines paths to that document.
    if (!resolving_) return nullptr;
    const size_t slash = path.find('/');
    const std::string_view rootName = path.substr(0, slash);
    for (Object* r : resolving_->roots) {
        if (r->name != rootName) continue;
        if (slash == std::string_view::npos) return r;
        if (Object* o = r->FindChild(path.substr(slash + 1))) return o;
    }
    return nullptr;
}

Object* Content::ResolveTemplate(std::string_view name) {
    return Template(name);
}

// *out stays untouched for an unknown kind, but becomes null when a known kind lacks the name.
bool Content::ResolveNamed(std::string_view kind, std::string_view name, const void** out) {
    auto it = NamedKinds().find(kind);
    if (it == NamedKinds().end()) return false;
    *out = it->second(name);
    return *out != nullptr;
}

bool Content::LoadLayers(const Json& j, const std::string& file, std::string* error) {
    // The table is shared static state, so a failure further down leaves it holding the layers
    // added so far.
    LayerTable::Reset();
    if (!j.is_object() || !j.contains("layers") || !j["layers"].is_array()) {
        *error = file + ": expected an object with a \"layers\" array";
        return false;
    }
    for (const auto& l : j["layers"]) {
        if (!l.is_string()) {
            *error = file + ": layers: expected layer names, got " + JsonKind(l);
            return false;
        }
        if (LayerTable::Add(l.get<std::string>()) < 0) {
            *error = file + ": layers: more than 32 layers";
            return false;
        }
    }
    if (j.contains("collisions")) {
        for (const auto& pair : j["collisions"]) {
            if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string()) {
                *error = file + ": collisions: expected pairs of layer names, got " + JsonKind(pair);
                return false;
            }
            const int a = LayerTable::Find(pair[0].get<std::string>());
            const int b = LayerTable::Find(pair[1].get<std::string>());
            if (a < 0 || b < 0) {
                *error =
                    file + ": collisions: unknown layer \"" + pair[a < 0 ? 0 : 1].get<std::string>() + "\"";
                return false;
            }
            collisions_.emplace_back(a, b);
        }
    }
    return true;
}

// Creates one object and then, recursively, its children. Checks that come before the creation
// leave nothing behind; later failures leave a partial tree hanging from doc.roots or the parent,
// where Clear finds it. Returns null on failure with *error set.
Object* Content::BuildObject(const Json& j, Object* parent, Document& doc, const std::string& parentPath,
                             std::string* error) {
    auto fail = [&](const std::string& where, const std::string& what) -> Object* {
        *error = doc.file + ": " + where + ": " + what;
        return nullptr;
    };
    if (!j.is_object()) return fail(parentPath.empty() ? "(root)" : parentPath, "expected an object");
    const bool instance = j.contains("template");
    // Past this check a named template is known to exist, so the code below dereferences
    // Template's result without testing it.
    if (instance && (!j["template"].is_string() || !Template(j["template"].get<std::string>()))) {
        return fail(parentPath.empty() ? "(root)" : parentPath,
                    "template: no template named " + (j["template"].is_string()
                                                          ? "\"" + j["template"].get<std::string>() + "\""
                                                          : JsonKind(j["template"])));
    }
    // An unnamed instance takes its template's name. The copy of the JSON has a name, so the
    // second call skips this branch and the recursion goes one step deep.
    if (!j.contains("name") && instance) {
        Json named = j;
        named["name"] = Template(j["template"].get<std::string>())->name;
        return BuildObject(named, parent, doc, parentPath, error);
    }
    if (!j.contains("name") || !j["name"].is_string() || j["name"].get<std::string>().empty())
        return fail(parentPath.empty() ? "(root)" : parentPath + "/?", "every object needs a \"name\" text");
    const std::string name = j["name"].get<std::string>();
    // Slashes separate the names in reference paths, so ResolveObject would cut a root named "A/B"
    // down to "A" and miss it.
    if (name.find('/') != std::string::npos)
        return fail(parentPath + "/" + name, "a name may not contain '/'");
    const std::string path = parentPath.empty() ? name : parentPath + "/" + name;

    for (auto it = j.begin(); it != j.end(); ++it) {
        if (std::find(std::begin(kObjectKeys), std::end(kObjectKeys), it.key()) == std::end(kObjectKeys))
            return fail(path, "unknown key \"" + it.key() + "\"");
    }

    if (instance && (j.contains("components") || j.contains("children")))
        return fail(path, "an instance of a template takes no components or children of its own");
    Object* o = instance ? Scene::CloneStored(*Template(j["template"].get<std::string>()), parent)
                         : Scene::CreateStored(name, parent);
    o->name = name;
    // Recorded before the steps that can still fail, so that Clear can destroy the object then.
    if (!parent) doc.roots.push_back(o);

    // From here an absent key leaves the value alone, so an instance keeps what its template gave
    // it.
    if (j.contains("tag")) {
        if (!j["tag"].is_string()) return fail(path, "tag: expected a text");
        const TagId tag = TagTable::Find(j["tag"].get<std::string>());
        if (tag < 0) return fail(path, "tag: unknown tag \"" + j["tag"].get<std::string>() + "\"");
        o->tag = tag;
    }
    if (j.contains("layer")) {
        if (!j["layer"].is_string()) return fail(path, "layer: expected a text");
        const int layer = LayerTable::Find(j["layer"].get<std::string>());
        if (layer < 0) return fail(path, "layer: unknown layer \"" + j["layer"].get<std::string>() + "\"");
        o->layer = layer;
    }
    if (j.contains("active")) {
        if (!j["active"].is_boolean()) return fail(path, "active: expected true or false");
        o->SetActive(j["active"].get<bool>());
    }
    LoadContext& ctx = doc.ctx;
    auto loadVec = [&](const char* key, Vec3& v) -> bool {
        if (!j.contains(key)) return true;
        // Fail keeps the first message it gets, so an old one would hide the fault found here.
        ctx.error.clear();
        if (!FieldTraits<Vec3>::Load(j[key], v, ctx)) {
            fail(path, std::string(key) + ": " + ctx.error);
            return false;
        }
        return true;
    };
    Transform& t = o->GetTransform();
    if (!loadVec("position", t.localPosition) || !loadVec("rotation", t.localEulerAngles) ||
        !loadVec("scale", t.localScale))
        return nullptr;

    if (j.contains("components")) {
        if (!j["components"].is_array()) return fail(path, "components: expected an array");
        for (const auto& cj : j["components"]) {
            if (!cj.is_object() || !cj.contains("type") || !cj["type"].is_string())
                return fail(path, "components: each entry needs a \"type\" text");
            const std::string typeName = cj["type"].get<std::string>();
            const ComponentType* type = ComponentRegistry::Find(typeName);
            if (!type) return fail(path, "unknown component \"" + typeName + "\"");
            // Attached before its fields load, because deferred fixups hold references to those
            // fields and write to them when Finish runs.
            Component* c = o->AddComponent(type->Create());
            ctx.error.clear();
            ctx.currentObject = path;
            // Field paths read "Type.Field[2].Member", in messages of deferred fixups too.
            ctx.currentField = typeName;
            // On failure LoadFields leaves currentField at the faulty entry, so the message can
            // quote it, for instance as "ScrBomb.Timer".
            if (!LoadFields(type->fields, c, cj, ctx, "type"))
                return fail(path, ctx.currentField + ": " + ctx.error);
        }
    }
    if (j.contains("children")) {
        if (!j["children"].is_array()) return fail(path, "children: expected an array");
        for (const auto& child : j["children"]) {
            if (!BuildObject(child, o, doc, path, error)) return nullptr;
        }
    }
    return o;
}

// Works in two passes, since a rule such as With inspects the object a reference names and so
// needs the fixups done first. Documents already finished are skipped, so the call for the scene
// doesn't check the templates again.
bool Content::Finish(std::string* error) {
    for (auto& doc : documents_) {
        if (doc->finished) continue;
        resolving_ = doc.get();
        if (!doc->ctx.RunDeferred(*this)) {
            *error =
                doc->file + ": " + doc->ctx.errorObject + ": " + doc->ctx.errorField + ": " + doc->ctx.error;
            resolving_ = nullptr;
            return false;
        }
    }
    resolving_ = nullptr;
    // Whole-object checks, once every reference is in place.
    for (auto& doc : documents_) {
        if (doc->finished) continue;
        doc->finished = true;
        for (Object* root : doc->roots) {
            // An explicit stack walks the tree without recursion. The last child is popped first,
            // so with children A and B the order is root, B, A, which decides the fault that gets
            // reported.
            std::vector<Object*> stack{root};
            while (!stack.empty()) {
                Object* o = stack.back();
                stack.pop_back();
                for (const auto& c : o->Components()) {
                    std::string field;
                    std::string broken = CheckFields(c->Type().fields, c.get(), &field);
                    if (!broken.empty()) {
                        *error = doc->file + ": " + o->Path() + ": " + c->Type().name + "." + field + ": " + broken;
                        return false;
                    }
                    // CheckContent runs last and can count on this component's field rules and
                    // needs being met.
                    std::string fault = CheckNeeds(c->Type(), *o);
                    if (fault.empty()) fault = c->CheckContent();
                    if (!fault.empty()) {
                        *error = doc->file + ": " + o->Path() + ": " + c->Type().name + ": " + fault;
                        return false;
                    }
                }
                for (Object* ch : o->Children())
                    stack.push_back(ch);
            }
        }
    }
    return true;
}

bool Content::LoadFromJson(const Json& scene, const std::map<std::string, Json>& templates,
                           std::string* error) {
    Clear();
    for (const auto& [name, tj] : templates) {
        auto doc = std::make_unique<Document>();
        doc->file = "templates/" + name + ".json";
        Json body = tj;
        // A template that gives no name is called after its file, and that becomes the root name
        // its own paths start with.
        if (body.is_object() && !body.contains("name")) body["name"] = name;
        Object* root = BuildObject(body, nullptr, *doc, "", error);
        // Stored before the result is tested, so a tree that failed halfway is still owned.
        documents_.push_back(std::move(doc));
        if (!root) return false;
        templates_[name] = root;
    }
    // Templates are complete before the scene is built, so the scene can hold copies of them.
    if (!Finish(error)) return false;
    auto doc = std::make_unique<Document>();
    doc->file = "scene.json";
    Document& d = *doc;
    documents_.push_back(std::move(doc));
    if (!scene.is_object() || !scene.contains("roots") || !scene["roots"].is_array()) {
        *error = "scene.json: expected an object with a \"roots\" array";
        return false;
    }
    for (const auto& r : scene["roots"]) {
        if (!BuildObject(r, nullptr, d, "", error)) return false;
    }
    for (Object* r : d.roots)
        sceneRoots_.push_back(r);
    return Finish(error);
}

bool Content::Load(const std::filesystem::path& dir, std::string* error) {
    Json layers;
    if (!ReadJsonFile(dir / "layers.json", "layers.json", &layers, error)) return false;
    if (!LoadLayers(layers, "layers.json", error)) return false;

    std::map<std::string, Json> templates;
    const bool read = ForEachJsonFile(
        dir / "templates", "templates", false,
        [&templates](const std::string& name, const std::string&, Json& j, std::string*) {
            templates[name] = std::move(j);
            return true;
        },
        error);
    if (!read) return false;
    Json scene;
    if (!ReadJsonFile(dir / "scene.json", "scene.json", &scene, error)) return false;
    // Layers survive LoadFromJson, which only clears objects.
    auto collisions = collisions_;
    const bool ok = LoadFromJson(scene, templates, error);
    collisions_ = std::move(collisions);
    return ok;
}

std::filesystem::path ExecutableFolder() {
    char self[4096];
    // readlink adds no terminator, so one byte is held back for it; a failure gives -1 and the
    // folder comes back empty.
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return {};
    self[n] = '\0';
    return std::filesystem::path(self).parent_path();
}

std::filesystem::path DefaultContentDir() {
    namespace fs = std::filesystem;
    // Relative to the running executable first, so an installed tree works under any prefix or unpacked
    // anywhere (<prefix>/bin/blastgrid finds <prefix>/share/blastgrid/content).
    const fs::path exeFolder = ExecutableFolder();
    if (!exeFolder.empty()) {
        // lexically_normal folds ".." in the text alone: "/opt/game/bin/../share" becomes
        // "/opt/game/share".
        const fs::path installed = (exeFolder / BLASTGRID_CONTENT_FROM_EXE).lexically_normal();
        if (fs::exists(installed / "scene.json")) {
            BG_LOG_DEBUG("content", "using the content beside the executable, %s", installed.c_str());
            return installed;
        }
    }
    if (fs::exists(fs::path(BLASTGRID_INSTALL_CONTENT) / "scene.json")) {
        BG_LOG_DEBUG("content", "using the installed content, %s", BLASTGRID_INSTALL_CONTENT);
        return BLASTGRID_INSTALL_CONTENT;
    }
    // The last choice is returned without looking for scene.json in it.
    BG_LOG_DEBUG("content", "using the source tree's content, %s", BLASTGRID_SOURCE_CONTENT);
    return BLASTGRID_SOURCE_CONTENT;
}

}  // namespace bg
