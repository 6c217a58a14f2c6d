#include "platform/physics.h"

#include "platform/random.h"
#include "platform/time.h"

#include <box2d/b2_distance.h>
#include <box2d/box2d.h>

#include <dlfcn.h>
#include <algorithm>
#include <cassert>
#include <chrono>
#include <cmath>
#include <cstring>
#include <unordered_map>

// Debian's Box2D is a shared library whose calls to its own exported functions go through the dynamic
// linker, so definitions in the program take them over (tests/platform/physics_test.cpp checks that they
// do). Two are taken over:
//   - Box2D times the phases of every world step for a profile the game never reads, and on Linux each of
//     its timer calls is a gettimeofday: about 7 % of a busy headless frame. The timer here costs nothing.
//   - Every step, every trigger overlap in reach (an enemy's trigger beside the blocks around it, a water
//     hazard beside its walls) is tested again with the general distance algorithm: a fifth of a busy
//     frame. b2TestOverlap here first answers from the plain distance of a circle or box to another, where
//     that distance is farther than any rounding from the touching distance, and asks Box2D's own
//     algorithm, exactly as Box2D does, only in that thin band and for other shapes.
#ifdef BLASTGRID_BOX2D_SHARED
namespace bg {
namespace {

enum class Overlapping { No, Yes, Unsure };

// Box2D's distance algorithm works in floats over a play area of a few units and errs by millionths of a
// unit; where the distance of two shapes' cores is farther than this from the sum of their radii, its
// answer to "do they overlap" is sure.
constexpr double kSureMargin = 1e-3;

struct Point {
    double x, y;
};

Point Apply(const b2Transform& xf, const b2Vec2& v) {
    return {double(xf.q.c) * v.x - double(xf.q.s) * v.y + xf.p.x,
            double(xf.q.s) * v.x + double(xf.q.c) * v.y + xf.p.y};
}

Point Into(const b2Transform& xf, Point w) {
    const double x = w.x - xf.p.x, y = w.y - xf.p.y;
    return {double(xf.q.c) * x + double(xf.q.s) * y, -double(xf.q.s) * x + double(xf.q.c) * y};
}

// On squared distances: no root is needed to compare.
Overlapping Judge(double squared, double reach) {
    const double near = std::max(0.0, reach - kSureMargin), far = reach + kSureMargin;
    if (squared < near * near) return Overlapping::Yes;
    if (squared > far * far) return Overlapping::No;
    return Overlapping::Unsure;
}

// A point (in the polygon's frame) against the polygon grown by reach.
Overlapping PointAndPolygon(const b2PolygonShape& poly, Point p, double reach) {
    double separation = -1e30;
    for (int32 i = 0; i < poly.m_count; ++i) {
        const b2Vec2 v = poly.m_vertices[i], n = poly.m_normals[i];
        separation = std::max(separation, n.x * (p.x - v.x) + n.y * (p.y - v.y));
    }
    // The point's distance from the polygon is no less than its largest separation from an edge's line,
    // and is that separation wherever it faces an edge rather than a corner.
    if (separation > reach + kSureMargin) return Overlapping::No;
    if (separation <= 0) return Overlapping::Yes;
    double nearest = 1e30;
    for (int32 i = 0; i < poly.m_count; ++i) {
        const b2Vec2 a = poly.m_vertices[i], b = poly.m_vertices[i + 1 < poly.m_count ? i + 1 : 0];
        const double ex = double(b.x) - a.x, ey = double(b.y) - a.y;
        const double px = p.x - a.x, py = p.y - a.y;
        const double length = ex * ex + ey * ey;
        const double t = length > 0 ? std::clamp((px * ex + py * ey) / length, 0.0, 1.0) : 0.0;
        const double dx = px - t * ex, dy = py - t * ey;
        nearest = std::min(nearest, dx * dx + dy * dy);
    }
    return Judge(nearest, reach);
}

// Whether an edge of a keeps all of b (taken into a's frame) beyond reach: then they are farther apart
// than that. The largest gap below zero means the polygons cross.
double LargestGap(const b2PolygonShape& a, const b2Transform& xfA, const b2PolygonShape& b,
                  const b2Transform& xfB, double reach) {
    Point corners[b2_maxPolygonVertices];
    for (int32 j = 0; j < b.m_count; ++j)
        corners[j] = Into(xfA, Apply(xfB, b.m_vertices[j]));
    double largest = -1e30;
    for (int32 i = 0; i < a.m_count && largest <= reach; ++i) {
        const b2Vec2 v = a.m_vertices[i], n = a.m_normals[i];
        double gap = 1e30;
        for (int32 j = 0; j < b.m_count; ++j)
            gap = std::min(gap, n.x * (corners[j].x - v.x) + n.y * (corners[j].y - v.y));
        largest = std::max(largest, gap);
    }
    return largest;
}

// What Box2D's b2TestOverlap would answer for circles and polygons, where that is sure.
Overlapping QuickOverlap(const b2Shape& a, const b2Shape& b, const b2Transform& xfA, const b2Transform& xfB) {
    const double reach = double(a.m_radius) + b.m_radius;
    const bool circleA = a.m_type == b2Shape::e_circle, circleB = b.m_type == b2Shape::e_circle;
    const bool polygonA = a.m_type == b2Shape::e_polygon, polygonB = b.m_type == b2Shape::e_polygon;
    if (circleA && circleB) {
        const Point p = Apply(xfA, static_cast<const b2CircleShape&>(a).m_p);
        const Point q = Apply(xfB, static_cast<const b2CircleShape&>(b).m_p);
        return Judge((p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y), reach);
    }
    if (circleA && polygonB) {
        const Point p = Into(xfB, Apply(xfA, static_cast<const b2CircleShape&>(a).m_p));
        return PointAndPolygon(static_cast<const b2PolygonShape&>(b), p, reach);
    }
    if (polygonA && circleB) {
        const Point p = Into(xfA, Apply(xfB, static_cast<const b2CircleShape&>(b).m_p));
        return PointAndPolygon(static_cast<const b2PolygonShape&>(a), p, reach);
    }
    if (polygonA && polygonB) {
        const auto& pa = static_cast<const b2PolygonShape&>(a);
        const auto& pb = static_cast<const b2PolygonShape&>(b);
        const double threshold = reach + kSureMargin;
        double gap = LargestGap(pa, xfA, pb, xfB, threshold);
        if (gap <= threshold) gap = std::max(gap, LargestGap(pb, xfB, pa, xfA, threshold));
        if (gap > threshold) return Overlapping::No;
        if (gap < -kSureMargin) return Overlapping::Yes;
    }
    return Overlapping::Unsure;
}

}  // namespace
}  // namespace bg

b2Timer::b2Timer() : m_start_sec(0), m_start_usec(0) {}
void b2Timer::Reset() {}
float b2Timer::GetMilliseconds() const { return 0.0f; }

bool b2TestOverlap(const b2Shape* shapeA, int32 indexA, const b2Shape* shapeB, int32 indexB,
                   const b2Transform& xfA, const b2Transform& xfB) {
    switch (bg::QuickOverlap(*shapeA, *shapeB, xfA, xfB)) {
        case bg::Overlapping::Yes:
            return true;
        case bg::Overlapping::No:
            return false;
        case bg::Overlapping::Unsure:
            break;
    }
    b2DistanceInput input;
    input.proxyA.Set(shapeA, indexA);
    input.proxyB.Set(shapeB, indexB);
    input.transformA = xfA;
    input.transformB = xfB;
    input.useRadii = true;
    b2SimplexCache cache;
    cache.count = 0;
    b2DistanceOutput output;
    b2Distance(&output, &cache, &input);
    return output.distance < 10.0f * b2_epsilon;
}
#endif

namespace bg {

// ---- Components ----------------------------------------------------------------------------------

void Collider::OnActivate() {
    if (Physics* p = Physics::Of(GetObject())) p->ColliderJoined();
}

ColliderShape BoxCollider::Shape() const {
    ColliderShape s;
    s.box = true;
    s.center = {Center.x, Center.z};
    s.halfSize = {Size.x * 0.5f, Size.z * 0.5f};
    s.trigger = IsTrigger;
    return s;
}

void BoxCollider::Describe(FieldList<BoxCollider>& f) {
    DescribeCollider(f);
    f.Add("Size", &BoxCollider::Size);
}

ColliderShape CircleCollider::Shape() const {
    ColliderShape s;
    s.center = {Center.x, Center.z};
    s.radius = Radius;
    s.trigger = IsTrigger;
    return s;
}

void CircleCollider::Describe(FieldList<CircleCollider>& f) {
    DescribeCollider(f);
    f.Add("Radius", &CircleCollider::Radius).Above(0.0f);
}

ColliderShape CapsuleCollider::Shape() const {
    ColliderShape s;
    s.center = {Center.x, Center.z};
    s.radius = Radius;
    s.trigger = IsTrigger;
    return s;
}

void CapsuleCollider::Describe(FieldList<CapsuleCollider>& f) {
    DescribeCollider(f);
    f.Add("Radius", &CapsuleCollider::Radius).Above(0.0f);
    f.Add("Height", &CapsuleCollider::Height).Min(0.0f);
}

void RigidBody::SetVelocity(const Vec3& v) {
    pendingVelocity_ = v;
    hasPendingVelocity_ = true;
}

void RigidBody::Describe(FieldList<RigidBody>& f) {
    f.Add("BodyType", &RigidBody::BodyType);
}

void CharacterMover::Move(const Vec3& velocity) {
    wanted_ = velocity;
    moveFrame_ = GameTime().frameCount;
}

ColliderShape CharacterMover::Shape() const {
    ColliderShape s;
    s.center = {Center.x, Center.z};
    s.radius = Radius;
    return s;
}

void CharacterMover::Describe(FieldList<CharacterMover>& f) {
    f.Add("Center", static_cast<Vec3 CharacterMover::*>(&CharacterMover::Center));
    f.Add("Radius", &CharacterMover::Radius).Above(0.0f);
}

// ---- Service access ------------------------------------------------------------------------------

Physics& Physics::Current() {
    static NullPhysics none;
    if (Scene* s = Scene::Current()) {
        if (Physics* p = s->physics ? s->physics->AsPhysics() : nullptr) return *p;
    }
    return none;
}

Physics* Physics::Of(const Object& object) {
    Scene* s = object.GetScene();
    return s && s->physics ? s->physics->AsPhysics() : nullptr;
}

// ---- World ---------------------------------------------------------------------------------------

namespace {

enum class Kind { Static, Kinematic, Dynamic, Mover, Trigger };

// Box2D rejects degenerate shapes; a collider scaled to nothing (a spawning enemy) stays a speck.
constexpr float kMinExtent = 0.0005f;
// Without a length limit a ray still needs an end point; the play area is far smaller.
constexpr float kLongestRay = 10000.0f;

// A ray in the ground plane as the queries cast it, or none when it could hit nothing.
struct Ray {
    b2Vec2 p1, p2;
    Vec2 dir;
    float reach = 0;
};

struct BodyRec;

struct FixtureRec {
    Ref<Collider> collider;
    Collider* raw = nullptr;
    BodyRec* body = nullptr;
    b2Fixture* fixture = nullptr;
    ColliderShape built;  // scaled, as given to Box2D
    uint32_t seen = 0;
    bool mover = false;
};

struct PoseLink {
    const Object* object = nullptr;
    Vec3 position{0, 0, 0}, euler{0, 0, 0}, scale{1, 1, 1};
    // Bit for bit, which compiles to a few wide comparisons: the pose is taken again whenever any bit
    // differs (0 against -0 included), which can only cost a pose taken again from the same numbers.
    bool Same(const Object* o, const Transform& t) const {
        return object == o && std::memcmp(&position, &t.localPosition, sizeof(Vec3)) == 0 &&
               std::memcmp(&euler, &t.localEulerAngles, sizeof(Vec3)) == 0 &&
               std::memcmp(&scale, &t.localScale, sizeof(Vec3)) == 0;
    }
};

struct BodyRec {
    ObjectRef object;
    ObjectId id;
    ObjectRef owner;  // receives this body's trigger reports too
    ObjectId ownerId;
    b2Body* body = nullptr;
    Kind kind = Kind::Static;
    int layer = -1;
    std::vector<PoseLink> key;  // local transforms up to the root, to see cheaply whether anything moved
    b2Vec2 position{0, 0};
    float angle = 0;
    Vec2 scale{1, 1};
    std::vector<std::unique_ptr<FixtureRec>> fixtures;
    uint32_t seen = 0;
    // A trigger body placed, built or refiltered since the last step: its overlaps must be tested again.
    bool placed = true;
    // Valid from one Sync to the end of the step that follows it.
    Object* live = nullptr;
    CharacterMover* mover = nullptr;
    RigidBody* rigid = nullptr;
};

struct Overlap {
    FixtureRec* a = nullptr;
    FixtureRec* b = nullptr;
};

FixtureRec* RecOf(b2Fixture* f) {
    return reinterpret_cast<FixtureRec*>(f->GetUserData().pointer);
}

bool Live(const Collider* c) {
    return c && c->IsActiveAndEnabled() && !c->GetObject().IsDestroyed();
}

bool LiveObject(const Object* o) {
    return o && o->ActiveInHierarchy() && !o->IsDestroyed();
}

uint64_t IdKey(ObjectId id) {
    return (uint64_t(id.index) << 32) | id.generation;
}

struct PairKey {
    uint64_t self = 0, other = 0;
    bool operator==(const PairKey&) const = default;
};
bool operator<(const PairKey& a, const PairKey& b) {
    return a.self != b.self ? a.self < b.self : a.other < b.other;
}

struct ReportRow {
    PairKey key;
    ObjectRef self, other;
    Ref<Collider> a, b;
};

Object* BodyOwner(Object& o) {
    for (Object* at = &o; at; at = at->Parent()) {
        if (at->Get<RigidBody>() || at->Get<CharacterMover>()) return at;
    }
    return &o;
}

}  // namespace

struct PhysicsWorld::Impl final : b2ContactListener, b2ContactFilter {
    b2World world{b2Vec2(0, 0)};
    uint32_t collide[32] = {};
    const ComponentType* rigidType = &TypeOf<RigidBody>();
    const ComponentType* colliderTypes[4] = {&TypeOf<BoxCollider>(), &TypeOf<CircleCollider>(),
                                             &TypeOf<CapsuleCollider>(), &TypeOf<CharacterMover>()};

    // Creation order, so that Box2D sees the same calls in the same order on every run.
    std::vector<std::unique_ptr<BodyRec>> bodies;
    std::unordered_map<uint64_t, BodyRec*> bodyById;
    std::unordered_map<const Collider*, FixtureRec*> fixtureOf;
    std::vector<Overlap> overlaps;  // in the order they began
    // Trigger reporting's working rows, kept from step to step for their storage (ReportTriggers), and the
    // receiver and other object pairs reported in the last step, in key order.
    struct Report {
        uint32_t first = 0, count = 0;  // its rows, in reportOrder
        bool fresh = false;             // not reported in the step before: an entry
        bool listed = false;
    };
    std::vector<ReportRow> reportRows;
    std::vector<uint32_t> reportOrder, reportOf, reportSequence;
    std::vector<Report> reports;
    std::vector<PairKey> reportKeys, reportedKeys;
    uint32_t stamp = 0;
    // The scene's structure when the members were last found, and the colliders then switched off on
    // live objects, which may be switched on without the structure changing.
    uint64_t structure = ~uint64_t(0);
    std::vector<const Collider*> dormant;
    // Steps to come in which every trigger body stays awake, after anything but the simulated bodies
    // changed: members found again, a static or kinematic body placed or built, a shape, a layer or the
    // layer pairs changed. Two, as Box2D pairs refiltered colliders only at the end of a step and tests
    // them in the next. Otherwise a trigger body that stayed where it was can only begin or end overlaps
    // with simulated bodies, which Box2D tests anyway, while its overlaps with static blocks and other still
    // triggers stand; so it sleeps through the step (Box2D skips a contact only when neither body is
    // awake, and a sleeping body without velocity is left exactly where it was).
    int unsettled = 2;

    // Whether a collider was switched on or off since the members were last found. Nothing was freed since
    // (that changes the structure), so the records' colliders are still there.
    bool Toggled() const {
        for (const auto& b : bodies)
            for (const auto& f : b->fixtures)
                if (!f->raw->enabled) return true;
        for (const Collider* c : dormant)
            if (c->enabled) return true;
        return false;
    }

    // RaysBlocked's rays (with their places in the caller's list) and the colliders they might meet, kept
    // for their storage.
    std::vector<std::pair<Ray, int>> blockedRays;
    std::vector<const b2FixtureProxy*> blockers;

    // RaycastTagged's colliders of one tag, valid for the Sync stamp they were gathered at.
    std::vector<FixtureRec*> tagged;
    uint32_t taggedStamp = 0;
    TagId taggedTag = -1;
    bool inStep = false;

    Impl() {
        world.SetContactListener(this);
        world.SetContactFilter(this);
        world.SetAllowSleeping(false);
        // Nothing here is fast enough to tunnel (a mover covers at most a few hundredths of a unit per step
        // against radii of a quarter unit and more), and the time-of-impact pass was most of a busy frame.
        world.SetContinuousPhysics(false);
    }

    bool IsColliderType(const ComponentType& t) const {
        for (const ComponentType* c : colliderTypes)
            if (c == &t) return true;
        return false;
    }

    // Box2D callbacks: only bookkeeping here, never a call back into the world.
    bool ShouldCollide(b2Fixture* fa, b2Fixture* fb) override {
        const BodyRec& a = *RecOf(fa)->body;
        const BodyRec& b = *RecOf(fb)->body;
        if (a.ownerId == b.ownerId) return false;
        if (a.layer < 0 || b.layer < 0 || a.layer >= 32 || b.layer >= 32) return false;
        return (collide[a.layer] >> b.layer) & 1u;
    }
    void BeginContact(b2Contact* contact) override {
        b2Fixture* fa = contact->GetFixtureA();
        b2Fixture* fb = contact->GetFixtureB();
        if (!fa->IsSensor() && !fb->IsSensor()) return;
        overlaps.push_back({RecOf(fa), RecOf(fb)});
    }
    void EndContact(b2Contact* contact) override {
        b2Fixture* fa = contact->GetFixtureA();
        b2Fixture* fb = contact->GetFixtureB();
        if (!fa->IsSensor() && !fb->IsSensor()) return;
        FixtureRec* a = RecOf(fa);
        FixtureRec* b = RecOf(fb);
        auto it = std::find_if(overlaps.begin(), overlaps.end(), [&](const Overlap& o) {
            return (o.a == a && o.b == b) || (o.a == b && o.b == a);
        });
        if (it != overlaps.end()) overlaps.erase(it);
    }

    void ForgetOverlaps(const FixtureRec* r) {
        overlaps.erase(std::remove_if(overlaps.begin(), overlaps.end(),
                                      [r](const Overlap& o) { return o.a == r || o.b == r; }),
                       overlaps.end());
    }

    void DestroyFixture(FixtureRec& f) {
        if (f.fixture && f.body->body) f.body->body->DestroyFixture(f.fixture);
        f.fixture = nullptr;
        ForgetOverlaps(&f);
    }

    void DestroyBody(BodyRec& b) {
        if (b.body) world.DestroyBody(b.body);
        b.body = nullptr;
        for (auto& f : b.fixtures) {
            f->fixture = nullptr;
            ForgetOverlaps(f.get());
        }
    }

    FixtureRec* FixtureFor(Collider* c, BodyRec& body) {
        auto it = fixtureOf.find(c);
        if (it != fixtureOf.end()) {
            // A live record whose handle no longer reaches c belongs to a freed collider at the same address;
            // it is left unseen and goes with its own body.
            if (it->second->collider.Get() == c) return it->second;
        }
        auto rec = std::make_unique<FixtureRec>();
        rec->collider = Ref<Collider>(c);
        rec->raw = c;
        rec->body = &body;
        rec->mover = &c->Type() == colliderTypes[3];
        FixtureRec* r = rec.get();
        body.fixtures.push_back(std::move(rec));
        fixtureOf[c] = r;
        return r;
    }

    BodyRec& BodyFor(Object& o) {
        auto it = bodyById.find(IdKey(o.Id()));
        if (it != bodyById.end()) return *it->second;
        auto rec = std::make_unique<BodyRec>();
        rec->object = ObjectRef(&o);
        rec->id = o.Id();
        Object* owner = BodyOwner(o);
        rec->owner = ObjectRef(owner);
        rec->ownerId = owner->Id();
        BodyRec* r = rec.get();
        bodies.push_back(std::move(rec));
        bodyById[IdKey(o.Id())] = r;
        return *r;
    }

    // True when the object or an ancestor changed its local transform since the last look; then the
    // world pose is taken again.
    bool RefreshPose(BodyRec& b, const Object& o) {
        size_t i = 0;
        const Object* at = &o;
        for (; at; at = at->Parent(), ++i) {
            const Transform& t = at->GetTransform();
            if (i == b.key.size() || !b.key[i].Same(at, t)) break;
        }
        if (!at && i == b.key.size()) return false;
        TakeKey(b, o);
        const Transform& t = o.GetTransform();
        const Mat4 m = t.WorldMatrix();
        b.position = b2Vec2(m[3].x, m[3].z);
        const Vec4 forward = m * Vec4(0, 0, 1, 0);
        // Heading 0 faces +z and 90 faces +x, a clockwise turn seen from above: Box2D's angle runs the other
        // way.
        b.angle = -std::atan2(forward.x, forward.z);
        const Vec3 s = t.LossyScale();
        b.scale = {std::fabs(s.x), std::fabs(s.z)};
        return true;
    }

    static void TakeKey(BodyRec& b, const Object& o) {
        b.key.clear();
        for (const Object* at = &o; at; at = at->Parent()) {
            const Transform& t = at->GetTransform();
            b.key.push_back({at, t.localPosition, t.localEulerAngles, t.localScale});
        }
    }

    static void Scale(ColliderShape& s, Vec2 scale) {
        s.center *= scale;
        if (s.box) {
            s.halfSize = glm::max(s.halfSize * scale, Vec2(kMinExtent));
        } else {
            s.radius = std::max(s.radius * std::max(scale.x, scale.y), kMinExtent);
        }
    }

    // Field by field, on purpose: this runs for every collider in every step, and comparing the record
    // whole reads it back in wider pieces than it was just written in, which stalls.
    static bool Same(const ColliderShape& a, const ColliderShape& b) {
        return a.box == b.box && a.trigger == b.trigger && a.center.x == b.center.x &&
               a.center.y == b.center.y && a.halfSize.x == b.halfSize.x && a.halfSize.y == b.halfSize.y &&
               a.radius == b.radius;
    }

    void BuildFixture(BodyRec& b, FixtureRec& f, const ColliderShape& shape) {
        b2PolygonShape box;
        b2CircleShape circle;
        b2FixtureDef def;
        if (shape.box) {
            box.SetAsBox(shape.halfSize.x, shape.halfSize.y, b2Vec2(shape.center.x, shape.center.y), 0);
            def.shape = &box;
        } else {
            circle.m_p.Set(shape.center.x, shape.center.y);
            circle.m_radius = shape.radius;
            def.shape = &circle;
        }
        def.isSensor = shape.trigger;
        // No friction: a mover pressed against a wall keeps the part of its velocity along it.
        def.friction = 0;
        def.restitution = 0;
        def.density = shape.trigger ? 0.0f : 1.0f;
        def.userData.pointer = reinterpret_cast<uintptr_t>(&f);
        f.fixture = b.body->CreateFixture(&def);
        f.built = shape;
    }

    void CreateBody(BodyRec& b, Kind kind) {
        b2BodyDef def;
        switch (kind) {
            case Kind::Static:
                def.type = b2_staticBody;
                break;
            case Kind::Kinematic:
                def.type = b2_kinematicBody;
                break;
            case Kind::Dynamic:
            case Kind::Mover:
                def.type = b2_dynamicBody;
                break;
            case Kind::Trigger:
                // Box2D pairs a body with a static one only when it is dynamic; a trigger body must see
                // static blocks, so it is dynamic with sensors only (no mass effects) and placed by hand.
                def.type = b2_dynamicBody;
                break;
        }
        def.position = b.position;
        def.angle = b.angle;
        def.fixedRotation = true;
        def.allowSleep = false;
        b.body = world.CreateBody(&def);
        b.kind = kind;
    }
};

PhysicsWorld::PhysicsWorld(Scene& scene, const std::vector<std::pair<int, int>>& pairs)
    : scene_(scene), impl_(std::make_unique<Impl>()) {
    SetCollisionPairs(pairs);
    scene_.physics = this;
}

PhysicsWorld::~PhysicsWorld() {
    if (scene_.physics == this) scene_.physics = nullptr;
}

void PhysicsWorld::SetCollisionPairs(const std::vector<std::pair<int, int>>& pairs) {
    std::fill(std::begin(impl_->collide), std::end(impl_->collide), 0u);
    impl_->unsettled = 2;
    for (auto [a, b] : pairs) {
        if (a < 0 || b < 0 || a >= 32 || b >= 32) continue;
        impl_->collide[a] |= 1u << b;
        impl_->collide[b] |= 1u << a;
    }
    for (auto& b : impl_->bodies) {
        for (auto& f : b->fixtures)
            if (f->fixture) f->fixture->Refilter();
    }
}

bool PhysicsWorld::LayersCollide(int a, int b) const {
    if (a < 0 || b < 0 || a >= 32 || b >= 32) return false;
    return (impl_->collide[a] >> b) & 1u;
}

bool PhysicsWorld::QuietTimers() {
    const b2Timer timer;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(2);
    while (std::chrono::steady_clock::now() < until) {
    }
    return timer.GetMilliseconds() == 0.0f;
}

int PhysicsWorld::OverlapAnswersUnlikeBoxTwoDs(uint32_t seed, int pairs) {
#ifdef BLASTGRID_BOX2D_SHARED
    using Test =
        bool (*)(const b2Shape*, int32, const b2Shape*, int32, const b2Transform&, const b2Transform&);
    const auto own =
        reinterpret_cast<Test>(dlsym(RTLD_NEXT, "_Z13b2TestOverlapPK7b2ShapeiS1_iRK11b2TransformS4_"));
    if (!own || own == static_cast<Test>(&b2TestOverlap)) return -1;
    Random random(static_cast<int32_t>(seed));
    b2CircleShape circles[2];
    b2PolygonShape boxes[2];
    auto make = [&](int i) -> const b2Shape& {
        const b2Vec2 center(random.Range(-0.2f, 0.2f), random.Range(-0.2f, 0.2f));
        if (random.Range(0, 2) == 0) {
            circles[i].m_p = center;
            circles[i].m_radius = random.Range(0.05f, 0.6f);
            return circles[i];
        }
        const float angle = random.Range(0, 2) == 0 ? 0.0f : random.Range(0.0f, 6.2831853f);
        boxes[i].SetAsBox(random.Range(0.05f, 0.6f), random.Range(0.05f, 0.6f), center, angle);
        return boxes[i];
    };
    const float offsets[] = {-0.1f, -2e-3f, -1e-3f, -5e-4f, -1e-5f, -1e-6f, 0.0f,
                             1e-6f, 1e-5f,  5e-4f,  1e-3f,  2e-3f,  0.1f};
    int unlike = 0;
    for (int i = 0; i < pairs; ++i) {
        const b2Shape& a = make(0);
        const b2Shape& b = make(1);
        const b2Transform xfA(b2Vec2(random.Range(-6.0f, 6.0f), random.Range(-6.0f, 6.0f)),
                              b2Rot(random.Range(0, 2) == 0 ? 0.0f : random.Range(0.0f, 6.2831853f)));
        const float heading = random.Range(0.0f, 6.2831853f);
        const b2Rot turnB(random.Range(0, 2) == 0 ? 0.0f : random.Range(0.0f, 6.2831853f));
        auto at = [&](float t) {
            return b2Transform(xfA.p + t * b2Vec2(std::cos(heading), std::sin(heading)), turnB);
        };
        // The touching distance along the heading, as Box2D's own test finds it; no farther than 4 units,
        // where no two of these shapes reach each other.
        float inside = 0, outside = 4;
        if (!own(&a, 0, &b, 0, xfA, at(0))) inside = -1;
        for (int k = 0; inside >= 0 && k < 40; ++k) {
            const float mid = 0.5f * (inside + outside);
            (own(&a, 0, &b, 0, xfA, at(mid)) ? inside : outside) = mid;
        }
        const float touching = inside >= 0 ? inside : random.Range(0.0f, 2.0f);
        for (float offset : offsets) {
            const b2Transform xfB = at(touching + offset);
            unlike += own(&a, 0, &b, 0, xfA, xfB) != b2TestOverlap(&a, 0, &b, 0, xfA, xfB);
            unlike += own(&b, 0, &a, 0, xfB, xfA) != b2TestOverlap(&b, 0, &a, 0, xfB, xfA);
        }
    }
    return unlike;
#else
    (void)seed;
    (void)pairs;
    return -1;
#endif
}

int PhysicsWorld::BodyCount() const {
    int n = 0;
    for (const auto& b : impl_->bodies)
        n += b->body ? 1 : 0;
    return n;
}

int PhysicsWorld::OverlapCount() const {
    return static_cast<int>(impl_->overlaps.size());
}

void PhysicsWorld::Members(uint32_t stamp) {
    Impl& w = *impl_;
    w.dormant.clear();
    for (Object* o : scene_.Objects()) {
        if (!o->ActiveInHierarchy() || o->IsDestroyed()) continue;
        BodyRec* body = nullptr;
        RigidBody* rigid = nullptr;
        size_t k = 0;
        for (const auto& c : o->Components()) {
            const ComponentType& type = c->Type();
            if (&type == w.rigidType) rigid = static_cast<RigidBody*>(c.get());
            if (!w.IsColliderType(type)) continue;
            if (!c->enabled) {
                w.dormant.push_back(static_cast<const Collider*>(c.get()));
                continue;
            }
            if (!body) {
                body = &w.BodyFor(*o);
                body->seen = stamp;
            }
            // Records keep component order, so the k-th collider is nearly always the k-th record; a
            // live object never loses a component, so the same address is the same collider.
            auto* col = static_cast<Collider*>(c.get());
            FixtureRec* f = k < body->fixtures.size() && body->fixtures[k]->raw == col
                                ? body->fixtures[k].get()
                                : w.FixtureFor(col, *body);
            f->seen = stamp;
            ++k;
        }
        if (body) {
            body->live = o;
            body->rigid = rigid;
        }
    }

    // Everything else leaves, in creation order.
    for (auto& b : w.bodies) {
        auto& fixtures = b->fixtures;
        for (auto& f : fixtures) {
            if (f->seen == stamp && b->seen == stamp) continue;
            w.DestroyFixture(*f);
            auto it = w.fixtureOf.find(f->raw);
            if (it != w.fixtureOf.end() && it->second == f.get()) w.fixtureOf.erase(it);
            f.reset();
        }
        fixtures.erase(std::remove(fixtures.begin(), fixtures.end(), nullptr), fixtures.end());
        if (b->seen != stamp || fixtures.empty()) {
            w.DestroyBody(*b);
            w.bodyById.erase(IdKey(b->id));
            b.reset();
        }
    }
    w.bodies.erase(std::remove(w.bodies.begin(), w.bodies.end(), nullptr), w.bodies.end());
    w.structure = scene_.StructureVersion();
}

void PhysicsWorld::Sync() {
    Impl& w = *impl_;
    assert(!w.inStep && "the physics world is not re-entrant");
    const uint32_t stamp = ++w.stamp;

    // Which colliders take part: enabled, on an active object not being destroyed. Finding them means
    // reading every component of every object; while no object was made, activated, deactivated, moved in
    // the hierarchy or destroyed and no collider was switched on or off, the answer is the last one.
    if (dirty_ || w.structure != scene_.StructureVersion() || w.Toggled()) {
        Members(stamp);
        w.unsettled = 2;
    }

    const int64_t frame = GameTime().frameCount;
    for (auto& bp : w.bodies) {
        BodyRec& b = *bp;
        Object& o = *b.live;
        b.mover = nullptr;
        bool onlyTriggers = true;
        for (auto& f : b.fixtures) {
            if (f->mover) b.mover = static_cast<CharacterMover*>(f->raw);
            if (!f->raw->IsTrigger || f->mover) onlyTriggers = false;
        }
        const RigidBodyType rigidType = b.rigid ? b.rigid->BodyType : RigidBodyType::Static;
        Kind kind = Kind::Static;
        if (b.mover) {
            kind = Kind::Mover;
        } else if (rigidType == RigidBodyType::Dynamic) {
            kind = Kind::Dynamic;
        } else if (onlyTriggers) {
            kind = Kind::Trigger;
        } else if (rigidType == RigidBodyType::Kinematic) {
            kind = Kind::Kinematic;
        }

        const bool moved = w.RefreshPose(b, o);
        bool changed = moved;
        if (!b.body || b.kind != kind) {
            w.DestroyBody(b);
            w.CreateBody(b, kind);
            changed = true;
        } else if (moved) {
            const bool simulated = kind == Kind::Dynamic || kind == Kind::Mover;
            const b2Vec2 at = b.body->GetPosition();
            const bool displaced =
                std::fabs(at.x - b.position.x) > 1e-5f || std::fabs(at.y - b.position.y) > 1e-5f;
            // A mover is a circle: turning it changes nothing, so only a displacement teleports it.
            if (!simulated || displaced || (kind == Kind::Dynamic && b.body->GetAngle() != b.angle))
                b.body->SetTransform(b.position, b.angle);
        }
        if (o.layer != b.layer) {
            b.layer = o.layer;
            for (auto& f : b.fixtures)
                if (f->fixture) f->fixture->Refilter();
            w.unsettled = 2;
        }
        for (auto& f : b.fixtures) {
            ColliderShape shape = f->raw->Shape();
            Impl::Scale(shape, b.scale);
            if (f->fixture && Impl::Same(shape, f->built)) continue;
            if (f->fixture) w.DestroyFixture(*f);
            w.BuildFixture(b, *f, shape);
            changed = true;
        }
        if (kind == Kind::Trigger) {
            b.placed = b.placed || changed;
        } else if (changed && kind != Kind::Dynamic && kind != Kind::Mover) {
            w.unsettled = 2;
        }

        if (kind == Kind::Mover) {
            const CharacterMover& m = *b.mover;
            const Vec3 v = m.moveFrame_ >= frame - 1 ? m.wanted_ : Vec3(0);
            b.body->SetLinearVelocity(b2Vec2(v.x, v.z));
        } else if (kind == Kind::Dynamic && b.rigid->hasPendingVelocity_) {
            b.body->SetLinearVelocity(b2Vec2(b.rigid->pendingVelocity_.x, b.rigid->pendingVelocity_.z));
            b.rigid->hasPendingVelocity_ = false;
        } else if (kind != Kind::Dynamic) {
            b.body->SetLinearVelocity(b2Vec2(0, 0));
        }
    }
    dirty_ = false;
}

void PhysicsWorld::Step(float seconds) {
    Sync();
    Impl& w = *impl_;
    for (auto& bp : w.bodies) {
        BodyRec& b = *bp;
        if (b.kind != Kind::Trigger) continue;
        b.body->SetAwake(w.unsettled > 0 || b.placed);
        b.placed = false;
    }
    w.unsettled = std::max(0, w.unsettled - 1);
    w.inStep = true;
    w.world.Step(seconds, 8, 3);
    w.inStep = false;

    for (auto& bp : w.bodies) {
        BodyRec& b = *bp;
        if (b.kind != Kind::Dynamic && b.kind != Kind::Mover) continue;
        const b2Vec2 p = b.body->GetPosition();
        const b2Vec2 v = b.body->GetLinearVelocity();
        Transform& t = b.live->GetTransform();
        t.SetPosition(Vec3(p.x, t.Position().y, p.y));
        b.position = p;
        // What was just written is no move of the game's.
        Impl::TakeKey(b, *b.live);
        if (b.mover) b.mover->velocity_ = Vec3(v.x, 0, v.y);
        if (b.rigid && b.kind == Kind::Dynamic) b.rigid->velocity_ = Vec3(v.x, 0, v.y);
    }
}

void PhysicsWorld::ReportTriggers(const std::function<void(Object& self, Object& other)>& entry,
                                  const std::function<void(Object& self, Object& other)>& stay) {
    Impl& w = *impl_;
    // One row per receiver, other object and collider pair, in the order the overlaps began; rows of the
    // same receiver and other make one report, found by sorting rather than hashing. The containers stay on
    // the world, so a step allocates nothing once they have grown.
    auto& rows = w.reportRows;
    rows.clear();
    auto add = [&](Object& self, Object& other, const Ref<Collider>& a, const Ref<Collider>& b) {
        rows.push_back({PairKey{IdKey(self.Id()), IdKey(other.Id())}, ObjectRef(&self), ObjectRef(&other), a, b});
    };
    for (const Overlap& ov : w.overlaps) {
        Collider* ca = ov.a->collider.Get();
        Collider* cb = ov.b->collider.Get();
        if (!Live(ca) || !Live(cb)) continue;
        Object& a = ca->GetObject();
        Object& b = cb->GetObject();
        add(a, b, ov.a->collider, ov.b->collider);
        if (Object* owner = ov.a->body->owner.Get(); owner && owner != &a)
            add(*owner, b, ov.a->collider, ov.b->collider);
        add(b, a, ov.b->collider, ov.a->collider);
        if (Object* owner = ov.b->body->owner.Get(); owner && owner != &b)
            add(*owner, a, ov.b->collider, ov.a->collider);
    }
    auto& byKey = w.reportOrder;
    byKey.resize(rows.size());
    for (uint32_t i = 0; i < byKey.size(); ++i)
        byKey[i] = i;
    // Stable on equal keys, so a report's rows keep their order of appearance.
    std::sort(byKey.begin(), byKey.end(), [&rows](uint32_t x, uint32_t y) {
        const PairKey& a = rows[x].key;
        const PairKey& b = rows[y].key;
        return a.self != b.self ? a.self < b.self : a.other != b.other ? a.other < b.other : x < y;
    });
    auto& reports = w.reports;
    auto& keys = w.reportKeys;  // this step's, in key order
    reports.clear();
    keys.clear();
    w.reportOf.resize(rows.size());
    for (uint32_t i = 0; i < byKey.size(); ++i) {
        const PairKey& key = rows[byKey[i]].key;
        if (keys.empty() || !(keys.back() == key)) {
            const bool fresh = !std::binary_search(w.reportedKeys.begin(), w.reportedKeys.end(), key);
            reports.push_back({i, 0, fresh});
            keys.push_back(key);
        }
        ++reports.back().count;
        w.reportOf[byKey[i]] = static_cast<uint32_t>(reports.size() - 1);
    }
    std::swap(w.reportedKeys, keys);
    // Reports go out in the order their first rows appeared: the order the overlaps began.
    auto& sequence = w.reportSequence;
    sequence.clear();
    for (Impl::Report& r : reports)
        r.listed = false;
    for (uint32_t row = 0; row < rows.size(); ++row) {
        Impl::Report& r = reports[w.reportOf[row]];
        if (r.listed) continue;
        r.listed = true;
        sequence.push_back(w.reportOf[row]);
    }

    // Callbacks may deactivate, destroy or disable anything, and a query inside one may rebuild bodies:
    // each report checks again, through handles, that its overlap still stands.
    auto stands = [&](const Impl::Report& r) {
        const ReportRow& head = rows[byKey[r.first]];
        if (!LiveObject(head.self.Get()) || !LiveObject(head.other.Get())) return false;
        for (uint32_t i = r.first; i < r.first + r.count; ++i) {
            const ReportRow& row = rows[byKey[i]];
            if (Live(row.a.Get()) && Live(row.b.Get())) return true;
        }
        return false;
    };
    for (uint32_t index : sequence) {
        const Impl::Report& r = reports[index];
        if (r.fresh && stands(r)) entry(*rows[byKey[r.first]].self, *rows[byKey[r.first]].other);
    }
    for (uint32_t index : sequence) {
        const Impl::Report& r = reports[index];
        if (stands(r)) stay(*rows[byKey[r.first]].self, *rows[byKey[r.first]].other);
    }
}

namespace {

bool MakeRay(const Vec3& origin, const Vec3& direction, float maxDistance, Ray* ray) {
    Vec2 dir(direction.x, direction.z);
    const float len = glm::length(dir);
    // Box2D asserts on a zero-length or non-finite segment; such a ray hits nothing, whoever cast it.
    if (!(len > 1e-6f) || !std::isfinite(len) || !(maxDistance > 0) || !std::isfinite(origin.x) ||
        !std::isfinite(origin.z))
        return false;
    ray->dir = dir / len;
    ray->reach = std::min(maxDistance, kLongestRay);
    ray->p1 = b2Vec2(origin.x, origin.z);
    ray->p2 = b2Vec2(origin.x + ray->dir.x * ray->reach, origin.z + ray->dir.y * ray->reach);
    return true;
}

// Whether a query takes this collider at all: live, on the mask, and a trigger only when asked.
bool Queried(const FixtureRec& r, uint32_t mask, bool withTriggers) {
    const Collider* c = r.collider.Get();
    if (!Live(c)) return false;
    const int layer = c->GetObject().layer;
    if (layer < 0 || layer >= 32 || !((mask >> layer) & 1u)) return false;
    return !r.built.trigger || withTriggers;
}

// The nearest queried collider along the ray up to maxFraction of it. This is b2World::RayCast with the
// search bounded from the start; the fractions it finds are the same, since Box2D measures every one
// against the whole segment.
struct NearestHit {
    FixtureRec* best = nullptr;
    float fraction = 1;

    void Cast(const b2World& world, const Ray& ray, float maxFraction, uint32_t mask, bool withTriggers) {
        struct Wrapper {
            const b2BroadPhase* broadPhase;
            NearestHit* out;
            uint32_t mask;
            bool withTriggers;
            float RayCastCallback(const b2RayCastInput& input, int32 proxyId) {
                const auto* proxy = static_cast<const b2FixtureProxy*>(broadPhase->GetUserData(proxyId));
                b2RayCastOutput output;
                if (!proxy->fixture->RayCast(&output, input, proxy->childIndex)) return input.maxFraction;
                FixtureRec* r = RecOf(proxy->fixture);
                if (!Queried(*r, mask, withTriggers)) return -1;
                out->best = r;
                out->fraction = output.fraction;
                return output.fraction;  // clips the ray: later reports are closer
            }
        };
        const b2BroadPhase& broadPhase = world.GetContactManager().m_broadPhase;
        Wrapper wrapper{&broadPhase, this, mask, withTriggers};
        b2RayCastInput input;
        input.p1 = ray.p1;
        input.p2 = ray.p2;
        input.maxFraction = maxFraction;
        broadPhase.RayCast(&wrapper, input);
    }
    bool Fill(const Vec3& origin, const Ray& ray, RaycastHit* hit) const {
        if (!best) return false;
        if (hit) {
            Object& o = best->collider->GetObject();
            hit->object = &o;
            hit->tag = o.tag;
            hit->distance = fraction * ray.reach;
            hit->transform = &o.GetTransform();
            hit->point = Vec3(origin.x + ray.dir.x * hit->distance, origin.y, origin.z + ray.dir.y * hit->distance);
        }
        return true;
    }
};

}  // namespace

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, uint32_t layerMask,
                           RaycastHit* hit, QueryTriggers triggers) {
    if (dirty_) Sync();
    Ray ray;
    if (!MakeRay(origin, direction, maxDistance, &ray)) return false;
    NearestHit nearest;
    nearest.Cast(impl_->world, ray, 1.0f, layerMask, triggers == QueryTriggers::Include);
    return nearest.Fill(origin, ray, hit);
}

void PhysicsWorld::RaysBlocked(const Vec3& origin, const Vec3* directions, int count, float maxDistance,
                               uint32_t layerMask, bool* blocked, QueryTriggers triggers) {
    if (dirty_) Sync();
    Impl& w = *impl_;
    const bool withTriggers = triggers == QueryTriggers::Include;
    auto& rays = w.blockedRays;
    rays.clear();
    b2AABB box{b2Vec2(0, 0), b2Vec2(0, 0)};
    for (int i = 0; i < count; ++i) {
        Ray ray;
        blocked[i] = false;
        if (!MakeRay(origin, directions[i], maxDistance, &ray)) continue;
        const b2AABB span{b2Min(ray.p1, ray.p2), b2Max(ray.p1, ray.p2)};
        if (rays.empty()) {
            box = span;
        } else {
            box.Combine(span);
        }
        rays.push_back({ray, i});
    }
    if (rays.empty()) return;
    // A collider a ray meets has its broad-phase box, fattened around the shape, across the ray, so it is
    // among those whose boxes overlap the rays' box; each ray then asks each of them as Box2D's own ray
    // cast does. Whether a ray is blocked does not depend on which collider is found first.
    struct Gather {
        const b2BroadPhase* broadPhase;
        std::vector<const b2FixtureProxy*>* out;
        uint32_t mask;
        bool withTriggers;
        bool QueryCallback(int32 proxyId) {
            const auto* proxy = static_cast<const b2FixtureProxy*>(broadPhase->GetUserData(proxyId));
            if (Queried(*RecOf(proxy->fixture), mask, withTriggers)) out->push_back(proxy);
            return true;
        }
    };
    const b2BroadPhase& broadPhase = w.world.GetContactManager().m_broadPhase;
    w.blockers.clear();
    Gather gather{&broadPhase, &w.blockers, layerMask, withTriggers};
    broadPhase.Query(&gather, box);
    for (const auto& [ray, index] : rays) {
        b2RayCastInput input;
        input.p1 = ray.p1;
        input.p2 = ray.p2;
        input.maxFraction = 1.0f;
        for (const b2FixtureProxy* proxy : w.blockers) {
            b2RayCastOutput output;
            if (proxy->fixture->RayCast(&output, input, proxy->childIndex)) {
                blocked[index] = true;
                break;
            }
        }
    }
}

bool PhysicsWorld::RaycastTagged(const Vec3& origin, const Vec3& direction, float maxDistance,
                                 uint32_t layerMask, TagId tag, RaycastHit* hit, QueryTriggers triggers) {
    if (dirty_) Sync();
    Ray ray;
    if (!MakeRay(origin, direction, maxDistance, &ray)) return false;
    Impl& w = *impl_;
    // The colliders of objects with the tag, gathered once per set of bodies: records only change in Sync,
    // and the game gives an object its tag when it creates it.
    if (w.taggedStamp != w.stamp || w.taggedTag != tag) {
        w.tagged.clear();
        for (auto& b : w.bodies)
            for (auto& f : b->fixtures)
                if (f->fixture && f->collider.Get() && f->collider->GetObject().tag == tag)
                    w.tagged.push_back(f.get());
        w.taggedStamp = w.stamp;
        w.taggedTag = tag;
    }
    const bool withTriggers = triggers == QueryTriggers::Include;
    float nearest = -1;
    b2RayCastInput input;
    input.p1 = ray.p1;
    input.p2 = ray.p2;
    input.maxFraction = 1.0f;
    for (const FixtureRec* f : w.tagged) {
        if (!Queried(*f, layerMask, withTriggers) || f->collider->GetObject().tag != tag) continue;
        b2RayCastOutput output;
        if (f->fixture->RayCast(&output, input, 0) && (nearest < 0 || output.fraction < nearest))
            nearest = output.fraction;
    }
    if (nearest < 0) return false;
    // Whatever the ray meets first lies no farther than that collider; a little slack keeps the collider
    // itself in reach of Box2D's own comparison of fractions.
    NearestHit first;
    first.Cast(w.world, ray, std::min(1.0f, nearest * 1.0001f + 1e-6f), layerMask, withTriggers);
    if (!first.best || first.best->collider->GetObject().tag != tag) return false;
    return first.Fill(origin, ray, hit);
}

namespace {

int OverlapShape(b2World& world, const b2Shape& shape, const b2Transform& xf, uint32_t mask,
                 bool withTriggers, std::vector<Object*>& out) {
    struct Callback final : b2QueryCallback {
        const b2Shape* shape = nullptr;
        b2Transform xf;
        uint32_t mask = 0;
        bool withTriggers = false;
        std::vector<Object*>* out = nullptr;
        size_t start = 0;
        bool ReportFixture(b2Fixture* f) override {
            FixtureRec* r = RecOf(f);
            Collider* c = r->collider.Get();
            if (!Live(c)) return true;
            Object& o = c->GetObject();
            if (o.layer < 0 || o.layer >= 32 || !((mask >> o.layer) & 1u)) return true;
            if (r->built.trigger && !withTriggers) return true;
            if (std::find(out->begin() + static_cast<long>(start), out->end(), &o) != out->end()) return true;
            if (b2TestOverlap(shape, 0, f->GetShape(), 0, xf, f->GetBody()->GetTransform()))
                out->push_back(&o);
            return true;
        }
    } cb;
    cb.shape = &shape;
    cb.xf = xf;
    cb.mask = mask;
    cb.withTriggers = withTriggers;
    cb.out = &out;
    cb.start = out.size();
    b2AABB box;
    shape.ComputeAABB(&box, xf, 0);
    world.QueryAABB(&cb, box);
    return static_cast<int>(out.size() - cb.start);
}

}  // namespace

int PhysicsWorld::OverlapCircle(const Vec3& center, float radius, uint32_t layerMask,
                                std::vector<Object*>& out, QueryTriggers triggers) {
    if (dirty_) Sync();
    b2CircleShape circle;
    circle.m_radius = std::max(radius, kMinExtent);
    b2Transform xf(b2Vec2(center.x, center.z), b2Rot(0));
    return OverlapShape(impl_->world, circle, xf, layerMask, triggers == QueryTriggers::Include, out);
}

int PhysicsWorld::OverlapBox(const Vec3& center, const Vec3& halfExtents, float headingDegrees,
                             uint32_t layerMask, std::vector<Object*>& out, QueryTriggers triggers) {
    if (dirty_) Sync();
    b2PolygonShape box;
    box.SetAsBox(std::max(halfExtents.x, kMinExtent), std::max(halfExtents.z, kMinExtent));
    b2Transform xf(b2Vec2(center.x, center.z), b2Rot(-headingDegrees / kRadToDeg));
    return OverlapShape(impl_->world, box, xf, layerMask, triggers == QueryTriggers::Include, out);
}

}  // namespace bg
