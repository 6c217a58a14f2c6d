/*
 * Holds the game's objects, their transforms and components, and runs them frame by frame. Objects
 * live in a global slot table and are reached through generation-checked ids; a Scene lists the
 * registered ones and sorts their components by the callbacks they implement. Trees outside a
 * scene serve as sources that CloneInto copies, rewires, registers and then activates. RunFrame
 * drives the rest in a fixed order: starts, physics steps, frame callbacks, destruction, reload,
 * drawing. Activity changes go through SetActiveInHierarchy, which collects the objects affected,
 * and Activated, which tells their components. Destruction is queued, so pointers stay valid until
 * the end of the frame's updates.
 */
#include "platform/scene.h"

#include "platform/fields.h"
#include "platform/memory.h"
#include "platform/time.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <unordered_map>

namespace bg {

// ---- Tags and layers -----------------------------------------------------------------------------

namespace {
// The two members mirror each other: names[id] is the name whose entry in ids is id. Tags are not
// removed, so an id keeps its meaning for the whole run.
struct TagStore {
    std::vector<std::string> names{"Untagged"};
    std::unordered_map<std::string, TagId> ids{{"Untagged", 0}};
};
TagStore& Tags() {
    static TagStore store;
    return store;
}

struct LayerStore {
    std::vector<std::string> names{"Default"};
    uint32_t version = 1;
};
LayerStore& Layers() {
    static LayerStore store;
    return store;
}
}  // namespace

// Returns the existing id for a known name, otherwise appends the name and uses its position as
// the new id. The first new tag gets 1, since 0 is "Untagged".
TagId TagTable::Intern(std::string_view name) {
    auto& t = Tags();
    auto it = t.ids.find(std::string(name));
    if (it != t.ids.end()) return it->second;
    const TagId id = static_cast<TagId>(t.names.size());
    t.names.emplace_back(name);
    t.ids.emplace(std::string(name), id);
    return id;
}

// Unlike Intern this adds nothing: an unknown name gives -1.
TagId TagTable::Find(std::string_view name) {
    auto& t = Tags();
    auto it = t.ids.find(std::string(name));
    return it == t.ids.end() ? -1 : it->second;
}

const std::string& TagTable::Name(TagId id) {
    auto& t = Tags();
    assert(id >= 0 && static_cast<size_t>(id) < t.names.size());
    return t.names[static_cast<size_t>(id)];
}

// Layer indices may be given to other names afterwards, so the version moves on and each LayerMask
// recomputes at its next Get.
void LayerTable::Reset() {
    Layers().names = {"Default"};
    ++Layers().version;
}

int LayerTable::Add(std::string_view name) {
    auto& l = Layers();
    if (int existing = Find(name); existing >= 0) return existing;
    // A layer's index is its bit in a 32-bit mask, so there is no room for a 33rd.
    if (l.names.size() >= 32) return -1;
    l.names.emplace_back(name);
    ++l.version;
    return static_cast<int>(l.names.size()) - 1;
}

int LayerTable::Find(std::string_view name) {
    auto& l = Layers();
    for (size_t i = 0; i < l.names.size(); ++i)
        if (l.names[i] == name) return static_cast<int>(i);
    return -1;
}

const std::string& LayerTable::Name(int index) {
    auto& l = Layers();
    static const std::string kUnknown = "?";
    if (index < 0 || static_cast<size_t>(index) >= l.names.size()) return kUnknown;
    return l.names[static_cast<size_t>(index)];
}

int LayerTable::Count() { return static_cast<int>(Layers().names.size()); }

// Sets one bit per known layer: indices 0 and 3 give 1 + 8 = 9. Unknown names add nothing.
uint32_t LayerTable::Mask(std::initializer_list<std::string_view> names) {
    uint32_t mask = 0;
    for (auto n : names) {
        const int i = Find(n);
        if (i >= 0) mask |= 1u << i;
    }
    return mask;
}

uint32_t LayerTable::Version() {
    return Layers().version;
}

// Resolves the names again only when the layer table has changed since the cached mask was made. A
// name that was unknown then is picked up once its layer is added, because Add raises the version.
uint32_t LayerMask::Get() const {
    if (version_ != LayerTable::Version()) {
        mask_ = 0;
        for (auto n : names_) {
            const int i = LayerTable::Find(n);
            if (i >= 0) mask_ |= 1u << i;
        }
        version_ = LayerTable::Version();
    }
    return mask_;
}

// ---- Object table --------------------------------------------------------------------------------

namespace {
using Slot = ObjectTable::Slot;
struct Table {
    std::vector<Slot> slots{Slot{}};  // slot 0 stays empty so a zero id never resolves
    std::vector<uint32_t> freeList;
    size_t live = 0;
};
Table& Objects() {
    static Table table;
    return table;
}
}  // namespace

// Reuses the most recently freed slot, or grows the table. Each slot's generation changes on both
// allocation and release, so an id from an earlier occupant does not match the new one.
Object* ObjectTable::Allocate() {
    auto& t = Objects();
    uint32_t index;
    if (!t.freeList.empty()) {
        index = t.freeList.back();
        t.freeList.pop_back();
    } else {
        index = static_cast<uint32_t>(t.slots.size());
        t.slots.emplace_back();
        // Growing the vector may move its storage, so the cached pointer and count are refreshed
        // here; reusing a slot moves nothing.
        slots_ = t.slots.data();
        slotCount_ = static_cast<uint32_t>(t.slots.size());
    }
    Slot& s = t.slots[index];
    // Zero is skipped when the counter wraps round.
    if (++s.generation == 0) s.generation = 1;
    s.object = new Object();
    s.object->id_ = ObjectId{index, s.generation};
    ++t.live;
    return s.object;
}

// Empties the slot before deleting the object, so handles read during its destruction already find
// nothing. It does not unlink the object from its parent, its children or any scene list; callers
// deal with those.
void ObjectTable::Free(Object* object) {
    auto& t = Objects();
    const ObjectId id = object->id_;
    Slot& s = t.slots[id.index];
    assert(s.object == object);
    s.object = nullptr;
    // Bumping the generation now makes every handle to the freed slot read empty.
    if (++s.generation == 0) s.generation = 1;
    t.freeList.push_back(id.index);
    --t.live;
    delete object;
}

size_t ObjectTable::LiveCount() { return Objects().live; }

// ---- Handles -------------------------------------------------------------------------------------

ObjectRef::ObjectRef(const Object* object) : id_(object ? object->Id() : ObjectId{}) {}

// Refers to the transform through its object, so it turns null when the object is freed.
TransformRef::TransformRef(const Transform* t) : object_(t ? &t->GetObject() : nullptr) {}

Transform* TransformRef::Get() const {
    Object* o = object_.Get();
    return o ? &o->GetTransform() : nullptr;
}

// ---- Transform -----------------------------------------------------------------------------------

Transform* Transform::Parent() const {
    Object* p = object_->Parent();
    return p ? &p->GetTransform() : nullptr;
}

// Builds translation × rotation × scale, so scale applies first. The local fields can be assigned
// directly, with no setter to mark a change; the cached matrix is therefore checked against the
// values it was made from.
Mat4 Transform::LocalMatrix() const {
    // Compared bit for bit, so the matrix is the one made from these very values (-0 is not 0).
    const auto same = [](const Vec3& a, const Vec3& b) { return std::memcmp(&a, &b, sizeof(Vec3)) == 0; };
    if (same(localPosition, madePosition_) && same(localEulerAngles, madeEuler_) && same(localScale, madeScale_))
        return madeLocal_;
    Mat4 m = glm::translate(Mat4(1.0f), localPosition);
    m *= glm::mat4_cast(LocalRotation());
    madeLocal_ = glm::scale(m, localScale);
    madePosition_ = localPosition;
    madeEuler_ = localEulerAngles;
    madeScale_ = localScale;
    return madeLocal_;
}

// Walks up to the root, putting each parent's matrix on the left. Nothing is cached at this level,
// so the cost grows with depth and a moved ancestor shows at once.
Mat4 Transform::WorldMatrix() const {
    Mat4 m = LocalMatrix();
    for (const Transform* p = Parent(); p; p = p->Parent()) m = p->LocalMatrix() * m;
    return m;
}

Quat Transform::WorldRotation() const {
    Quat q = LocalRotation();
    for (const Transform* p = Parent(); p; p = p->Parent()) q = p->LocalRotation() * q;
    return q;
}

Vec3 Transform::Position() const {
    // A root's local position is its world position; returning it directly also avoids building a
    // matrix.
    if (!Parent()) return localPosition;
    return Vec3(WorldMatrix()[3]);
}

// Stores the local position that puts the object at the given world point, by taking that point
// through the inverse of the parent's world matrix.
void Transform::SetPosition(const Vec3& world) {
    const Transform* p = Parent();
    localPosition = p ? Vec3(glm::inverse(p->WorldMatrix()) * Vec4(world, 1)) : world;
}

void Transform::SetEulerAngles(const Vec3& worldDegrees) {
    const Transform* p = Parent();
    if (!p) {
        localEulerAngles = worldDegrees;
        return;
    }
    const Quat parentRotation = p->WorldRotation();
    // Under an unrotated parent the angles carry over as given (540 stays 540, 90 stays exactly 90).
    if (std::fabs(std::fabs(parentRotation.w) - 1.0f) < 1e-7f) {
        localEulerAngles = worldDegrees;
        return;
    }
    localEulerAngles = EulerFromQuat(glm::inverse(parentRotation) * QuatFromEuler(worldDegrees));
}

// Multiplies scales axis by axis and ignores rotation. Under a parent scaled (2, 1, 1), a child of
// scale 1 turned 90 degrees about z still reports (2, 1, 1), though its own x axis lies along the
// parent's y.
Vec3 Transform::LossyScale() const {
    Vec3 s = localScale;
    for (const Transform* p = Parent(); p; p = p->Parent()) s *= p->localScale;
    return s;
}

Vec3 Transform::InverseTransformPoint(const Vec3& world) const {
    return Vec3(glm::inverse(WorldMatrix()) * Vec4(world, 1));
}

// ---- Component -----------------------------------------------------------------------------------

Transform& Component::GetTransform() const { return object_->GetTransform(); }

bool Component::IsActiveAndEnabled() const { return enabled && object_ && object_->ActiveInHierarchy(); }

// ---- Object --------------------------------------------------------------------------------------

Object::~Object() = default;

bool Object::CompareTag(std::string_view tagName) const { return TagTable::Name(tag) == tagName; }

// Outside a scene only the flag is stored. Inside one, the effect on the subtree is worked out
// first and the callbacks run after; under an inactive parent nothing changes and none run.
void Object::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    if (!scene_) return;
    const bool parentActive = parent_ ? parent_->activeInHierarchy_ : true;
    std::vector<Object*> changed;
    SetActiveInHierarchy(parentActive, changed);
    if (!changed.empty()) scene_->Activated(changed, changed.front()->activeInHierarchy_);
}

void Object::SetActiveInHierarchy(bool parentActive, std::vector<Object*>& changed) {
    const bool now = parentActive && activeSelf_;
    // A child's state depends only on its own flag and its parent's state, so when this object's
    // state stays the same the whole subtree below it does too.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    // Added before the children are visited, so the list is in pre-order and its front is the
    // object the change began at.
    changed.push_back(this);
    for (Object* c : children_) c->SetActiveInHierarchy(now, changed);
}

// Moves the object to the end of the new parent's children, or of the scene's roots for null. The
// new parent must not lie inside this object's own subtree, because walks up the hierarchy end
// only at an object without a parent.
void Object::SetParent(Object* parent, bool worldPositionStays) {
    if (parent == parent_) return;
    assert(parent != this);
    // The world pose has to be read while the old parent is still linked. Scale is not carried
    // over: localScale stays as it is.
    const Vec3 worldPos = transform_.Position();
    const Vec3 worldEuler = transform_.EulerAngles();
    if (parent_) {
        auto& siblings = parent_->children_;
        siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    } else if (scene_) {
        auto& roots = scene_->roots_;
        roots.erase(std::find(roots.begin(), roots.end(), this));
    }
    parent_ = parent;
    if (scene_) ++scene_->structureVersion_;
    if (parent_) {
        parent_->children_.push_back(this);
    } else if (scene_) {
        scene_->roots_.push_back(this);
    }
    if (worldPositionStays) {
        transform_.SetPosition(worldPos);
        transform_.SetEulerAngles(worldEuler);
    }
    if (scene_) {
        std::vector<Object*> changed;
        // Done after the pose is restored, so callbacks set off by moving between active and
        // inactive parents see the final position.
        SetActiveInHierarchy(parent_ ? parent_->activeInHierarchy_ : true, changed);
        if (!changed.empty()) scene_->Activated(changed, changed.front()->activeInHierarchy_);
    }
}

// Follows a path such as "arm/hand" down from this object; an empty path gives the object itself.
// Each level takes the first child with the name and does not go back: if a second "arm" holds the
// "hand", the result is null. Inactive children count too.
Object* Object::FindChild(std::string_view path) const {
    const Object* at = this;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        const Object* next = nullptr;
        for (Object* c : at->children_) {
            if (c->name == part) {
                next = c;
                break;
            }
        }
        if (!next) return nullptr;
        at = next;
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
    }
    return const_cast<Object*>(at);
}

// Begins with the root's own name, while FindChild starts below the object it is called on. To
// look the result up again from the root, drop the first part.
std::string Object::Path() const {
    return parent_ ? parent_->Path() + "/" + name : name;
}

Object* Object::Root() {
    Object* o = this;
    while (o->parent_) o = o->parent_;
    return o;
}

// Types are compared by address, so each component type needs exactly one ComponentType object.
// With several components of the type, the first added wins.
Component* Object::GetByType(const ComponentType& type) const {
    for (const auto& c : components_)
        if (&c->Type() == &type) return c.get();
    return nullptr;
}

// Takes ownership and returns a pointer that stays valid as the list grows. On an object already
// created, OnCreate and then OnActivate run before this returns; otherwise Activated runs them on
// the first activation. OnStart waits for StartPending in either case.
Component* Object::AddComponent(std::unique_ptr<Component> component) {
    assert(component && component->type_);
    Component* c = component.get();
    c->object_ = this;
    components_.push_back(std::move(component));
    if (scene_) {
        scene_->RegisterComponent(c);
        if (created_) {
            if (c->type_->callbacks & kCbCreate) c->OnCreate();
            if (activeInHierarchy_ && c->enabled && (c->type_->callbacks & kCbActivate)) c->OnActivate();
        }
    }
    return c;
}

// Lists parents before their children. Callers that need children first walk the result backwards.
void Object::CollectSubtree(std::vector<Object*>& out) {
    out.push_back(this);
    for (Object* c : children_) c->CollectSubtree(out);
}

// ---- Scene ---------------------------------------------------------------------------------------

namespace {
Scene* gCurrent = nullptr;
}  // namespace

Scene::Scene() {
    // The first scene made becomes the current one; later ones need MakeCurrent.
    if (!gCurrent) gCurrent = this;
}

// Frees the registered objects without running OnDeactivate or OnDestroy. Every component is
// marked dead before the first object is freed.
Scene::~Scene() {
    std::vector<Object*> all = objects_;
    for (Object* o : all) {
        for (auto& c : o->components_) c->dead_ = true;
    }
    for (Object* o : all) ObjectTable::Free(o);
    if (gCurrent == this) gCurrent = nullptr;
}

Scene* Scene::Current() { return gCurrent; }
void Scene::MakeCurrent() { gCurrent = this; }

// Registers an empty object and links it under the parent, or among the roots for null. Under an
// inactive parent it stays uncreated, and components added to it get OnCreate when it is first
// activated.
Object* Scene::CreateObject(std::string_view name, Object* parent) {
    Object* o = ObjectTable::Allocate();
    o->name = std::string(name);
    o->scene_ = this;
    o->created_ = false;
    RegisterObject(o);
    if (parent) {
        o->parent_ = parent;
        parent->children_.push_back(o);
    } else {
        roots_.push_back(o);
    }
    std::vector<Object*> changed;
    o->SetActiveInHierarchy(parent ? parent->activeInHierarchy_ : true, changed);
    // A code-made object has no components yet; it counts as created so that components added to it
    // run their creation at once.
    o->created_ = o->activeInHierarchy_;
    o->activationDelivered_ = o->activeInHierarchy_;
    return o;
}

// Makes an object outside any scene: it is not registered, so no callbacks reach it. It can serve
// as a source for cloning and is released with DestroyStored.
Object* Scene::CreateStored(std::string_view name, Object* parent) {
    Object* o = ObjectTable::Allocate();
    o->name = std::string(name);
    if (parent) {
        o->parent_ = parent;
        parent->children_.push_back(o);
    }
    return o;
}

void Scene::DestroyStored(Object* root) {
    std::vector<Object*> all;
    root->CollectSubtree(all);
    // Backwards through a pre-order list, so children are freed before their parents.
    for (auto it = all.rbegin(); it != all.rend(); ++it) ObjectTable::Free(*it);
}

// Copies a tree without registering or activating it. All objects are made first, then their
// components, and only then are the component fields remapped, when each object of the tree has
// its copy in the map.
Object* Scene::CloneStored(const Object& source, Object* parent) {
    RefMap map;
    std::vector<std::pair<const Object*, Object*>> made;
    CloneTree(source, parent, nullptr, map, made);
    map.Seal();
    for (auto& [s, o] : made) {
        o->activeSelf_ = s->activeSelf_;
        for (const auto& c : s->components_) {
            auto copy = c->type_->Clone(*c);
            copy->object_ = o;
            o->components_.push_back(std::move(copy));
        }
    }
    for (auto& [s, o] : made) {
        for (auto& c : o->components_) {
            for (const auto& f : c->type_->fields) f->Remap(static_cast<Component*>(c.get()), map);
        }
    }
    // CloneTree records an object before its children, so the first pair holds the copy of the
    // source's root.
    return made.front().second;
}

void Scene::RegisterObject(Object* object) {
    ++structureVersion_;
    objects_.push_back(object);
}

void Scene::RegisterComponent(Component* c) {
    ++structureVersion_;
    components_.push_back(c);
    // Components without OnStart are queued as well, because Dispatch skips any whose started_
    // flag is not set, and StartPending is what sets it.
    pendingStart_.push_back(c);
    const uint32_t cb = c->type_->callbacks;
    if (cb & kCbPhysicsStep) physicsList_.push_back(c);
    if (cb & kCbFrame) frameList_.push_back(c);
    if (cb & kCbLateFrame) lateList_.push_back(c);
    if (cb & kCbOverlay) overlayList_.push_back(c);
}

// Brings each object's callbacks in line with its current state. activationDelivered_ records what
// the components were last told: if an early callback switches off a later object in the list,
// that object is no longer active when its turn comes and is skipped.
void Scene::Activated(const std::vector<Object*>& changed, bool active) {
    ++structureVersion_;
    // `changed` is in pre-order, so parents run before their children. Callbacks may change activity
    // again; each object is re-checked when its turn comes.
    for (Object* o : changed) {
        // An object waiting for destruction is no longer activated, but it still hears of a
        // deactivation.
        if (o->destroyPending_ && active) continue;
        if (active) {
            if (!o->activeInHierarchy_ || o->activationDelivered_) continue;
            o->activationDelivered_ = true;
            if (!o->created_) {
                // Set before the callbacks run, so OnCreate is not delivered again by a nested
                // activation or a later one.
                o->created_ = true;
                for (size_t i = 0; i < o->components_.size(); ++i) {
                    Component* c = o->components_[i].get();
                    if (c->type_->callbacks & kCbCreate) c->OnCreate();
                }
            }
            // Stops when a callback makes the object inactive.
            for (size_t i = 0; i < o->components_.size() && o->activeInHierarchy_; ++i) {
                Component* c = o->components_[i].get();
                if (c->enabled && (c->type_->callbacks & kCbActivate)) c->OnActivate();
            }
        } else {
            if (o->activeInHierarchy_ || !o->activationDelivered_) continue;
            o->activationDelivered_ = false;
            for (size_t i = 0; i < o->components_.size(); ++i) {
                Component* c = o->components_[i].get();
                if (c->enabled && (c->type_->callbacks & kCbDeactivate)) c->OnDeactivate();
            }
        }
    }
}

// Copies names, tags, layers and local poses, and records each source with its copy in pre-order.
// Components and the activeSelf_ flag are left to the caller, which needs the finished map first.
void Scene::CloneTree(const Object& src, Object* parent, Scene* scene, RefMap& map,
                      std::vector<std::pair<const Object*, Object*>>& made) {
    Object* o = ObjectTable::Allocate();
    o->name = src.name;
    o->tag = src.tag;
    o->layer = src.layer;
    o->GetTransform().localPosition = src.GetTransform().localPosition;
    o->GetTransform().localEulerAngles = src.GetTransform().localEulerAngles;
    o->GetTransform().localScale = src.GetTransform().localScale;
    map.Add(&src, o);
    made.emplace_back(&src, o);
    o->scene_ = scene;
    if (parent) {
        o->parent_ = parent;
        parent->children_.push_back(o);
    }
    for (Object* child : src.Children()) CloneTree(*child, o, scene, map, made);
}

// Copies several trees as one unit, in stages: objects, components, remapped references, parent
// and pose, registration, activation. The optional position and angles are in world space and
// apply to each root; without them a copy keeps its source's local values under the new parent.
std::vector<Object*> Scene::CloneInto(const std::vector<const Object*>& sources, Object* parent,
                                      const Vec3* position, const Vec3* euler) {
    RefMap map;
    std::vector<std::pair<const Object*, Object*>> made;
    std::vector<Object*> roots;
    // Every object first, so each reference target exists before the components are remapped.
    for (const Object* src : sources) {
        // The next entry in made will be this source's root, since CloneTree adds it before its
        // children.
        const size_t rootIndex = made.size();
        CloneTree(*src, nullptr, this, map, made);
        roots.push_back(made[rootIndex].second);
    }
    map.Seal();
    for (auto& [s, o] : made) {
        o->activeSelf_ = s->activeSelf_;
        o->components_.reserve(s->components_.size());
        for (const auto& c : s->components_) {
            auto copy = c->type_->Clone(*c);
            copy->object_ = o;
            o->components_.push_back(std::move(copy));
        }
    }
    for (auto& [s, o] : made) {
        for (auto& c : o->components_) {
            for (const auto& f : c->type_->fields) f->Remap(static_cast<Component*>(c.get()), map);
        }
    }
    for (Object* r : roots) {
        if (parent) {
            r->parent_ = parent;
            parent->children_.push_back(r);
        }
        // The parent is linked by now, so the world values are converted into its space.
        if (position) r->GetTransform().SetPosition(*position);
        if (euler) r->GetTransform().SetEulerAngles(*euler);
    }
    for (auto& [s, o] : made) {
        RegisterObject(o);
        if (!o->parent_) roots_.push_back(o);
        for (auto& c : o->components_) RegisterComponent(c.get());
    }
    std::vector<Object*> changed;
    const bool parentActive = parent ? parent->activeInHierarchy_ : true;
    for (Object* r : roots) r->SetActiveInHierarchy(parentActive, changed);
    // Left to the end so that an OnCreate or OnActivate finds all the copies wired and registered,
    // not just its own object.
    Activated(changed, true);
    return roots;
}

// The sources share one map, so references from one source tree to another lead to the copies too.
// Instantiating them one at a time would not connect them.
std::vector<Object*> Scene::InstantiateAll(const std::vector<const Object*>& sources) {
    return CloneInto(sources, nullptr, nullptr, nullptr);
}

Object* Scene::Instantiate(const Object& source, Object* parent) {
    return CloneInto({&source}, parent, nullptr, nullptr).front();
}

Object* Scene::Instantiate(const Object& source, const Vec3& position, const Vec3& eulerAngles, Object* parent) {
    return CloneInto({&source}, parent, &position, &eulerAngles).front();
}

// Flags the whole subtree at once but only queues its root; DestroyPending does the work. Null, an
// object from another scene and a repeated call are ignored. Until then Dispatch still calls the
// components, while trigger delivery and activation skip the object.
void Scene::Destroy(Object* object) {
    if (!object || object->destroyPending_ || object->scene_ != this) return;
    std::vector<Object*> subtree;
    object->CollectSubtree(subtree);
    for (Object* o : subtree) o->destroyPending_ = true;
    destroyQueue_.push_back(object);
    ++structureVersion_;
}

void Scene::MarkKeepAcrossReloads(Object* object) {
    // ReloadNow checks the flag on roots alone, so the object must be one; its world position and
    // rotation are kept.
    if (object->parent_) object->SetParent(nullptr, true);
    object->keepAcrossReloads_ = true;
}

// Adds a fresh copy of the prototype and removes nothing; ReloadNow clears the old objects first.
void Scene::Load() {
    InstantiateAll(prototype_);
    ++loadCount_;
}

// Runs OnStart once per component, when it is first found enabled on an active, created object.
// Those not ready go back in the queue ahead of newcomers, which keeps the order of registration.
void Scene::StartPending() {
    if (pendingStart_.empty()) return;
    // Starts may create objects; those wait for the next pass.
    std::vector<Component*> batch;
    batch.swap(pendingStart_);
    std::vector<Component*> keep;
    for (size_t i = 0; i < batch.size(); ++i) {
        Component* c = batch[i];
        if (c->dead_ || c->started_) continue;
        if (!c->enabled || !c->object_->activeInHierarchy_ || !c->object_->created_) {
            keep.push_back(c);
            continue;
        }
        c->started_ = true;
        if (c->type_->callbacks & kCbStart) c->OnStart();
    }
    keep.insert(keep.end(), pendingStart_.begin(), pendingStart_.end());
    pendingStart_.swap(keep);
}

void Scene::Dispatch(std::vector<Component*>& list, Step step) {
    // The count is taken up front, so components registered by a callback wait for the next
    // dispatch. Indexing is needed because such a registration can move the list's storage.
    const size_t n = list.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = list[i];
        if (c->dead_ || !c->started_ || !c->enabled || !c->object_->activeInHierarchy_) continue;
        (c->*step)();
    }
}

// Components act before the simulation, so what they change is part of the same step; trigger
// events follow once it is done. Without a physics world only the callbacks run.
void Scene::PhysicsStep() {
    StartPending();
    Dispatch(physicsList_, &Component::OnPhysicsStep);
    if (!physics) return;
    physics->Step(Time::kFixedStep);
    auto deliver = [](Object& self, Object& other, bool entry) {
        // Checked for each event, since an earlier one in the same report may have destroyed or
        // deactivated this object.
        if (self.destroyPending_ || !self.activeInHierarchy_) return;
        for (size_t i = 0; i < self.components_.size(); ++i) {
            Component* c = self.components_[i].get();
            if (!c->started_ || !c->enabled) continue;
            if (entry && (c->type_->callbacks & kCbTriggerEntry)) c->OnTriggerEntry(other);
            if (!entry && (c->type_->callbacks & kCbTriggerStay)) c->OnTriggerStay(other);
        }
    };
    physics->ReportTriggers([&](Object& s, Object& o) { deliver(s, o, true); },
                            [&](Object& s, Object& o) { deliver(s, o, false); });
}

void Scene::RunFrame(double frameSeconds) {
    Time& time = GameTime();
    time.BeginFrame(frameSeconds);

    StartPending();

    // Physics runs in fixed steps whatever the frame length: with 0.05 s collected, two steps of
    // 0.02 s run and 0.01 s carries over to the next frame.
    time.fixedAccumulator += time.deltaTime;
    int steps = 0;
    // The small tolerance keeps a frame of exactly 0.02 s from missing its step through float rounding.
    while (time.fixedAccumulator >= Time::kFixedStep - 1e-6f && steps < Time::kMaxStepsPerFrame) {
        time.fixedAccumulator -= Time::kFixedStep;
        PhysicsStep();
        ++steps;
    }
    // The tolerance can let a step run on slightly too little time, which leaves a tiny negative
    // rest.
    if (time.fixedAccumulator < 0) time.fixedAccumulator = 0;
    // After a frame that used up its steps, at most one step's worth of time is carried over, so a
    // long stall does not fill the following frames with catch-up steps.
    if (steps == Time::kMaxStepsPerFrame) time.fixedAccumulator = std::min(time.fixedAccumulator, Time::kFixedStep);

    // Starts what the physics steps created, so it takes part in this frame's callbacks.
    StartPending();
    Dispatch(frameList_, &Component::OnFrame);
    Dispatch(lateList_, &Component::OnLateFrame);

    // After the updates, so objects destroyed during them stay allocated while callbacks run, and
    // before drawing, so they are gone from the picture.
    DestroyPending();
    if (reloadRequested_) ReloadNow();

    Redraw();
}

// Overlays come after the scene is rendered. No time passes here.
void Scene::Redraw() {
    if (render) render();
    Dispatch(overlayList_, &Component::OnOverlay);
}

// Works in phases: callbacks for every doomed object, then marking, unlinking, compacting and
// freeing. While the callbacks run, all the objects are still allocated and linked, so one may
// look at another that is also going.
void Scene::DestroyPending() {
    if (destroyQueue_.empty()) return;
    std::vector<Object*> doomed;
    // Destruction callbacks may destroy more; the loop picks those up too.
    for (size_t qi = 0; qi < destroyQueue_.size(); ++qi) {
        Object* root = destroyQueue_[qi];
        // A child queued before its parent has been dealt with by the time the parent's subtree is
        // walked.
        if (root->destroyDelivered_) continue;
        std::vector<Object*> subtree;
        root->CollectSubtree(subtree);
        // Children hear of it before their parents.
        for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
            Object* o = *it;
            if (o->destroyDelivered_) continue;
            o->destroyDelivered_ = true;
            doomed.push_back(o);
            // Only an object whose activation was delivered gets OnDeactivate, and only a created
            // one gets OnDestroy, so the calls pair up with the earlier ones.
            if (o->activationDelivered_) {
                o->activationDelivered_ = false;
                for (size_t i = 0; i < o->components_.size(); ++i) {
                    Component* c = o->components_[i].get();
                    if (c->enabled && (c->type_->callbacks & kCbDeactivate)) c->OnDeactivate();
                }
            }
            if (o->created_) {
                for (size_t i = 0; i < o->components_.size(); ++i) {
                    Component* c = o->components_[i].get();
                    if (c->type_->callbacks & kCbDestroy) c->OnDestroy();
                }
            }
        }
    }
    destroyQueue_.clear();
    ++structureVersion_;

    for (Object* o : doomed) {
        for (auto& c : o->components_) c->dead_ = true;
    }
    // Detach the top of each doomed subtree from survivors; inner links die with the objects.
    for (Object* o : doomed) {
        if (o->parent_ && !o->parent_->destroyDelivered_) {
            auto& siblings = o->parent_->children_;
            siblings.erase(std::find(siblings.begin(), siblings.end(), o));
        }
    }
    // Must come before the freeing, because the filters read the flags from the objects and
    // components themselves.
    Compact();
    for (Object* o : doomed) ObjectTable::Free(o);
}

// Removes dead entries from every list. remove_if keeps the order of the rest, so callbacks go on
// running in order of registration.
void Scene::Compact() {
    auto deadObject = [](Object* o) { return o->destroyDelivered_; };
    objects_.erase(std::remove_if(objects_.begin(), objects_.end(), deadObject), objects_.end());
    roots_.erase(std::remove_if(roots_.begin(), roots_.end(), deadObject), roots_.end());
    auto deadComponent = [](Component* c) { return c->dead_; };
    for (auto* list : {&components_, &pendingStart_, &physicsList_, &frameList_, &lateList_, &overlayList_}) {
        list->erase(std::remove_if(list->begin(), list->end(), deadComponent), list->end());
    }
}

void Scene::ReloadNow() {
    // Cleared first, so a reload requested by a callback during this one is kept for the end of
    // the next frame.
    reloadRequested_ = false;
    std::vector<Object*> roots = roots_;
    for (Object* r : roots) {
        if (!r->keepAcrossReloads_) Destroy(r);
    }
    // Finishes the old objects' callbacks and frees them before Load creates the new ones, so the
    // two sets do not overlap.
    DestroyPending();
    Load();
    ReturnFreeMemory();
}

// Returns the first active match in order of registration. An object merely queued for destruction
// is still found; it drops out once its destruction callbacks begin.
Object* Scene::FindWithTag(TagId tag) const {
    for (Object* o : objects_) {
        if (o->tag == tag && o->activeInHierarchy_ && !o->destroyDelivered_) return o;
    }
    return nullptr;
}

Object* Scene::FindWithTag(std::string_view tag) const {
    // Uses Find, not Intern, so asking for an unknown tag does not add it.
    const TagId id = TagTable::Find(tag);
    return id < 0 ? nullptr : FindWithTag(id);
}

// Appends to out without clearing it, so results of several calls can be gathered.
void Scene::FindAllWithTag(TagId tag, std::vector<Object*>& out) const {
    for (Object* o : objects_) {
        if (o->tag == tag && o->activeInHierarchy_ && !o->destroyDelivered_) out.push_back(o);
    }
}

// Inactive roots are found too; among equal names the earliest in the list wins.
Object* Scene::FindRoot(std::string_view name) const {
    for (Object* o : roots_)
        if (o->name == name) return o;
    return nullptr;
}

}  // namespace bg
