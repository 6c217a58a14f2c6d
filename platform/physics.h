#pragma once

// Physics in the ground plane. Every collider stands on the floor, so the world is 2D: world x maps to
// the physics x axis and world z to the physics y axis; heights are presentation only. The real world
// runs on Box2D (PhysicsWorld), the null twin (NullPhysics) has no bodies, hits nothing and reports
// nothing.
//
// Components: BoxCollider, CircleCollider, CapsuleCollider (a vertical capsule, a circle from above),
// RigidBody (static, kinematic or dynamic) and CharacterMover (a circle moved at a velocity that slides
// along walls). The colliders of one object share one body; the body's kind comes from the object:
//   - a CharacterMover that is enabled makes it a mover: simulated, moved at its velocity;
//   - a dynamic RigidBody makes it simulated (no rotation: the play is on a grid);
//   - an object with only trigger colliders is a trigger body, placed from its transform each step and
//     overlapping everything, static blocks included;
//   - otherwise a kinematic RigidBody makes it kinematic, and anything else is static.
// Before each step the world takes every non-simulated body (and any simulated body that game code moved
// or turned) from its object's world transform; after the step it writes the simulated bodies' x and z
// back (y is left alone). Shapes follow the object's world scale (x, z).
//
// Layers: two colliders touch (solid contact or trigger overlap) only when their objects' layers are a
// colliding pair of content/layers.json; a layer meets itself only when that pair is listed. Colliders
// whose objects belong to the same body owner (the object itself, or its nearest ancestor carrying a
// RigidBody or CharacterMover) never touch each other.
//
// Triggers: an overlap involves at least one trigger collider. For an overlap of collider A (object a,
// body owner A') with collider B (object b, owner B'), the receivers are a and A' (when different), each
// told of b, and b and B', each told of a. Per receiver and other object, entry is reported once in the
// step the overlap begins, stay once in every step while it lasts (the first included), nothing after it
// ends. An object that is deactivated, destroyed or whose collider is disabled stops overlapping at once
// and silently; if it returns while still overlapping, that is a new entry. Reports come in the order the
// overlaps began.
//
// Bodies are made, rebuilt and removed at safe points only: at the start of each step and, when a
// collider has joined since, at the start of a query. Game code (also inside trigger reports) may create,
// destroy, move, activate and deactivate objects freely. Queries see bodies where the last step left them
// (plus colliders that joined since); they skip colliders that are disabled or whose objects are inactive
// or destroyed, and use each object's current layer.

#include "platform/fields.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace bg {

// ---- Components ----------------------------------------------------------------------------------

// A shape as the world builds it, in the object's local ground plane (x, z of the object's space).
struct ColliderShape {
    bool box = false;
    Vec2 center{0, 0};
    Vec2 halfSize{0, 0};  // boxes
    float radius = 0;     // circles
    bool trigger = false;
    bool operator==(const ColliderShape&) const = default;
};

class Collider : public Component {
public:
    bool IsTrigger = false;
    Vec3 Center{0, 0, 0};  // offset in the object's local space; x and z are used

    virtual ColliderShape Shape() const = 0;
    // A collider that becomes active joins the world at its next safe point.
    void OnActivate() override;

protected:
    template <class T>
    static void DescribeCollider(FieldList<T>& f) {
        f.Add("IsTrigger", static_cast<bool T::*>(&T::IsTrigger));
        f.Add("Center", static_cast<Vec3 T::*>(&T::Center));
    }
};

class BoxCollider : public Collider {
public:
    static constexpr const char* kTypeName = "BoxCollider";
    Vec3 Size{1, 1, 1};  // x and z are used

    ColliderShape Shape() const override;
    static void Describe(FieldList<BoxCollider>& f);
};

class CircleCollider : public Collider {
public:
    static constexpr const char* kTypeName = "CircleCollider";
    float Radius = 0.5f;

    ColliderShape Shape() const override;
    static void Describe(FieldList<CircleCollider>& f);
};

// Upright; seen from above it is a circle, and Height is for the content's eyes only.
class CapsuleCollider : public Collider {
public:
    static constexpr const char* kTypeName = "CapsuleCollider";
    float Radius = 0.5f;
    float Height = 2.0f;

    ColliderShape Shape() const override;
    static void Describe(FieldList<CapsuleCollider>& f);
};

enum class RigidBodyType { Static, Kinematic, Dynamic };

class RigidBody : public Component {
public:
    static constexpr const char* kTypeName = "RigidBody";
    RigidBodyType BodyType = RigidBodyType::Static;

    RigidBody() = default;
    // Motion belongs to the live body, not to the values a copy takes.
    RigidBody(const RigidBody& other) : Component(other), BodyType(other.BodyType) {}

    // Dynamic bodies only: the velocity in units per second (x, z) from the last step, and a new one
    // that the next step starts from.
    Vec3 Velocity() const { return velocity_; }
    void SetVelocity(const Vec3& v);

    static void Describe(FieldList<RigidBody>& f);

private:
    friend class PhysicsWorld;
    Vec3 velocity_{0, 0, 0};
    Vec3 pendingVelocity_{0, 0, 0};
    bool hasPendingVelocity_ = false;
};

// A solid circle moved at a velocity, stopped and deflected by whatever its layer collides with, so it
// slides along walls. Disabled (Component::enabled = false) it leaves the world: it neither moves nor
// touches anything, and setting the transform's position then teleports it.
class CharacterMover : public Collider {
public:
    static constexpr const char* kTypeName = "CharacterMover";
    float Radius = 0.3f;

    CharacterMover() = default;
    CharacterMover(const CharacterMover& other) : Collider(other), Radius(other.Radius) {}

    // Moves at this velocity (units per second; x and z are used) through the physics steps up to the end
    // of the next frame's: a game that calls Move in every frame step moves steadily, and one that stops
    // calling it stands still from the frame after.
    void Move(const Vec3& velocity);
    // The velocity of the last step, after sliding; zero when it did not move.
    Vec3 Velocity() const { return velocity_; }

    ColliderShape Shape() const override;
    static void Describe(FieldList<CharacterMover>& f);

private:
    friend class PhysicsWorld;
    Vec3 wanted_{0, 0, 0};
    int64_t moveFrame_ = -2;
    Vec3 velocity_{0, 0, 0};
};

// ---- Queries -------------------------------------------------------------------------------------

struct RaycastHit {
    Object* object = nullptr;
    TagId tag = kUntagged;
    float distance = 0;
    Transform* transform = nullptr;
    Vec3 point{0, 0, 0};  // y is the ray origin's height

    const std::string& TagName() const { return TagTable::Name(tag); }
};

enum class QueryTriggers { Ignore, Include };

// ---- The service ---------------------------------------------------------------------------------

class Physics : public PhysicsHook {
public:
    // The physics of the current scene; a shared NullPhysics when it has none.
    static Physics& Current();
    // The physics of the object's scene, or nullptr.
    static Physics* Of(const Object& object);

    // The first collider along the ray in the ground plane. The direction's x and z are used (normalised
    // here); distances are measured in that plane; maxDistance may be infinite. A collider that contains
    // the origin is not hit. False, with *hit untouched, when nothing on layerMask lies along the ray.
    virtual bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, uint32_t layerMask,
                         RaycastHit* hit, QueryTriggers triggers = QueryTriggers::Ignore) = 0;
    // Raycast, answering only when the first collider along the ray is on an object tagged `tag`: then true
    // with *hit exactly as Raycast fills it, else false with *hit untouched. The same answers as Raycast and
    // a test of the hit's tag, found faster when such objects are few (a line of sight to the player):
    // the ray is tried against their colliders first and the world searched only as far as the nearest.
    // An object's tag is taken as fixed while its colliders are in the world, as the game keeps it.
    virtual bool RaycastTagged(const Vec3& origin, const Vec3& direction, float maxDistance, uint32_t layerMask,
                               TagId tag, RaycastHit* hit, QueryTriggers triggers = QueryTriggers::Ignore) {
        RaycastHit first;
        if (!Raycast(origin, direction, maxDistance, layerMask, &first, triggers) || first.tag != tag) return false;
        if (hit) *hit = first;
        return true;
    }
    // Whether anything on layerMask lies along each of several rays from one origin (the ways out of a
    // cell): blocked[i] is Raycast's answer for directions[i], all found in one search of the world.
    virtual void RaysBlocked(const Vec3& origin, const Vec3* directions, int count, float maxDistance,
                             uint32_t layerMask, bool* blocked,
                             QueryTriggers triggers = QueryTriggers::Ignore) {
        for (int i = 0; i < count; ++i)
            blocked[i] = Raycast(origin, directions[i], maxDistance, layerMask, nullptr, triggers);
    }
    // Objects with a collider on layerMask that overlaps the circle (or the box, turned to the heading in
    // degrees), each once, appended to out; returns how many were appended.
    virtual int OverlapCircle(const Vec3& center, float radius, uint32_t layerMask, std::vector<Object*>& out,
                              QueryTriggers triggers = QueryTriggers::Ignore) = 0;
    virtual int OverlapBox(const Vec3& center, const Vec3& halfExtents, float headingDegrees,
                           uint32_t layerMask, std::vector<Object*>& out,
                           QueryTriggers triggers = QueryTriggers::Ignore) = 0;

    // Called by colliders that became active.
    virtual void ColliderJoined() {}

    Physics* AsPhysics() override { return this; }
};

// The Box2D world of one scene. It attaches itself as the scene's physics hook; the scene must outlive it.
class PhysicsWorld final : public Physics {
public:
    // pairs: the colliding layer pairs (Content::CollisionPairs()).
    PhysicsWorld(Scene& scene, const std::vector<std::pair<int, int>>& pairs);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    void SetCollisionPairs(const std::vector<std::pair<int, int>>& pairs);
    bool LayersCollide(int a, int b) const;

    void Step(float seconds) override;
    void ReportTriggers(const std::function<void(Object& self, Object& other)>& entry,
                        const std::function<void(Object& self, Object& other)>& stay) override;

    bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, uint32_t layerMask,
                 RaycastHit* hit, QueryTriggers triggers = QueryTriggers::Ignore) override;
    bool RaycastTagged(const Vec3& origin, const Vec3& direction, float maxDistance, uint32_t layerMask, TagId tag,
                       RaycastHit* hit, QueryTriggers triggers = QueryTriggers::Ignore) override;
    void RaysBlocked(const Vec3& origin, const Vec3* directions, int count, float maxDistance,
                     uint32_t layerMask, bool* blocked,
                     QueryTriggers triggers = QueryTriggers::Ignore) override;
    int OverlapCircle(const Vec3& center, float radius, uint32_t layerMask, std::vector<Object*>& out,
                      QueryTriggers triggers = QueryTriggers::Ignore) override;
    int OverlapBox(const Vec3& center, const Vec3& halfExtents, float headingDegrees, uint32_t layerMask,
                   std::vector<Object*>& out, QueryTriggers triggers = QueryTriggers::Ignore) override;
    void ColliderJoined() override { dirty_ = true; }

    // Whether Box2D's profiling timer is the silent stand-in of physics.cpp; false in a build that could not
    // take it over, whose every world step then pays for a handful of clock reads.
    static bool QuietTimers();
    // Over `pairs` circles and boxes placed about their touching distance (on both sides of it, from a
    // millionth of a unit to a tenth) and turned at random, how many times the overlap test Box2D calls
    // answers otherwise than Box2D's own; -1 when Box2D does not call the game's (a static Box2D).
    static int OverlapAnswersUnlikeBoxTwoDs(uint32_t seed, int pairs);

    // Bodies and trigger overlaps in the world now (tests, benchmarks, the debug overlay).
    int BodyCount() const;
    int OverlapCount() const;

private:
    struct Impl;
    void Sync();
    // Finds the colliders that take part and drops the records of those that left.
    void Members(uint32_t stamp);

    Scene& scene_;
    std::unique_ptr<Impl> impl_;
    bool dirty_ = true;
};

class NullPhysics final : public Physics {
public:
    void Step(float) override {}
    void ReportTriggers(const std::function<void(Object&, Object&)>&,
                        const std::function<void(Object&, Object&)>&) override {}
    bool Raycast(const Vec3&, const Vec3&, float, uint32_t, RaycastHit*, QueryTriggers) override {
        return false;
    }
    int OverlapCircle(const Vec3&, float, uint32_t, std::vector<Object*>&, QueryTriggers) override {
        return 0;
    }
    int OverlapBox(const Vec3&, const Vec3&, float, uint32_t, std::vector<Object*>&, QueryTriggers) override {
        return 0;
    }
};

}  // namespace bg

BG_ENUM_NAMES(bg::RigidBodyType, {bg::RigidBodyType::Static, "Static"},
              {bg::RigidBodyType::Kinematic, "Kinematic"}, {bg::RigidBodyType::Dynamic, "Dynamic"});
