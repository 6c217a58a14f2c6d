/*
 * Renders live or stored objects as JSON, walking from DumpScene's roots down through DumpObject,
 * which calls itself for the children. Declared fields come from the same lists the loader reads.
 */
#include "platform/dump.h"

namespace bg {

namespace {
Json V3(const Vec3& v) { return DumpFloats(&v.x, 3); }
}  // namespace

Json DumpObject(const Object& o) {
    Json j = Json::object();
    j["name"] = o.name;
    j["tag"] = o.TagName();
    j["layer"] = LayerTable::Name(o.layer);
    j["active"] = o.IsStored() ? o.ActiveSelf() : o.ActiveInHierarchy();
    const Transform& t = o.GetTransform();
    j["position"] = V3(t.Position());
    j["localPosition"] = V3(t.localPosition);
    j["rotation"] = V3(t.EulerAngles());
    j["scale"] = V3(t.localScale);
    Json comps = Json::array();
    for (const auto& c : o.Components()) {
        Json cj = Json::object();
        cj["type"] = c->Type().name;
        cj["enabled"] = c->enabled;
        // DumpFields takes an untyped pointer that the field code casts back from the Component
        // base, so that exact base must be passed.
        Json fields = DumpFields(c->Type().fields, static_cast<const Component*>(c.get()));
        // Fields sit beside "type" and "enabled", so a field with one of those names would
        // overwrite it.
        for (auto it = fields.begin(); it != fields.end(); ++it) cj[it.key()] = it.value();
        comps.push_back(std::move(cj));
    }
    j["components"] = std::move(comps);
    Json children = Json::array();
    for (const Object* c : o.Children()) children.push_back(DumpObject(*c));
    j["children"] = std::move(children);
    return j;
}

Json DumpScene(const Scene& scene) {
    Json objects = Json::array();
    for (const Object* r : scene.Roots()) objects.push_back(DumpObject(*r));
    Json j = Json::object();
    j["objects"] = std::move(objects);
    return j;
}

}  // namespace bg
