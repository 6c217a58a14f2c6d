/*
 * Converts field values between JSON and C++ and keeps the table of component types. LoadFields
 * matches the keys of a JSON object to declared fields, whose traits write the value at once or,
 * for references, queue a fixup in the LoadContext. RunDeferred performs the queued fixups once
 * the objects exist, and CheckFields and CheckNeeds can then judge the result. Queued fixups keep
 * references to the fields they fill, so a component or array must not move in between.
 */
#include "platform/fields.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <unordered_map>

namespace bg {

// A binary search, so the pairs must have been sorted by Seal after the last Add.
Object* RefMap::Map(Object* source) const {
    if (!source) return nullptr;
    auto it = std::lower_bound(pairs_.begin(), pairs_.end(), source,
                               [](const std::pair<const Object*, Object*>& p, const Object* s) { return p.first < s; });
    return it != pairs_.end() && it->first == source ? it->second : source;
}

// The place is recorded now because currentObject and currentField will have moved on by the time
// the fixup runs.
void LoadContext::Defer(std::function<bool(ContentResolver&, LoadContext&)> fixup, std::string fieldPath) {
    deferred_.push_back({std::move(fixup), currentObject, fieldPath.empty() ? currentField : std::move(fieldPath)});
}

// Runs fixups in the order they were queued and empties the queue on success and failure alike, so
// none runs twice.
bool LoadContext::RunDeferred(ContentResolver& resolver) {
    for (auto& d : deferred_) {
        if (!d.fixup(resolver, *this)) {
            errorObject = d.object;
            errorField = d.field;
            deferred_.clear();
            return false;
        }
    }
    deferred_.clear();
    return true;
}

std::string JsonKind(const Json& j) {
    switch (j.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::boolean:
            return j.get<bool>() ? "true" : "false";
        case Json::value_t::string:
            return "\"" + j.get<std::string>() + "\"";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
        case Json::value_t::number_float:
            return j.dump();
        case Json::value_t::array:
            return "an array";
        case Json::value_t::object:
            return "an object";
        case Json::value_t::binary:
        case Json::value_t::discarded:
            return "an unreadable value";
    }
    return "?";
}

bool FieldTraits<int>::Load(const Json& j, int& v, LoadContext& ctx) {
    if (j.is_number_integer() || j.is_number_unsigned()) {
        // Capping at 2^62 before the cast stops a huge unsigned value from wrapping:
        // 18446744073709551615 would turn into -1 and pass the range test.
        const auto wide = j.is_number_unsigned() ? static_cast<long long>(std::min<unsigned long long>(
                                                       j.get<unsigned long long>(), 1ULL << 62))
                                                 : j.get<long long>();
        if (wide < std::numeric_limits<int>::min() || wide > std::numeric_limits<int>::max())
            return ctx.Fail("whole number " + j.dump() + " out of range");
        v = static_cast<int>(wide);
        return true;
    }
    if (j.is_number_float()) {
        const double d = j.get<double>();
        // Accepts 3.0 but not 3.5. The magnitude test comes before the cast, which is undefined
        // for a value an int cannot hold.
        if (std::floor(d) == d && std::fabs(d) < 2147483648.0) {
            v = static_cast<int>(d);
            return true;
        }
    }
    return ctx.Fail("expected a whole number, got " + JsonKind(j));
}

bool FieldTraits<float>::Load(const Json& j, float& v, LoadContext& ctx) {
    if (j.is_number()) {
        v = j.get<float>();
        return true;
    }
    // JSON has no infinity; content spells the one value the game uses as a text.
    if (j.is_string() && (j.get<std::string>() == "inf" || j.get<std::string>() == "-inf")) {
        v = j.get<std::string>() == "inf" ? std::numeric_limits<float>::infinity()
                                          : -std::numeric_limits<float>::infinity();
        return true;
    }
    return ctx.Fail("expected a number, got " + JsonKind(j));
}

Json FieldTraits<float>::Dump(const float& v) {
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
    // JSON has no NaN either, so it is written as null, which Load refuses.
    if (std::isnan(v)) return nullptr;
    // The shortest text that reads back as the same float, so 0.8f dumps as 0.8 and not 0.800000011920929.
    // Searched with printf rather than to_chars, which libc++ 13 (the browser build's) lacks for floats;
    // nine significant digits always read back.
    char buffer[32];
    // For 1.25f the rounds give "1", "1.2" and "1.25", and the third reads back equal.
    for (int digits = 1;; ++digits) {
        std::snprintf(buffer, sizeof buffer, "%.*g", digits, static_cast<double>(v));
        if (digits == 9 || std::strtof(buffer, nullptr) == v) return std::strtod(buffer, nullptr);
    }
}

Json DumpFloats(const float* v, int n) {
    Json a = Json::array();
    for (int i = 0; i < n; ++i) a.push_back(FieldTraits<float>::Dump(v[i]));
    return a;
}

// Null is assigned at once; a path waits until RunDeferred, because the object may come later in
// the document. Whatever the callback refers to must therefore still exist then.
bool LoadObjectPath(const Json& j, LoadContext& ctx, std::function<void(Object*)> assign) {
    if (j.is_null()) {
        assign(nullptr);
        return true;
    }
    if (!j.is_string()) return ctx.Fail("expected an object path or null, got " + JsonKind(j));
    std::string path = j.get<std::string>();
    ctx.Defer(
        [assign = std::move(assign), path](ContentResolver& r, LoadContext& c) {
            Object* o = r.ResolveObject(path);
            if (!o) return c.Fail("no object at path \"" + path + "\"");
            assign(o);
            return true;
        },
        "");
    return true;
}

bool FieldTraits<ObjectRef>::Load(const Json& j, ObjectRef& v, LoadContext& ctx) {
    return LoadObjectPath(j, ctx, [&v](Object* o) { v = ObjectRef(o); });
}

Json FieldTraits<ObjectRef>::Dump(const ObjectRef& v) {
    Object* o = v.Get();
    if (!o) return nullptr;
    return o->Path();
}

bool FieldTraits<TemplateRef>::Load(const Json& j, TemplateRef& v, LoadContext& ctx) {
    if (j.is_null()) {
        v = TemplateRef{};
        return true;
    }
    if (!j.is_string()) return ctx.Fail("expected a template name or null, got " + JsonKind(j));
    std::string name = j.get<std::string>();
    // The name is looked up late, so a template may refer to one that is built after it.
    ctx.Defer(
        [&v, name](ContentResolver& r, LoadContext& c) {
            Object* o = r.ResolveTemplate(name);
            if (!o) return c.Fail("no template named \"" + name + "\"");
            v.object = ObjectRef(o);
            return true;
        },
        "");
    return true;
}

Json FieldTraits<TemplateRef>::Dump(const TemplateRef& v) {
    Object* o = v.Get();
    if (!o) return nullptr;
    return o->name;
}

// Walks the JSON and not the declarations, so absent fields keep the values they have. On success
// currentField returns to its old value; on failure it stays at the bad key, for the caller's
// message.
bool LoadFields(const std::vector<std::shared_ptr<const FieldInfo>>& fields, void* owner, const Json& object,
                LoadContext& ctx, const char* skipKey) {
    const std::string base = ctx.currentField;
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (skipKey && it.key() == skipKey) continue;
        const FieldInfo* field = nullptr;
        for (const auto& f : fields) {
            if (f->name == it.key()) {
                field = f.get();
                break;
            }
        }
        // For a record in an array, "Cage.Rewards[2]" and the key "Object" give
        // "Cage.Rewards[2].Object".
        ctx.currentField = base.empty() ? it.key() : base + "." + it.key();
        if (!field) return ctx.Fail("unknown field");
        if (!field->Load(owner, it.value(), ctx)) return false;
    }
    ctx.currentField = base;
    return true;
}

std::string CheckFields(const std::vector<std::shared_ptr<const FieldInfo>>& fields, const void* owner,
                        std::string* where) {
    for (const auto& f : fields) {
        std::string below;
        // The second result holds the part inside the field, so "Rewards" and "[2].Object" join to
        // "Rewards[2].Object".
        std::string fault = f->Check(owner, &below);
        if (!fault.empty()) {
            *where = f->name + below;
            return fault;
        }
    }
    return {};
}

std::string CheckNeeds(const ComponentType& type, const Object& object) {
    for (const ComponentNeed& need : type.needs) {
        if (need.present(object)) continue;
        // Goes by the first letter: "an Animator", "a RigidBody".
        const bool vowel = std::string_view("AEIOU").find(need.name[0]) != std::string_view::npos;
        return std::string("needs ") + (vowel ? "an " : "a ") + need.name + " on its object";
    }
    return {};
}

Json DumpFields(const std::vector<std::shared_ptr<const FieldInfo>>& fields, const void* owner) {
    Json out = Json::object();
    for (const auto& f : fields) out[f->name] = f->Dump(owner);
    return out;
}

namespace {
std::unordered_map<std::string, const ComponentType*>& Types() {
    static std::unordered_map<std::string, const ComponentType*> types;
    return types;
}
}  // namespace

// Keeps the address, so the type must outlive the table; a later type with the same name replaces
// the earlier one.
void ComponentRegistry::Add(const ComponentType& type) { Types()[type.name] = &type; }

const ComponentType* ComponentRegistry::Find(std::string_view name) {
    auto it = Types().find(std::string(name));
    return it == Types().end() ? nullptr : it->second;
}

std::vector<const ComponentType*> ComponentRegistry::All() {
    std::vector<const ComponentType*> all;
    for (auto& [n, t] : Types()) all.push_back(t);
    // The hash map's order is unspecified, so sorting by name gives callers a stable list.
    std::sort(all.begin(), all.end(), [](auto* a, auto* b) { return a->name < b->name; });
    return all;
}

}  // namespace bg
