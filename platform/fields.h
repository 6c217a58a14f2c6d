#pragma once

// Field declarations. Each component type (and each plain record used inside one) declares its fields
// once, in a static Describe function:
//
//     static void Describe(FieldList<ScrBomb>& f) {
//         f.Add("Timer", &ScrBomb::Timer);
//         f.Add("Explosion", &ScrBomb::Explosion);
//     }
//
// That one list drives content loading (names and types checked, unknown names rejected), the scene
// dump, test fixtures, and the remapping of references when a hierarchy is copied. A field's default
// is its member initialiser, read off a default-constructed instance.
//
// Rules chain onto the Add. The loader checks them on every loaded object once its references are
// resolved (defaults included), before the component's CheckContent, and stops with one line naming file,
// object path and field: "scene.json: Dungeon: ScrDungeon.MaxSize: 100000 is out of range (3 to 15)".
//
//     f.Add("MaxSize", &ScrDungeon::MaxSize).Range(3, 15);       // inclusive; ints and floats
//     f.Add("Count", &ScrThing::Count).Min(0);                   // at least
//     f.Add("Speed", &ScrThing::Speed).Above(0.0f);              // strictly above (also rejects NaN)
//     f.Add("Bomb", &ScrPlayer::Bomb).Required();                // a reference that must be set; on an
//                                                                // array: every entry must be set
//     f.Add("Blocks", &ScrDungeon::Blocks).MinCount(6);          // arrays: at least n entries
//     f.Add("StartPart", &ScrExplosion::StartPart).Count(4);     // arrays: exactly n entries
//     f.Add("Target", &ScrPlayer::Target).With<ScrTarget>();     // a set reference names an object
//                                                                // carrying that component
//     f.Add("BuyButton", &ScrShopMenu::BuyButton).WithInChildren<bg::UiText>();  // ... on it or below
//     f.Add("Layers", &Camera::layers).Known("layer", IsLayer);  // texts a lookup must know
//
// With and WithInChildren pass an unset reference: chain Required to refuse it. On an array, every rule
// but MinCount and Count applies to each entry. Rules on the fields of a record apply inside arrays of that
// record ("ScrPrizeCage.Rewards[2].Object: is not set"). CheckContent keeps only what spans several
// fields or objects. A component that drives another on its own object says so with f.Needs<T>() (below).

#include "platform/scene.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <concepts>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace bg {

// Ordered, so dumps keep declared order and content errors follow the order of the file.
using Json = nlohmann::ordered_json;

// Maps objects of a copied hierarchy to their copies.
class RefMap {
public:
    void Add(const Object* source, Object* copy) { pairs_.emplace_back(source, copy); }
    void Seal() { std::sort(pairs_.begin(), pairs_.end()); }
    // The copy of source, or source itself when it lies outside the copied hierarchy.
    Object* Map(Object* source) const;

private:
    std::vector<std::pair<const Object*, Object*>> pairs_;
};

// Resolves the texts that name objects and templates while content loads.
class ContentResolver {
public:
    virtual ~ContentResolver() = default;
    // An object by path inside the document being loaded ("Root/Child").
    virtual Object* ResolveObject(std::string_view path) = 0;
    virtual Object* ResolveTemplate(std::string_view name) = 0;
    // Extension point for named resources (clips, models, sprites, animation states): returns false when
    // the kind is unknown or the name is not found.
    virtual bool ResolveNamed(std::string_view kind, std::string_view name, const void** out) = 0;
};

// Carries the error of a failed load and the work that waits for every object to exist.
class LoadContext {
public:
    // "expected a number, got \"fast\""
    bool Fail(std::string message) {
        if (error.empty()) error = std::move(message);
        return false;
    }
    void Defer(std::function<bool(ContentResolver&, LoadContext&)> fixup, std::string fieldPath);
    // Runs the deferred fixups; false with `error` and `errorField` set at the first failure.
    bool RunDeferred(ContentResolver& resolver);

    std::string error;
    // The field path within the component of the failing deferred fixup.
    std::string errorField;
    std::string errorObject;
    // Set by the loader before each component's fields so deferred errors can name their place.
    std::string currentObject;
    std::string currentField;

private:
    struct Deferred {
        std::function<bool(ContentResolver&, LoadContext&)> fixup;
        std::string object;
        std::string field;
    };
    std::vector<Deferred> deferred_;
};

// ---- Field traits: one specialisation per value type ---------------------------------------------

template <class V, class Enable = void>
struct FieldTraits;

std::string JsonKind(const Json& j);

template <>
struct FieldTraits<bool> {
    static constexpr const char* kName = "bool";
    static bool Load(const Json& j, bool& v, LoadContext& ctx) {
        if (!j.is_boolean()) return ctx.Fail("expected true or false, got " + JsonKind(j));
        v = j.get<bool>();
        return true;
    }
    static Json Dump(const bool& v) { return v; }
    static void Remap(bool&, const RefMap&) {}
};

template <>
struct FieldTraits<int> {
    static constexpr const char* kName = "int";
    static bool Load(const Json& j, int& v, LoadContext& ctx);
    static Json Dump(const int& v) { return v; }
    static void Remap(int&, const RefMap&) {}
};

template <>
struct FieldTraits<float> {
    static constexpr const char* kName = "float";
    static bool Load(const Json& j, float& v, LoadContext& ctx);
    static Json Dump(const float& v);
    static void Remap(float&, const RefMap&) {}
};

template <>
struct FieldTraits<std::string> {
    static constexpr const char* kName = "text";
    static bool Load(const Json& j, std::string& v, LoadContext& ctx) {
        if (!j.is_string()) return ctx.Fail("expected a text, got " + JsonKind(j));
        v = j.get<std::string>();
        return true;
    }
    static Json Dump(const std::string& v) { return v; }
    static void Remap(std::string&, const RefMap&) {}
};

template <int N>
bool LoadFloats(const Json& j, float* out, LoadContext& ctx) {
    if (!j.is_array() || j.size() != N)
        return ctx.Fail("expected an array of " + std::to_string(N) + " numbers, got " + JsonKind(j));
    for (int i = 0; i < N; ++i) {
        if (!j[i].is_number()) return ctx.Fail("expected an array of numbers, got " + JsonKind(j[i]) + " inside");
        out[i] = j[i].get<float>();
    }
    return true;
}
Json DumpFloats(const float* v, int n);

template <>
struct FieldTraits<Vec2> {
    static constexpr const char* kName = "vector2";
    static bool Load(const Json& j, Vec2& v, LoadContext& ctx) { return LoadFloats<2>(j, &v.x, ctx); }
    static Json Dump(const Vec2& v) { return DumpFloats(&v.x, 2); }
    static void Remap(Vec2&, const RefMap&) {}
};
template <>
struct FieldTraits<Vec3> {
    static constexpr const char* kName = "vector3";
    static bool Load(const Json& j, Vec3& v, LoadContext& ctx) { return LoadFloats<3>(j, &v.x, ctx); }
    static Json Dump(const Vec3& v) { return DumpFloats(&v.x, 3); }
    static void Remap(Vec3&, const RefMap&) {}
};
template <>
struct FieldTraits<Vec4> {
    static constexpr const char* kName = "colour";
    static bool Load(const Json& j, Vec4& v, LoadContext& ctx) { return LoadFloats<4>(j, &v.x, ctx); }
    static Json Dump(const Vec4& v) { return DumpFloats(&v.x, 4); }
    static void Remap(Vec4&, const RefMap&) {}
};

// A scene object (by path) or, for fields declared as templates, a stored template (by name).
template <>
struct FieldTraits<ObjectRef> {
    static constexpr const char* kName = "object";
    static bool Load(const Json& j, ObjectRef& v, LoadContext& ctx);
    static Json Dump(const ObjectRef& v);
    static void Remap(ObjectRef& v, const RefMap& map) { v = map.Map(v.Get()); }
};

// A stored object template named by its file in templates/. Copies are made with Scene::Instantiate.
struct TemplateRef {
    ObjectRef object;
    Object* Get() const { return object.Get(); }
    explicit operator bool() const { return object.Get() != nullptr; }
};
template <>
struct FieldTraits<TemplateRef> {
    static constexpr const char* kName = "template";
    static bool Load(const Json& j, TemplateRef& v, LoadContext& ctx);
    static Json Dump(const TemplateRef& v);
    // Templates are never part of a copied hierarchy: a copy refers to the same template.
    static void Remap(TemplateRef&, const RefMap&) {}
};

// Reads a path (or null) and assigns the resolved object once every object of the document exists.
bool LoadObjectPath(const Json& j, LoadContext& ctx, std::function<void(Object*)> assign);

template <>
struct FieldTraits<TransformRef> {
    static constexpr const char* kName = "transform";
    static bool Load(const Json& j, TransformRef& v, LoadContext& ctx) {
        return LoadObjectPath(j, ctx, [&v](Object* o) { v = TransformRef(o); });
    }
    static Json Dump(const TransformRef& v) { return FieldTraits<ObjectRef>::Dump(v.ObjectHandle()); }
    static void Remap(TransformRef& v, const RefMap& map) {
        v = TransformRef(map.Map(v.ObjectHandle().Get()));
    }
};

// Component references name the object by path; the component of that type must be on it.
template <class T>
struct FieldTraits<Ref<T>> {
    static constexpr const char* kName = "component";
    static bool Load(const Json& j, Ref<T>& v, LoadContext& ctx) {
        if (j.is_null()) {
            v = nullptr;
            return true;
        }
        if (!j.is_string()) return ctx.Fail("expected an object path, got " + JsonKind(j));
        std::string path = j.get<std::string>();
        ctx.Defer(
            [&v, path](ContentResolver& r, LoadContext& c) {
                Object* o = r.ResolveObject(path);
                if (!o) return c.Fail("no object at path \"" + path + "\"");
                T* comp = o->Get<T>();
                if (!comp) return c.Fail("object \"" + path + "\" has no " + std::string(T::kTypeName));
                v = Ref<T>(comp);
                return true;
            },
            "");
        return true;
    }
    static Json Dump(const Ref<T>& v) { return FieldTraits<ObjectRef>::Dump(v.ObjectHandle()); }
    static void Remap(Ref<T>& v, const RefMap& map) {
        T* comp = v.Get();
        if (!comp) return;
        Object& source = comp->GetObject();
        Object* target = map.Map(&source);
        if (target == &source) return;
        // Same position among the object's components of the copy.
        const auto& from = source.Components();
        for (size_t i = 0; i < from.size(); ++i) {
            if (from[i].get() == comp) {
                v = Ref<T>(static_cast<T*>(target->Components()[i].get()));
                return;
            }
        }
    }
};

// Enumerations: declare the names once with BG_ENUM_NAMES; content and dumps use the names.
template <class E>
struct EnumNames;

#define BG_ENUM_NAMES(E, ...)                                                \
    template <>                                                              \
    struct bg::EnumNames<E> {                                                \
        static constexpr std::pair<E, const char*> kValues[] = {__VA_ARGS__}; \
    }

template <class E>
const char* EnumName(E value) {
    for (const auto& [v, n] : EnumNames<E>::kValues)
        if (v == value) return n;
    return "?";
}

template <class E>
bool EnumFromName(std::string_view name, E& out) {
    for (const auto& [v, n] : EnumNames<E>::kValues) {
        if (name == n) {
            out = v;
            return true;
        }
    }
    return false;
}

template <class E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
    static constexpr const char* kName = "enumeration";
    static bool Load(const Json& j, E& v, LoadContext& ctx) {
        if (!j.is_string()) return ctx.Fail("expected a name, got " + JsonKind(j));
        if (!EnumFromName(j.get<std::string>(), v)) {
            std::string names;
            for (const auto& [value, n] : EnumNames<E>::kValues) names += std::string(names.empty() ? "" : ", ") + n;
            return ctx.Fail("unknown value \"" + j.get<std::string>() + "\" (one of " + names + ")");
        }
        return true;
    }
    static Json Dump(const E& v) { return EnumName(v); }
    static void Remap(E&, const RefMap&) {}
};

template <class V>
struct FieldTraits<std::vector<V>> {
    static constexpr const char* kName = "array";
    static bool Load(const Json& j, std::vector<V>& v, LoadContext& ctx) {
        if (!j.is_array()) return ctx.Fail("expected an array, got " + JsonKind(j));
        // Sized once up front: deferred fixups keep pointers to the elements.
        v.clear();
        v.resize(j.size());
        const std::string base = ctx.currentField;
        for (size_t i = 0; i < j.size(); ++i) {
            ctx.currentField = base + "[" + std::to_string(i) + "]";
            if (!FieldTraits<V>::Load(j[i], v[i], ctx)) return false;
        }
        ctx.currentField = base;
        return true;
    }
    static Json Dump(const std::vector<V>& v) {
        Json a = Json::array();
        for (const auto& e : v) a.push_back(FieldTraits<V>::Dump(e));
        return a;
    }
    static void Remap(std::vector<V>& v, const RefMap& map) {
        for (auto& e : v) FieldTraits<V>::Remap(e, map);
    }
};

// ---- Field declarations --------------------------------------------------------------------------

// What a field's declaration promises, for tools that probe content against it (the mutation sweep).
// The checks themselves are the rules the declaration chains; this only records their bounds.
struct FieldRules {
    bool hasMin = false, hasMax = false;
    bool minExclusive = false;  // Above: the bound itself is refused
    double min = 0, max = 0;
    bool required = false;
    size_t minCount = 0;
    // Known: what the texts name ("layer"); empty when the field has no such rule.
    std::string known;
};

class FieldInfo {
public:
    FieldInfo(std::string fieldName, std::string type) : name(std::move(fieldName)), typeName(std::move(type)) {}
    virtual ~FieldInfo() = default;
    // `owner` points at the declaring type's instance (for components: the Component base).
    virtual bool Load(void* owner, const Json& value, LoadContext& ctx) const = 0;
    virtual Json Dump(const void* owner) const = 0;
    virtual void Remap(void* owner, const RefMap& map) const = 0;
    virtual Json Default() const = 0;
    // The first declared rule the value breaks: "" when it keeps them all. `where` receives the part of
    // the field path below the field ("[2].Object") when the fault lies inside it.
    virtual std::string Check(const void* owner, std::string* where) const = 0;

    std::string name;
    std::string typeName;
    // On arrays, the entries' type name ("int", "template" ...); empty otherwise.
    std::string entryTypeName;
    FieldRules rules;
};

template <class Owner>
Owner* OwnerCast(void* p) {
    if constexpr (std::is_base_of_v<Component, Owner>)
        return static_cast<Owner*>(static_cast<Component*>(p));
    else
        return static_cast<Owner*>(p);
}
template <class Owner>
const Owner* OwnerCast(const void* p) {
    if constexpr (std::is_base_of_v<Component, Owner>)
        return static_cast<const Owner*>(static_cast<const Component*>(p));
    else
        return static_cast<const Owner*>(p);
}

template <class V>
struct IsVector : std::false_type {};
template <class V>
struct IsVector<std::vector<V>> : std::true_type {
    using Element = V;
};

// What a rule on V looks at: V itself, or each entry of an array.
template <class V>
struct RuleEntry {
    using Type = V;
};
template <class V>
struct RuleEntry<std::vector<V>> {
    using Type = V;
};

template <class V>
concept Settable = requires(const V& v) { static_cast<bool>(v); } && !std::is_arithmetic_v<V>;

// The object a reference names, or nullptr when it is unset.
inline const Object* ReferencedObject(const ObjectRef& r) { return r.Get(); }
inline const Object* ReferencedObject(const TemplateRef& r) { return r.Get(); }
inline const Object* ReferencedObject(const TransformRef& r) { return r ? r.ObjectHandle().Get() : nullptr; }
template <class T>
const Object* ReferencedObject(const Ref<T>& r) {
    return r ? r.ObjectHandle().Get() : nullptr;
}

template <class V>
concept ObjectReference = requires(const V& v) {
    { ReferencedObject(v) } -> std::same_as<const Object*>;
};

template <class V>
std::string FieldValueText(const V& v) {
    return FieldTraits<V>::Dump(v).dump();
}

// Rules on the fields of records nested inside a value (records, arrays of records).
template <class V>
std::string CheckNested(const V& v, std::string* where);

template <class Owner, class V>
class MemberField final : public FieldInfo {
public:
    using Rule = std::function<std::string(const V&, std::string*)>;

    MemberField(std::string fieldName, V Owner::*member)
        : FieldInfo(std::move(fieldName), FieldTraits<V>::kName), member_(member) {
        if constexpr (IsVector<V>::value) entryTypeName = FieldTraits<typename IsVector<V>::Element>::kName;
    }

    using Entry = typename RuleEntry<V>::Type;

    MemberField& Range(Entry lo, Entry hi) {
        Bounds(lo, false, true, hi);
        return AddBound([lo, hi](auto x) { return x >= lo && x <= hi; },
                      "out of range (" + FieldValueText(lo) + " to " + FieldValueText(hi) + ")");
    }
    MemberField& Min(Entry lo) {
        Bounds(lo, false, false, lo);
        return AddBound([lo](auto x) { return x >= lo; }, "below " + FieldValueText(lo));
    }
    MemberField& Above(Entry lo) {
        Bounds(lo, true, false, lo);
        return AddBound([lo](auto x) { return x > lo; }, "not above " + FieldValueText(lo));
    }
    MemberField& Required() {
        static_assert(Settable<Entry>, "Required needs references");
        rules.required = true;
        return AddEntryRule([](const Entry& e) -> std::string { return e ? "" : "is not set"; });
    }
    MemberField& MinCount(size_t n) {
        static_assert(IsVector<V>::value, "MinCount needs an array");
        rules.minCount = n;
        rules_.push_back([n](const V& v, std::string*) -> std::string {
            if (v.size() >= n) return {};
            return "needs at least " + std::to_string(n) + " entries, has " + std::to_string(v.size());
        });
        return *this;
    }
    MemberField& Count(size_t n) {
        static_assert(IsVector<V>::value, "Count needs an array");
        rules.minCount = n;
        rules_.push_back([n](const V& v, std::string*) -> std::string {
            if (v.size() == n) return {};
            return "needs " + std::to_string(n) + " entries, has " + std::to_string(v.size());
        });
        return *this;
    }

    template <class T>
    MemberField& With() {
        return AddObjectRule([](const Object& o) { return o.Get<T>() != nullptr; },
                             std::string("has no ") + T::kTypeName);
    }
    template <class T>
    MemberField& WithInChildren() {
        return AddObjectRule([](const Object& o) { return o.GetInChildren<T>(true) != nullptr; },
                             std::string("has no ") + T::kTypeName + " on itself or below");
    }
    // `kind` names what the texts name, for the message: "unknown layer \"Lava\"".
    MemberField& Known(std::string kind, bool (*known)(std::string_view)) {
        static_assert(std::is_same_v<Entry, std::string>, "Known needs texts");
        rules.known = kind;
        return AddEntryRule([kind = std::move(kind), known](const Entry& name) -> std::string {
            if (known(name)) return {};
            return "unknown " + kind + " \"" + name + "\"";
        });
    }

    std::string Check(const void* owner, std::string* where) const override {
        const V& v = OwnerCast<Owner>(owner)->*member_;
        for (const Rule& rule : rules_) {
            std::string fault = rule(v, where);
            if (!fault.empty()) return fault;
        }
        return CheckNested(v, where);
    }

    bool Load(void* owner, const Json& value, LoadContext& ctx) const override {
        return FieldTraits<V>::Load(value, OwnerCast<Owner>(owner)->*member_, ctx);
    }
    Json Dump(const void* owner) const override { return FieldTraits<V>::Dump(OwnerCast<Owner>(owner)->*member_); }
    void Remap(void* owner, const RefMap& map) const override {
        FieldTraits<V>::Remap(OwnerCast<Owner>(owner)->*member_, map);
    }
    Json Default() const override {
        const Owner fresh{};
        return FieldTraits<V>::Dump(fresh.*member_);
    }

private:
    // `fault` is called with the value (or each entry of an array) and returns "" when it is sound.
    template <class Fault>
    MemberField& AddEntryRule(Fault fault) {
        if constexpr (IsVector<V>::value) {
            rules_.push_back([fault](const V& v, std::string* where) -> std::string {
                for (size_t i = 0; i < v.size(); ++i) {
                    std::string broken = fault(v[i]);
                    if (broken.empty()) continue;
                    *where = "[" + std::to_string(i) + "]";
                    return broken;
                }
                return {};
            });
        } else {
            rules_.push_back([fault](const V& v, std::string*) -> std::string { return fault(v); });
        }
        return *this;
    }
    // Checked once every reference is resolved, on the named object; unset references pass.
    template <class Carries>
    MemberField& AddObjectRule(Carries carries, std::string what) {
        static_assert(ObjectReference<Entry>, "With needs references");
        return AddEntryRule([carries, what = std::move(what)](const Entry& ref) -> std::string {
            const Object* o = ReferencedObject(ref);
            if (!o || carries(*o)) return {};
            return "object \"" + o->Path() + "\" " + what;
        });
    }

    void Bounds(Entry lo, bool exclusive, bool hasHi, Entry hi) {
        if constexpr (std::is_arithmetic_v<Entry>) {
            rules.hasMin = true;
            rules.min = static_cast<double>(lo);
            rules.minExclusive = exclusive;
            rules.hasMax = hasHi;
            rules.max = static_cast<double>(hi);
        }
    }
    // `ok` is called with the value (or each entry of an array of numbers); a NaN fails every bound.
    template <class Ok>
    MemberField& AddBound(Ok ok, std::string what) {
        static_assert(std::is_arithmetic_v<Entry>, "ranges need numbers");
        return AddEntryRule([ok, what = std::move(what)](const Entry& x) -> std::string {
            return ok(x) ? "" : FieldValueText(x) + " is " + what;
        });
    }

    V Owner::*member_;
    std::vector<Rule> rules_;
};

template <class Owner>
class FieldList {
public:
    // Returns the declaration so rules can follow (see the top of this file).
    template <class V>
    MemberField<Owner, V>& Add(std::string name, V Owner::*member) {
        auto field = std::make_shared<MemberField<Owner, V>>(std::move(name), member);
        MemberField<Owner, V>& declared = *field;
        fields.push_back(std::move(field));
        return declared;
    }
    // A public operation that content may call by name, without an argument or with one int or bool:
    //     f.Operation("PlantBomb", &ScrPlayer::PlantBomb);
    //     f.Operation("ButtonTabs", &ScrShopMenu::ButtonTabs);   // void ButtonTabs(int Index)
    template <class R>
    void Operation(std::string name, R (Owner::*method)()) {
        static_assert(std::is_base_of_v<Component, Owner>, "only components declare operations");
        operations.push_back(
            {std::move(name), [method](Component& c, int) { (static_cast<Owner&>(c).*method)(); }});
    }
    template <class R, class A>
        requires(std::is_same_v<A, int> || std::is_same_v<A, bool>)
    void Operation(std::string name, R (Owner::*method)(A)) {
        static_assert(std::is_base_of_v<Component, Owner>, "only components declare operations");
        operations.push_back({std::move(name), [method](Component& c, int argument) {
                                  if constexpr (std::is_same_v<A, bool>)
                                      (static_cast<Owner&>(c).*method)(argument != 0);
                                  else
                                      (static_cast<Owner&>(c).*method)(argument);
                              }});
    }
    // A component that must sit on the same object, checked by the loader like a field's rules:
    //     f.Needs<bg::RigidBody>();   // "scene.json: Pen/Dog: ScrAnimal: needs a RigidBody on its object"
    template <class T>
    void Needs() {
        static_assert(std::is_base_of_v<Component, Owner>, "only components need others");
        needs.push_back({T::kTypeName, [](const Object& o) { return o.Get<T>() != nullptr; }});
    }
    std::vector<std::shared_ptr<const FieldInfo>> fields;
    std::vector<ComponentOperation> operations;
    std::vector<ComponentNeed> needs;
};

// Loads a JSON object's keys into the declared fields; an unknown key is an error naming it.
bool LoadFields(const std::vector<std::shared_ptr<const FieldInfo>>& fields, void* owner, const Json& object,
                LoadContext& ctx, const char* skipKey = nullptr);
Json DumpFields(const std::vector<std::shared_ptr<const FieldInfo>>& fields, const void* owner);

template <class R>
concept DescribedRecord = !std::is_base_of_v<Component, R> && requires(FieldList<R>& f) { R::Describe(f); };

template <class R>
const std::vector<std::shared_ptr<const FieldInfo>>& RecordFields() {
    static const auto fields = [] {
        FieldList<R> list;
        R::Describe(list);
        return list.fields;
    }();
    return fields;
}

// Plain records (such as a sound entry) appear in content as JSON objects.
template <DescribedRecord R>
struct FieldTraits<R> {
    static constexpr const char* kName = "record";
    static bool Load(const Json& j, R& v, LoadContext& ctx) {
        if (!j.is_object()) return ctx.Fail("expected an object, got " + JsonKind(j));
        return LoadFields(RecordFields<R>(), &v, j, ctx);
    }
    static Json Dump(const R& v) { return DumpFields(RecordFields<R>(), &v); }
    static void Remap(R& v, const RefMap& map) {
        for (const auto& f : RecordFields<R>()) f->Remap(&v, map);
    }
};

// The first broken rule of any declared field, with the field path ("Rewards[2].Object") in *where.
std::string CheckFields(const std::vector<std::shared_ptr<const FieldInfo>>& fields, const void* owner,
                        std::string* where);
// The first component the type needs that its object lacks: "needs an Animator on its object".
std::string CheckNeeds(const ComponentType& type, const Object& object);

template <class V>
std::string CheckNested(const V& v, std::string* where) {
    if constexpr (DescribedRecord<V>) {
        std::string inner;
        std::string fault = CheckFields(RecordFields<V>(), &v, &inner);
        if (!fault.empty()) *where = "." + inner;
        return fault;
    } else if constexpr (IsVector<V>::value) {
        if constexpr (DescribedRecord<typename IsVector<V>::Element>) {
            for (size_t i = 0; i < v.size(); ++i) {
                std::string inner;
                std::string fault = CheckNested(v[i], &inner);
                if (!fault.empty()) {
                    *where = "[" + std::to_string(i) + "]" + inner;
                    return fault;
                }
            }
        }
        return {};
    } else {
        (void)v;
        (void)where;
        return {};
    }
}

// ---- Registry ------------------------------------------------------------------------------------

class ComponentRegistry {
public:
    template <class T>
    static const ComponentType& Register() {
        ComponentType& type = MutableTypeOf<T>();
        if (type.fields.empty()) {
            if constexpr (requires(FieldList<T>& f) { T::Describe(f); }) {
                FieldList<T> list;
                T::Describe(list);
                type.fields = std::move(list.fields);
                type.operations = std::move(list.operations);
                type.needs = std::move(list.needs);
            }
        }
        Add(type);
        return type;
    }
    static const ComponentType* Find(std::string_view name);
    static std::vector<const ComponentType*> All();

private:
    static void Add(const ComponentType& type);
};

// True when a component type declares the operation.
inline bool DeclaresOperation(const ComponentType& type, std::string_view name) {
    for (const auto& op : type.operations)
        if (op.name == name) return true;
    return false;
}

// Calls the named operation on every component of the object that declares it, enabled or not, in
// component order; false when none declares it. By index: an operation may add components. Operations
// without an argument ignore `argument`.
inline bool CallOperation(Object& object, std::string_view name, int argument = 0) {
    bool called = false;
    for (size_t i = 0; i < object.Components().size(); ++i) {
        Component& c = *object.Components()[i];
        for (const auto& op : c.Type().operations) {
            if (op.name != name) continue;
            op.call(c, argument);
            called = true;
            break;
        }
    }
    return called;
}

// Registers the engine's own component types (renderers, audio players, colliders, UI ...).
void RegisterPlatformComponents();

}  // namespace bg
