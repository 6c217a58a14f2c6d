#pragma once

// The scene graph: objects, their transforms and components, handles to them, and the lifecycle.
//
// Lifecycle of one frame (Scene::RunFrame), in this order:
//   1. start: every component that is enabled on an active object and has not started yet runs
//      OnStart, in creation order;
//   2. fixed physics steps, as many as the accumulated frame time asks (0.02 s each, at most
//      Time::kMaxStepsPerFrame). Each step is: components created since the last start pass start
//      (step 1 again), every component's OnPhysicsStep, the physics world's step, then trigger
//      entry reports, then trigger stay reports;
//   3. start again for components created during the physics steps, then every component's OnFrame;
//   4. every component's OnLateFrame;
//   5. destruction: objects destroyed this frame run OnDeactivate (if active) and OnDestroy,
//      children before parents; their handles read empty from here on;
//   6. a requested scene reload happens here;
//   7. rendering (Scene::render hook), then every component's OnOverlay.
//
// Within each step, components run in creation order; a component created during a step does not
// join that step: it joins the next step of its kind, after its start. An object copied during the
// frame step therefore starts before its first frame step, which is the next frame's.
//
// "At creation" (OnCreate) runs once, when an object is created active or first becomes active;
// "on activation" (OnActivate) each time it becomes active in the hierarchy, right after OnCreate the
// first time. Deactivation runs OnDeactivate. These run at the moment of the change.
//
// Handles (ObjectRef, Ref<T>, TransformRef) name an object by slot and generation. They stay valid
// until the end of the frame in which the object is destroyed and read as empty afterwards; a slot is
// never reused with the same generation, so a stale handle can never reach a new object.

#include "platform/math.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace bg {

class Object;
class Component;
class Scene;
class FieldInfo;
class RefMap;
struct ComponentType;

// ---- Tags and layers -----------------------------------------------------------------------------

using TagId = int32_t;
constexpr TagId kUntagged = 0;

// Tags are interned texts; comparison is exact and case-sensitive.
class TagTable {
public:
    static TagId Intern(std::string_view name);
    // -1 when the name was never interned.
    static TagId Find(std::string_view name);
    static const std::string& Name(TagId id);
    static bool IsKnown(std::string_view name) { return Find(name) >= 0; }
};

// Up to 32 named layers; content declares the names and which pairs collide.
class LayerTable {
public:
    static void Reset();
    static int Add(std::string_view name);  // returns the index, or -1 when full
    static int Find(std::string_view name);  // -1 when unknown
    static const std::string& Name(int index);
    static int Count();
    static uint32_t Mask(std::initializer_list<std::string_view> names);
    // Changes whenever the table is reset or a name is added: a mask found by name stands until then.
    static uint32_t Version();
};

// A mask of named layers, looked up again only when the layer table changed (content lays it out once):
// for masks asked for in every frame.
class LayerMask {
public:
    LayerMask(std::initializer_list<std::string_view> names) : names_(names) {}
    uint32_t Get() const;

private:
    std::vector<std::string_view> names_;
    mutable uint32_t version_ = 0;
    mutable uint32_t mask_ = 0;
};

// ---- Handles -------------------------------------------------------------------------------------

struct ObjectId {
    uint32_t index = 0;
    uint32_t generation = 0;  // 0 is never a live generation: a default id is empty
    bool operator==(const ObjectId&) const = default;
};

class ObjectRef {
public:
    ObjectRef() = default;
    ObjectRef(std::nullptr_t) {}
    ObjectRef(const Object* object);  // NOLINT: a raw object converts to its handle

    Object* Get() const;
    Object* operator->() const { return Get(); }
    Object& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const ObjectRef& other) const { return Get() == other.Get(); }
    ObjectId Id() const { return id_; }

private:
    ObjectId id_;
};

// A handle to a component: empty once its object is destroyed.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* component);  // NOLINT

    T* Get() const;
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    ObjectRef ObjectHandle() const { return object_; }

private:
    ObjectRef object_;
    T* component_ = nullptr;
};

class Transform;
class TransformRef {
public:
    TransformRef() = default;
    TransformRef(std::nullptr_t) {}
    TransformRef(const Transform* t);  // NOLINT
    TransformRef(const Object* o) : object_(o) {}  // NOLINT
    Transform* Get() const;
    Transform* operator->() const { return Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    ObjectRef ObjectHandle() const { return object_; }

private:
    ObjectRef object_;
};

// ---- Transform -----------------------------------------------------------------------------------

class Transform {
public:
    Vec3 localPosition{0, 0, 0};
    Vec3 localEulerAngles{0, 0, 0};  // degrees, applied z, x, y
    Vec3 localScale{1, 1, 1};

    Object& GetObject() const { return *object_; }
    Transform* Parent() const;

    Mat4 LocalMatrix() const;
    Mat4 WorldMatrix() const;
    Quat LocalRotation() const { return QuatFromEuler(localEulerAngles); }
    Quat WorldRotation() const;

    Vec3 Position() const;
    void SetPosition(const Vec3& world);
    Vec3 EulerAngles() const { return EulerFromQuat(WorldRotation()); }
    void SetEulerAngles(const Vec3& worldDegrees);
    Vec3 LossyScale() const;

    Vec3 Forward() const { return WorldRotation() * Vec3(0, 0, 1); }
    Vec3 Right() const { return WorldRotation() * Vec3(1, 0, 0); }
    Vec3 Up() const { return WorldRotation() * Vec3(0, 1, 0); }

    Vec3 TransformPoint(const Vec3& local) const { return Vec3(WorldMatrix() * Vec4(local, 1)); }
    Vec3 InverseTransformPoint(const Vec3& world) const;

private:
    friend class Object;
    Object* object_ = nullptr;
    // LocalMatrix as last made and the fields it was made from: most objects keep theirs frame after frame,
    // and the renderer and the game ask for every object's matrices each frame.
    mutable Vec3 madePosition_{0, 0, 0}, madeEuler_{0, 0, 0}, madeScale_{1, 1, 1};
    mutable Mat4 madeLocal_{1};
};

// ---- Components ----------------------------------------------------------------------------------

// Which lifecycle calls a component type overrides; found at registration so the scene only
// dispatches to components that do something in a step.
enum Callback : uint32_t {
    kCbCreate = 1u << 0,
    kCbActivate = 1u << 1,
    kCbDeactivate = 1u << 2,
    kCbStart = 1u << 3,
    kCbPhysicsStep = 1u << 4,
    kCbTriggerEntry = 1u << 5,
    kCbTriggerStay = 1u << 6,
    kCbFrame = 1u << 7,
    kCbLateFrame = 1u << 8,
    kCbDestroy = 1u << 9,
    kCbOverlay = 1u << 10,
};

class Component {
public:
    Component() = default;
    // Copying copies the content-visible state only; the copy belongs to no object yet.
    Component(const Component& other) : enabled(other.enabled), type_(other.type_) {}
    Component& operator=(const Component&) = delete;
    virtual ~Component() = default;

    virtual void OnCreate() {}
    virtual void OnActivate() {}
    virtual void OnDeactivate() {}
    virtual void OnStart() {}
    virtual void OnPhysicsStep() {}
    virtual void OnTriggerEntry(Object& /*other*/) {}
    virtual void OnTriggerStay(Object& /*other*/) {}
    virtual void OnFrame() {}
    virtual void OnLateFrame() {}
    virtual void OnDestroy() {}
    virtual void OnOverlay() {}
    // Checked once after content loads, after the rules declared on the fields: a non-empty text is a
    // content fault reported with the object and component. Only for what spans several fields, components
    // or objects (a state the Animator beside it must have, a child the component drives).
    virtual std::string CheckContent() const { return {}; }

    Object& GetObject() const { return *object_; }
    Transform& GetTransform() const;
    const ComponentType& Type() const { return *type_; }
    bool Started() const { return started_; }
    // Enabled on an object that is active in the hierarchy.
    bool IsActiveAndEnabled() const;

    template <class T>
    T* Get() const;
    template <class T>
    T* GetInChildren(bool includeInactive = false) const;

    bool enabled = true;

private:
    friend class Object;
    friend class Scene;
    friend struct ComponentType;
    Object* object_ = nullptr;
    const ComponentType* type_ = nullptr;
    bool started_ = false;
    bool dead_ = false;
};

// ---- Objects -------------------------------------------------------------------------------------

class Object {
public:
    ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    std::string name;
    TagId tag = kUntagged;
    int layer = 0;

    Transform& GetTransform() { return transform_; }
    const Transform& GetTransform() const { return transform_; }
    ObjectId Id() const { return id_; }
    ObjectRef Handle() const { return ObjectRef(this); }

    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    bool CompareTag(std::string_view tagName) const;
    const std::string& TagName() const { return TagTable::Name(tag); }
    void SetTag(std::string_view tagName) { tag = TagTable::Intern(tagName); }

    Object* Parent() const { return parent_; }
    const std::vector<Object*>& Children() const { return children_; }
    // Reparents; keeps the world position when worldPositionStays, otherwise keeps local values.
    void SetParent(Object* parent, bool worldPositionStays = false);
    // Child by path of names separated by '/', relative to this object.
    Object* FindChild(std::string_view path) const;
    // "Root/Child/Grandchild"
    std::string Path() const;
    Object* Root();

    template <class T>
    T* Get() const;
    template <class T>
    T* GetInChildren(bool includeInactive = false) const;
    template <class T>
    void GetAllInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    Component* GetByType(const ComponentType& type) const;
    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

    template <class T>
    T* Add();
    Component* AddComponent(std::unique_ptr<Component> component);

    // Stored objects (templates and the scene's prototype) never run; only their copies do.
    bool IsStored() const { return scene_ == nullptr; }
    bool IsDestroyed() const { return destroyPending_; }
    Scene* GetScene() const { return scene_; }
    bool KeepAcrossReloads() const { return keepAcrossReloads_; }

private:
    friend class Scene;
    friend class ObjectTable;
    Object() { transform_.object_ = this; }

    void SetActiveInHierarchy(bool parentActive, std::vector<Object*>& changed);
    void CollectSubtree(std::vector<Object*>& out);

    std::string DebugName() const;

    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
    std::vector<Object*> children_;
    Object* parent_ = nullptr;
    Scene* scene_ = nullptr;
    ObjectId id_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool created_ = false;
    bool activationDelivered_ = false;  // OnActivate delivered for the current active period
    bool destroyPending_ = false;
    bool destroyDelivered_ = false;
    bool keepAcrossReloads_ = false;
};

// Process-wide table of every object, live or stored, so handles resolve without knowing the scene.
class ObjectTable {
public:
    // Inline: handles are resolved everywhere, many times a frame.
    static Object* Resolve(ObjectId id) {
        if (id.index == 0 || id.index >= slotCount_) return nullptr;
        const Slot& s = slots_[id.index];
        return s.generation == id.generation ? s.object : nullptr;
    }
    static Object* Allocate();
    static void Free(Object* object);
    static size_t LiveCount();

    struct Slot {
        Object* object = nullptr;
        uint32_t generation = 0;
    };

private:
    // The table's slots where Allocate last left them; constant-initialised, so a handle resolved before
    // any object exists reads empty.
    static constinit inline const Slot* slots_ = nullptr;
    static constinit inline uint32_t slotCount_ = 0;
};

inline Object* ObjectRef::Get() const {
    return id_.generation ? ObjectTable::Resolve(id_) : nullptr;
}

// ---- Physics hook --------------------------------------------------------------------------------

// The scene drives a physics world through this hook; the real one comes from the physics service.
class Physics;
class PhysicsHook {
public:
    virtual ~PhysicsHook() = default;
    // The hook as the physics service, for Physics::Current without a dynamic cast in every query.
    virtual Physics* AsPhysics() { return nullptr; }
    virtual void Step(float seconds) = 0;
    // Reports overlaps that began during the last step (entry) and all that last (stay).
    virtual void ReportTriggers(const std::function<void(Object& self, Object& other)>& entry,
                                const std::function<void(Object& self, Object& other)>& stay) = 0;
};

// ---- Scene ---------------------------------------------------------------------------------------

class Scene {
public:
    Scene();
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // The running scene that the game's components reach through the static finders.
    static Scene* Current();
    void MakeCurrent();

    Object* CreateObject(std::string_view name, Object* parent = nullptr);
    // Creates a stored object: it holds values but never runs (templates, prototypes).
    static Object* CreateStored(std::string_view name, Object* parent = nullptr);
    static void DestroyStored(Object* root);
    // A stored deep copy of a stored object (a template placed in the scene's prototype), references inside
    // the copy pointed at the copy.
    static Object* CloneStored(const Object& source, Object* parent = nullptr);

    // Deep-copies a stored or live object (hierarchy, components, field values). References inside the
    // copied hierarchy are pointed at the copies; references outside stay as they were. Creation runs for
    // the copy before this returns, so the caller can set fields before start.
    Object* Instantiate(const Object& source, Object* parent = nullptr);
    Object* Instantiate(const Object& source, const Vec3& position, const Vec3& eulerAngles,
                        Object* parent = nullptr);
    // Copies several roots with one reference map (references between them land on the copies).
    std::vector<Object*> InstantiateAll(const std::vector<const Object*>& sources);

    // Marks the object and its children; they go at the end of the frame.
    void Destroy(Object* object);
    void MarkKeepAcrossReloads(Object* object);

    // The stored roots copied at every (re)load.
    void SetPrototype(std::vector<const Object*> roots) { prototype_ = std::move(roots); }
    // Builds the scene from the prototype now (the first load).
    void Load();
    // Reload at the end of the current frame: every object not kept is destroyed, the scene is built anew.
    void RequestReload() { reloadRequested_ = true; }
    bool ReloadRequested() const { return reloadRequested_; }
    int LoadCount() const { return loadCount_; }
    // Changes whenever an object is made, activated, deactivated, reparented or marked for destruction, or
    // gains a component: a view of which live objects carry which components holds while it stays.
    uint64_t StructureVersion() const { return structureVersion_; }

    // One frame of the lifecycle with the given raw frame time in seconds.
    void RunFrame(double frameSeconds);
    // Draws the scene as it stands without stepping it: what a paused window shows.
    void Redraw();

    // Finders; they see only objects active in the hierarchy, in creation order.
    Object* FindWithTag(TagId tag) const;
    Object* FindWithTag(std::string_view tag) const;
    void FindAllWithTag(TagId tag, std::vector<Object*>& out) const;
    template <class T>
    T* FindComponent() const;
    template <class T>
    void FindComponents(std::vector<T*>& out) const;
    // Root objects of the scene by name (active or not).
    Object* FindRoot(std::string_view name) const;
    const std::vector<Object*>& Roots() const { return roots_; }
    const std::vector<Object*>& Objects() const { return objects_; }

    PhysicsHook* physics = nullptr;
    std::function<void()> render;

    // For the lifecycle order tests and benchmarks.
    size_t ComponentCount() const { return components_.size(); }

private:
    friend class Object;
    using Step = void (Component::*)();

    static void CloneTree(const Object& src, Object* parent, Scene* scene, RefMap& map,
                          std::vector<std::pair<const Object*, Object*>>& made);
    std::vector<Object*> CloneInto(const std::vector<const Object*>& sources, Object* parent, const Vec3* position,
                                   const Vec3* euler);
    void RegisterObject(Object* object);
    void RegisterComponent(Component* component);
    void RunCreation(Object* root);
    void Activated(const std::vector<Object*>& changed, bool active);
    void StartPending();
    void Dispatch(std::vector<Component*>& list, Step step);
    void PhysicsStep();
    void DestroyPending();
    void Compact();
    void ReloadNow();

    std::vector<Object*> objects_;  // live objects in creation order
    std::vector<Object*> roots_;
    std::vector<Component*> components_;  // creation order
    std::vector<Component*> pendingStart_;
    std::vector<Component*> physicsList_, frameList_, lateList_, overlayList_, triggerList_;
    std::vector<Object*> destroyQueue_;
    std::vector<const Object*> prototype_;
    bool reloadRequested_ = false;
    int loadCount_ = 0;
    uint64_t structureVersion_ = 0;
};

// ---- Component types and their fields --------------------------------------------------------------

// A public operation that content calls by name (animation events, buttons). It takes no argument or one
// whole number or flag, which the caller passes as an int (a flag is true when non-zero).
struct ComponentOperation {
    std::string name;
    std::function<void(Component&, int)> call;
};

// A component type that must sit beside another on the same object (FieldList::Needs).
struct ComponentNeed {
    const char* name;
    bool (*present)(const Object& object);
};

struct ComponentType {
    std::string name;
    uint32_t callbacks = 0;
    std::unique_ptr<Component> (*create)() = nullptr;
    std::unique_ptr<Component> (*clone)(const Component&) = nullptr;
    // Declared once per type (platform/fields.h); drives loading, dumping and reference remapping.
    std::vector<std::shared_ptr<const FieldInfo>> fields;
    // Declared next to the fields (FieldList::Operation); called through CallOperation (platform/fields.h).
    std::vector<ComponentOperation> operations;
    // Checked by the loader with the fields: components this one drives on its own object.
    std::vector<ComponentNeed> needs;

    std::unique_ptr<Component> Create() const {
        auto c = create();
        c->type_ = this;
        return c;
    }
    std::unique_ptr<Component> Clone(const Component& source) const {
        auto c = clone(source);
        c->type_ = this;
        return c;
    }
};

namespace detail {
// A component type overrides a lifecycle call when the name, looked up in T, is not Component's.
#define BG_OVERRIDES(T, fn) (!std::is_same_v<decltype(&T::fn), decltype(&Component::fn)>)
template <class T>
constexpr uint32_t CallbackMask() {
    uint32_t m = 0;
    if (BG_OVERRIDES(T, OnCreate)) m |= kCbCreate;
    if (BG_OVERRIDES(T, OnActivate)) m |= kCbActivate;
    if (BG_OVERRIDES(T, OnDeactivate)) m |= kCbDeactivate;
    if (BG_OVERRIDES(T, OnStart)) m |= kCbStart;
    if (BG_OVERRIDES(T, OnPhysicsStep)) m |= kCbPhysicsStep;
    if (BG_OVERRIDES(T, OnTriggerEntry)) m |= kCbTriggerEntry;
    if (BG_OVERRIDES(T, OnTriggerStay)) m |= kCbTriggerStay;
    if (BG_OVERRIDES(T, OnFrame)) m |= kCbFrame;
    if (BG_OVERRIDES(T, OnLateFrame)) m |= kCbLateFrame;
    if (BG_OVERRIDES(T, OnDestroy)) m |= kCbDestroy;
    if (BG_OVERRIDES(T, OnOverlay)) m |= kCbOverlay;
    return m;
}
#undef BG_OVERRIDES
}  // namespace detail

// The type record of T, made on first use under the name T::kTypeName. Field declarations are added by
// ComponentRegistry::Register<T>() (platform/fields.h).
template <class T>
ComponentType& MutableTypeOf() {
    static ComponentType type = [] {
        ComponentType t;
        t.name = T::kTypeName;
        t.callbacks = detail::CallbackMask<T>();
        t.create = []() -> std::unique_ptr<Component> { return std::make_unique<T>(); };
        t.clone = [](const Component& c) -> std::unique_ptr<Component> {
            return std::make_unique<T>(static_cast<const T&>(c));
        };
        return t;
    }();
    return type;
}

template <class T>
const ComponentType& TypeOf() {
    return MutableTypeOf<T>();
}

// ---- Template definitions ------------------------------------------------------------------------

template <class T>
Ref<T>::Ref(T* component) : object_(component ? &component->GetObject() : nullptr), component_(component) {}

template <class T>
T* Ref<T>::Get() const {
    return object_.Get() ? component_ : nullptr;
}

template <class T>
T* Object::Get() const {
    const ComponentType* type = &TypeOf<T>();
    for (const auto& c : components_) {
        if (&c->Type() == type) return static_cast<T*>(c.get());
    }
    return nullptr;
}

template <class T>
T* Object::GetInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_ && !IsStored()) return nullptr;
    if (T* own = Get<T>()) return own;
    for (Object* child : children_) {
        if (T* found = child->GetInChildren<T>(includeInactive)) return found;
    }
    return nullptr;
}

template <class T>
void Object::GetAllInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_ && !IsStored()) return;
    const ComponentType* type = &TypeOf<T>();
    for (const auto& c : components_) {
        if (&c->Type() == type) out.push_back(static_cast<T*>(c.get()));
    }
    for (Object* child : children_) child->GetAllInChildren<T>(out, includeInactive);
}

template <class T>
T* Object::Add() {
    return static_cast<T*>(AddComponent(TypeOf<T>().Create()));
}

template <class T>
T* Component::Get() const {
    return object_->Get<T>();
}

template <class T>
T* Component::GetInChildren(bool includeInactive) const {
    return object_->GetInChildren<T>(includeInactive);
}

template <class T>
T* Scene::FindComponent() const {
    const ComponentType* type = &TypeOf<T>();
    for (Component* c : components_) {
        if (!c->dead_ && &c->Type() == type && c->object_->ActiveInHierarchy()) return static_cast<T*>(c);
    }
    return nullptr;
}

template <class T>
void Scene::FindComponents(std::vector<T*>& out) const {
    const ComponentType* type = &TypeOf<T>();
    for (Component* c : components_) {
        if (!c->dead_ && &c->Type() == type && c->object_->ActiveInHierarchy()) out.push_back(static_cast<T*>(c));
    }
}

}  // namespace bg
