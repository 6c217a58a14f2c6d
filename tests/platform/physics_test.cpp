#include "platform/physics.h"
#include "platform/time.h"

#include <gtest/gtest.h>

#include <cmath>

#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using bg::Object;
using bg::Vec3;

std::vector<std::string> gReports;
int gStep = 0;

// Counts physics steps and logs every trigger report as "<step> <self>.<entry|stay>:<other>".
struct Listener : bg::Component {
    static constexpr const char* kTypeName = "Listener";
    std::function<void(Listener&, Object&)> onEntry, onStay;
    void OnTriggerEntry(Object& other) override {
        gReports.push_back(std::to_string(gStep) + " " + GetObject().name + ".entry:" + other.name);
        if (onEntry) onEntry(*this, other);
    }
    void OnTriggerStay(Object& other) override {
        gReports.push_back(std::to_string(gStep) + " " + GetObject().name + ".stay:" + other.name);
        if (onStay) onStay(*this, other);
    }
};

// First in creation order, so its physics step numbers the step before anything else runs.
struct StepCounter : bg::Component {
    static constexpr const char* kTypeName = "StepCounter";
    std::function<void()> onStep;
    void OnPhysicsStep() override {
        ++gStep;
        if (onStep) onStep();
    }
};

class PhysicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        gReports.clear();
        gStep = 0;
        bg::GameTime() = bg::Time{};
        bg::LayerTable::Reset();
        for (const char* name : {"PlayerNormal", "PlayerPassThrough", "Solid", "Soft", "Trigger"})
            bg::LayerTable::Add(name);
        scene.MakeCurrent();
        counter = scene.CreateObject("counter")->Add<StepCounter>();
    }

    int Layer(const char* name) { return bg::LayerTable::Find(name); }

    Object* Block(const std::string& name, float x, float z, const char* layer, float size = 0.8f) {
        Object* o = scene.CreateObject(name);
        o->layer = Layer(layer);
        o->SetTag(layer);
        o->GetTransform().localPosition = Vec3(x, 0, z);
        o->Add<bg::BoxCollider>()->Size = Vec3(size, size, size);
        return o;
    }
    Object* Zone(const std::string& name, float x, float z, float size = 1.0f) {
        Object* o = Block(name, x, z, "Trigger", size);
        o->Get<bg::BoxCollider>()->IsTrigger = true;
        o->Add<Listener>();
        return o;
    }
    bg::CharacterMover* Mover(const std::string& name, float x, float z, const char* layer = "PlayerNormal") {
        Object* o = scene.CreateObject(name);
        o->layer = Layer(layer);
        o->GetTransform().localPosition = Vec3(x, 0.5f, z);
        o->Add<Listener>();
        return o->Add<bg::CharacterMover>();
    }
    void Frames(int n, double dt = 0.02) {
        for (int i = 0; i < n; ++i)
            scene.RunFrame(dt);
    }
    void MoveFrames(bg::CharacterMover* m, const Vec3& v, int n) {
        for (int i = 0; i < n; ++i) {
            m->Move(v);
            scene.RunFrame(0.02);
        }
    }
    std::vector<std::string> Take() {
        auto out = gReports;
        gReports.clear();
        return out;
    }

    bg::Scene scene;
    // Colliding pairs by the indices of the layer names above.
    bg::PhysicsWorld world{scene, {{1, 3}, {1, 4}, {2, 3}, {5, 1}, {5, 2}, {5, 3}, {5, 4}, {5, 5}}};
    StepCounter* counter = nullptr;
};

using Lines = std::vector<std::string>;

TEST_F(PhysicsTest, MoverSlidesAlongAWallAndStopsAtIt) {
    // A wall of blocks along z = 1 (faces at z = 0.6); the mover's circle has radius 0.3.
    for (int i = -6; i <= 6; ++i)
        Block("wall", i * 0.8f, 1.0f, "Solid");
    struct Case {
        Vec3 velocity;
        float x, z;  // after one second
    };
    const Case cases[] = {
        {{0, 0, 2}, 0.0f, 0.3f},        // straight in: stops at the face
        {{1.5f, 0, 1.5f}, 1.5f, 0.3f},  // at 45 degrees: keeps the part along the wall
        {{-2, 0, 0.5f}, -2.0f, 0.3f},   // shallow: slides over the joints between blocks
        {{1, 0, -1}, 1.0f, -1.0f},      // away from the wall: free
    };
    for (const Case& c : cases) {
        bg::CharacterMover* m = Mover("mover", 0, 0);
        MoveFrames(m, c.velocity, 50);
        const Vec3 p = m->GetTransform().Position();
        EXPECT_NEAR(p.x, c.x, 0.03f) << "velocity " << c.velocity.x << "," << c.velocity.z;
        EXPECT_NEAR(p.z, c.z, 0.03f) << "velocity " << c.velocity.x << "," << c.velocity.z;
        EXPECT_LE(p.z, 0.6f - 0.3f + 0.01f) << "inside the wall";
        EXPECT_EQ(p.y, 0.5f) << "heights are the game's";
        scene.Destroy(&m->GetObject());
        Frames(1);
    }
}

TEST_F(PhysicsTest, MoverStandsStillTheFrameAfterItsLastMove) {
    bg::CharacterMover* m = Mover("mover", 0, 0);
    MoveFrames(m, Vec3(1, 0, 0), 10);
    const float x = m->GetTransform().Position().x;
    EXPECT_NEAR(x, 0.2f, 1e-4f);
    EXPECT_NEAR(m->Velocity().x, 1.0f, 1e-4f);
    Frames(3);
    EXPECT_EQ(m->GetTransform().Position().x, x);
    EXPECT_EQ(m->Velocity().x, 0.0f);
}

TEST_F(PhysicsTest, DisabledMoverIsTeleportedAndTouchesNothing) {
    Zone("zone", 2, 0);
    bg::CharacterMover* m = Mover("mover", 0, 0);
    Frames(1);
    m->enabled = false;
    m->GetTransform().localPosition = Vec3(2, 0, 0);
    MoveFrames(m, Vec3(1, 0, 0), 5);
    EXPECT_EQ(m->GetTransform().Position().x, 2.0f) << "a disabled mover does not move";
    EXPECT_TRUE(Take().empty()) << "a disabled mover touches nothing";
    m->GetTransform().localPosition = Vec3(5, 0, 0);
    m->enabled = true;
    MoveFrames(m, Vec3(0, 0, 1), 5);
    EXPECT_NEAR(m->GetTransform().Position().x, 5.0f, 1e-5f);
    EXPECT_NEAR(m->GetTransform().Position().z, 0.1f, 1e-4f);
}

TEST_F(PhysicsTest, LayersThatDoNotCollidePassThrough) {
    struct Case {
        const char* mover;
        const char* block;
        bool stops;
    };
    const Case cases[] = {
        {"PlayerNormal", "Solid", true},         {"PlayerNormal", "Soft", true},
        {"PlayerPassThrough", "Solid", true},    {"PlayerPassThrough", "Soft", false},
        {"PlayerNormal", "PlayerNormal", false},  // a layer meets itself only when listed
    };
    for (const Case& c : cases) {
        Object* block = Block("block", 1, 0, c.block);
        bg::CharacterMover* m = Mover("mover", 0, 0, c.mover);
        MoveFrames(m, Vec3(2, 0, 0), 50);
        const float x = m->GetTransform().Position().x;
        if (c.stops) {
            EXPECT_NEAR(x, 0.3f, 0.02f) << c.mover << " against " << c.block;
        } else {
            EXPECT_NEAR(x, 2.0f, 1e-3f) << c.mover << " through " << c.block;
        }
        scene.Destroy(block);
        scene.Destroy(&m->GetObject());
        Frames(1);
    }
}

TEST_F(PhysicsTest, ChangingLayerAtRunTimeChangesWhatStopsTheMover) {
    Block("soft", 1, 0, "Soft");
    bg::CharacterMover* m = Mover("player", 0, 0);
    MoveFrames(m, Vec3(2, 0, 0), 25);
    EXPECT_NEAR(m->GetTransform().Position().x, 0.3f, 0.02f);
    m->GetObject().layer = Layer("PlayerPassThrough");
    MoveFrames(m, Vec3(2, 0, 0), 50);
    EXPECT_GT(m->GetTransform().Position().x, 1.5f);
}

// A mover is put into a zone, kept there for a while and taken out, with frames of various lengths: one
// entry per side, one stay per physics step while inside (the first included), nothing after.
TEST_F(PhysicsTest, TriggerEntryOnceStayEveryStepNothingAfter) {
    const double frameTimes[] = {0.02, 0.05, 0.0125, 1.0 / 60, 0.5};
    for (double dt : frameTimes) {
        SCOPED_TRACE("frame time " + std::to_string(dt));
        Object* zone = Zone("zone", 3, 0);
        bg::CharacterMover* m = Mover("mover", 0, 0);
        Frames(3, dt);
        Take();

        m->GetTransform().localPosition = Vec3(3, 0, 0);
        const int firstStep = gStep + 1;
        double inside = 0;
        while (inside < 0.3) {
            scene.RunFrame(dt);
            inside += dt;
        }
        const int steps = gStep - firstStep + 1;
        ASSERT_GT(steps, 0);
        Lines expected;
        for (int s = firstStep; s <= gStep; ++s) {
            for (const char* self : {"mover", "zone"}) {
                const std::string other = std::string(self) == "mover" ? "zone" : "mover";
                if (s == firstStep) expected.push_back(std::to_string(s) + " " + self + ".entry:" + other);
            }
            for (const char* self : {"mover", "zone"}) {
                const std::string other = std::string(self) == "mover" ? "zone" : "mover";
                expected.push_back(std::to_string(s) + " " + self + ".stay:" + other);
            }
        }
        Lines got = Take();
        // Which side of an overlap Box2D names first is its own business; within a step, entries come
        // before stays either way.
        auto sortWithinStep = [](Lines& l) {
            std::stable_sort(l.begin(), l.end(), [](const std::string& a, const std::string& b) {
                const int sa = std::stoi(a), sb = std::stoi(b);
                if (sa != sb) return sa < sb;
                const bool ea = a.find(".entry:") != std::string::npos,
                           eb = b.find(".entry:") != std::string::npos;
                if (ea != eb) return ea;
                return a < b;
            });
        };
        sortWithinStep(got);
        sortWithinStep(expected);
        EXPECT_EQ(got, expected);

        m->GetTransform().localPosition = Vec3(-3, 0, 0);
        Frames(5, dt);
        EXPECT_TRUE(Take().empty()) << "reports after leaving";

        scene.Destroy(&m->GetObject());
        scene.Destroy(zone);
        Frames(1);
    }
}

// An object that leaves the world while it overlaps (from inside a report, or between frames) ends its
// overlaps silently; one that comes back while still in place enters again.
TEST_F(PhysicsTest, LeavingMidOverlapEndsItSilently) {
    enum class How { Deactivate, Destroy, DisableCollider };
    struct Case {
        const char* name;
        How how;
        bool inCallback;
    };
    const Case cases[] = {
        {"deactivate, in an entry report", How::Deactivate, true},
        {"destroy, in an entry report", How::Destroy, true},
        {"disable the collider, in an entry report", How::DisableCollider, true},
        {"deactivate, between frames", How::Deactivate, false},
        {"destroy, between frames", How::Destroy, false},
        {"disable the collider, between frames", How::DisableCollider, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Object* zone = Zone("zone", 0, 0);
        const bg::ObjectRef zoneRef(zone);
        bg::CharacterMover* m = Mover("mover", 0, 0);
        auto leave = [&] {
            switch (c.how) {
                case How::Deactivate:
                    zone->SetActive(false);
                    break;
                case How::Destroy:
                    scene.Destroy(zone);
                    break;
                case How::DisableCollider:
                    zone->Get<bg::BoxCollider>()->enabled = false;
                    break;
            }
        };
        if (c.inCallback) {
            // Whichever side hears of the overlap first makes the zone leave; the other side hears nothing.
            for (Listener* l : {m->Get<Listener>(), zone->Get<Listener>()})
                l->onEntry = [&](Listener&, Object&) {
                    if (zoneRef && zone->ActiveInHierarchy() && !zone->IsDestroyed() &&
                        zone->Get<bg::BoxCollider>()->enabled)
                        leave();
                };
            Frames(1);
            EXPECT_EQ(Take().size(), 1u) << "one entry, no stays";
        } else {
            Frames(2);
            EXPECT_EQ(Take().size(), 6u);  // two entries, two stays in each of two steps
            leave();
        }
        Frames(3);
        EXPECT_TRUE(Take().empty());

        if (c.how == How::Deactivate || c.how == How::DisableCollider) {
            m->Get<Listener>()->onEntry = nullptr;
            zone->Get<Listener>()->onEntry = nullptr;
            // Switching a collider back on changes nothing else in the scene: the world still notices.
            if (c.how == How::Deactivate) zone->SetActive(true);
            if (c.how == How::DisableCollider) zone->Get<bg::BoxCollider>()->enabled = true;
            Frames(2);
            const Lines got = Take();
            EXPECT_EQ(
                std::count_if(got.begin(), got.end(),
                              [](const std::string& l) { return l.find(".entry:") != std::string::npos; }),
                2)
                << "back in place is a new entry";
        }
        if (zoneRef) scene.Destroy(zoneRef.Get());
        scene.Destroy(&m->GetObject());
        Frames(1);
    }
}

// A zone that stays where it is rests through the steps, its overlaps with what stands still being
// settled; whatever comes to it or leaves it while it stays is seen as it was before it rested. (A layer
// change is seen a step later: Box2D pairs the refiltered colliders at the end of the step.)
TEST_F(PhysicsTest, AZoneAtRestSeesWhatComesAndGoesWhileItStays) {
    const std::vector<std::pair<int, int>> pairs = {{1, 3}, {1, 4}, {2, 3}, {5, 1},
                                                    {5, 2}, {5, 3}, {5, 4}, {5, 5}};
    // self's reports of other from step `first` to step 8, in text order.
    auto overlap = [](const char* self, const char* other, int first) {
        Lines lines{std::to_string(first) + " " + self + ".entry:" + other};
        for (int step = first; step <= 8; ++step)
            lines.push_back(std::to_string(step) + " " + self + ".stay:" + other);
        return lines;
    };
    Lines both = overlap("block", "zone", 6);
    for (const std::string& l : overlap("zone", "block", 6))
        both.push_back(l);
    struct Case {
        const char* name;
        std::function<Object*()> before;         // the block, if any, before the zone rests
        std::function<Object*(Object*)> change;  // what happens after five steps
        Lines expected;                          // the reports of the three steps after the change
    };
    const Case cases[] = {
        {"a block moved onto it", [&] { return Block("block", 3, 0, "Solid"); },
         [](Object* b) {
             b->GetTransform().localPosition = Vec3(0.6f, 0, 0);
             return b;
         },
         overlap("zone", "block", 6)},
        {"a block moved off it",
         [&] { return Block("block", 0.6f, 0, "Solid"); },
         [](Object* b) {
             b->GetTransform().localPosition = Vec3(3, 0, 0);
             return b;
         },
         {}},
        {"a block made on it", [] { return nullptr; },
         [&](Object*) { return Block("block", 0.6f, 0, "Solid"); }, overlap("zone", "block", 6)},
        {"a block switched to a layer it meets", [&] { return Block("block", 0.6f, 0, "Default"); },
         [&](Object* b) {
             b->layer = Layer("Solid");
             return b;
         },
         overlap("zone", "block", 7)},
        {"the layer pairs changed to meet the block's", [&] { return Block("block", 0.6f, 0, "Default"); },
         [&](Object* b) {
             auto more = pairs;
             more.push_back({5, 0});
             world.SetCollisionPairs(more);
             return b;
         },
         overlap("zone", "block", 7)},
        {"another zone moved onto it", [&] { return Zone("block", 3, 0); },
         [](Object* b) {
             b->GetTransform().localPosition = Vec3(0.6f, 0, 0);
             return b;
         },
         both},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gStep = 0;
        Object* zone = Zone("zone", 0, 0);
        Object* block = c.before();
        Frames(5);
        Take();
        block = c.change(block);
        Frames(3);
        Lines got = Take();
        std::sort(got.begin(), got.end());
        Lines expected = c.expected;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(got, expected);
        scene.Destroy(zone);
        if (block) scene.Destroy(block);
        world.SetCollisionPairs(pairs);
        Frames(1);
    }
}

// Trigger volumes on the parts of an object with a body (an explosion's arms) report to the part and to
// the body's owner; the parts of one owner never report each other.
TEST_F(PhysicsTest, PartsReportToTheirBodyOwner) {
    Object* blast = scene.CreateObject("blast");
    blast->Add<bg::RigidBody>()->BodyType = bg::RigidBodyType::Kinematic;
    blast->Add<Listener>();
    for (const char* name : {"armA", "armB"}) {
        Object* arm = scene.CreateObject(name, blast);
        arm->layer = Layer("Trigger");
        arm->Add<bg::BoxCollider>()->IsTrigger = true;
    }
    Object* armB = blast->Children()[1];
    armB->GetTransform().localPosition = Vec3(0, 0, 0.5f);  // overlapping armA
    Mover("mover", 0, 3);
    Frames(2);
    EXPECT_TRUE(Take().empty()) << "the arms of one owner";

    // Stretching an arm along z reaches the mover (3 - 0.3 away) only through its scale.
    armB->GetTransform().localScale = Vec3(1, 1, 4.6f);
    Frames(1);
    const Lines got = Take();
    EXPECT_NE(std::find(got.begin(), got.end(), "3 blast.entry:mover"), got.end());
    EXPECT_NE(std::find(got.begin(), got.end(), "3 mover.entry:armB"), got.end());
    EXPECT_NE(std::find(got.begin(), got.end(), "3 blast.stay:mover"), got.end());
}

// Making and removing objects with colliders from inside reports and physics steps: no crash, no leak
// (run under ASan), and what was made there joins the world.
TEST_F(PhysicsTest, ObjectsMadeAndDestroyedInsideCallbacksAreSafe) {
    std::vector<bg::ObjectRef> made;
    auto spawn = [&](float x) {
        Object* z = Zone("spawned", x, 0, 0.5f);
        made.push_back(z);
        return z;
    };
    bg::CharacterMover* m = Mover("mover", 0, 0);
    Object* zone = Zone("zone", 0, 0);
    int spawnedInReports = 0;
    auto chaos = [&](Listener& self, Object& other) {
        if (spawnedInReports < 40) {
            spawn(static_cast<float>(spawnedInReports % 3) * 0.2f);
            ++spawnedInReports;
        }
        if (other.name == "spawned" && spawnedInReports % 2 == 0) scene.Destroy(&other);
        if (other.name == "spawned" && spawnedInReports % 3 == 0) other.SetActive(false);
        // A query from inside a report rebuilds bodies while the reports are under way.
        bg::RaycastHit hit;
        bg::Physics::Current().Raycast(self.GetTransform().Position(), Vec3(1, 0, 0), 5, ~0u, &hit,
                                       bg::QueryTriggers::Include);
    };
    m->Get<Listener>()->onEntry = chaos;
    m->Get<Listener>()->onStay = chaos;
    zone->Get<Listener>()->onStay = [&](Listener&, Object& other) {
        if (other.name == "mover" && gStep == 5) scene.Destroy(zone);
    };
    counter->onStep = [&] {
        if (gStep % 4 == 0) {
            Object* z = spawn(-0.2f);
            if (gStep % 8 == 0) scene.Destroy(z);
        }
        if (gStep % 6 == 0 && !made.empty() && made.front())
            made.front()->SetActive(!made.front()->ActiveSelf());
    };
    for (int i = 0; i < 60; ++i) {
        m->Move(Vec3(i % 20 < 10 ? 0.5f : -0.5f, 0, 0));
        scene.RunFrame(0.05);
        made.erase(std::remove_if(made.begin(), made.end(), [](const bg::ObjectRef& o) { return !o; }),
                   made.end());
    }
    EXPECT_EQ(spawnedInReports, 40);
    const Lines got = Take();
    EXPECT_NE(
        std::find_if(got.begin(), got.end(),
                     [](const std::string& l) { return l.find("mover.entry:spawned") != std::string::npos; }),
        got.end())
        << "zones made inside reports join the world";
}

TEST_F(PhysicsTest, RaycastReturnsTheFirstHitOnTheMask) {
    // Along +x from the origin: a trigger at 1, a soft block at 2 and a solid one at 4; a solid one at -2.
    Zone("zone", 1, 0, 0.4f)->SetTag("Trigger");
    Block("soft", 2, 0, "Soft");
    Block("solid", 4, 0, "Solid");
    Block("behind", -2, 0, "Solid");
    Object* off = Block("off", 0, 2, "Solid");
    Frames(1);
    off->SetActive(false);
    const uint32_t both = bg::LayerTable::Mask({"Solid", "Soft"});
    const uint32_t solid = bg::LayerTable::Mask({"Solid"});
    const uint32_t all = ~0u;
    struct Case {
        const char* name;
        Vec3 origin, direction;
        float maxDistance;
        uint32_t mask;
        bg::QueryTriggers triggers;
        const char* tag;  // nullptr: no hit
        float distance;
    };
    const float inf = std::numeric_limits<float>::infinity();
    using Q = bg::QueryTriggers;
    const Vec3 o(0, 0, 0), x(1, 0, 0);
    const Case cases[] = {
        {"first block", {0, 0.4f, 0}, x, inf, both, Q::Ignore, "Soft", 1.6f},
        {"mask skips soft", {0, 0.4f, 0}, x, inf, solid, Q::Ignore, "Solid", 3.6f},
        {"triggers ignored by default", o, x, inf, all, Q::Ignore, "Soft", 1.6f},
        {"triggers when asked", o, x, inf, all, Q::Include, "Trigger", 0.8f},
        {"too short", o, x, 1.5f, both, Q::Ignore, nullptr, 0},
        {"just long enough", o, x, 1.61f, both, Q::Ignore, "Soft", 1.6f},
        {"backwards", o, -x, inf, both, Q::Ignore, "Solid", 1.6f},
        {"height ignored, direction normalised", {0, 5, 0}, {-3, 7, 0}, inf, both, Q::Ignore, "Solid", 1.6f},
        {"inactive object", o, {0, 0, 1}, inf, all, Q::Ignore, nullptr, 0},
        {"from inside a block", {2, 0, 0}, x, inf, both, Q::Ignore, "Solid", 1.6f},
        {"no direction", o, {0, 1, 0}, inf, all, Q::Ignore, nullptr, 0},
        {"empty mask", o, x, inf, 0, Q::Include, nullptr, 0},
        {"infinite origin", {inf, 0, 0}, x, inf, all, Q::Ignore, nullptr, 0},
        {"NaN origin", {std::nanf(""), 0, 0}, x, inf, all, Q::Ignore, nullptr, 0},
        {"infinite direction", o, {inf, 0, 1}, inf, all, Q::Ignore, nullptr, 0},
        {"NaN direction", o, {std::nanf(""), 0, 0}, inf, all, Q::Ignore, nullptr, 0},
        {"NaN reach", o, x, std::nanf(""), all, Q::Ignore, nullptr, 0},
    };
    for (const Case& c : cases) {
        bg::RaycastHit hit;
        const bool got = world.Raycast(c.origin, c.direction, c.maxDistance, c.mask, &hit, c.triggers);
        EXPECT_EQ(got, c.tag != nullptr) << c.name;
        if (!got || !c.tag) continue;
        EXPECT_EQ(hit.TagName(), c.tag) << c.name;
        EXPECT_NEAR(hit.distance, c.distance, 1e-4f) << c.name;
        EXPECT_EQ(hit.transform, &hit.object->GetTransform()) << c.name;
        EXPECT_NEAR(hit.point.y, c.origin.y, 1e-6f) << c.name;
    }
}

TEST_F(PhysicsTest, QueriesSeeCollidersMadeSinceTheLastStep) {
    Frames(1);
    Block("new", 2, 0, "Solid");
    bg::RaycastHit hit;
    ASSERT_TRUE(bg::Physics::Current().Raycast(Vec3(0), Vec3(1, 0, 0), 10, ~0u, &hit));
    EXPECT_EQ(hit.object->name, "new");
    std::vector<Object*> found;
    EXPECT_EQ(world.OverlapCircle(Vec3(2.5f, 0, 0), 0.2f, ~0u, found), 1);
}

TEST_F(PhysicsTest, OverlapQueries) {
    Block("a", 0, 0, "Solid");
    Block("b", 0.8f, 0, "Soft");
    Block("c", 3, 3, "Solid");
    Zone("t", 0, 0.8f, 0.5f);
    Frames(1);
    using Q = bg::QueryTriggers;
    const uint32_t all = ~0u;
    const uint32_t soft = bg::LayerTable::Mask({"Soft"});
    struct Case {
        const char* name;
        bool box;
        Vec3 center, halfExtents;
        float radiusOrHeading;
        uint32_t mask;
        Q triggers;
        std::vector<std::string> objects;
    };
    const Case cases[] = {
        {"circle over two", false, {0.4f, 0, 0}, {}, 0.1f, all, Q::Ignore, {"a", "b"}},
        {"circle, soft only", false, {0.4f, 0, 0}, {}, 0.1f, soft, Q::Ignore, {"b"}},
        {"circle in between", false, {1.9f, 0, 1.9f}, {}, 0.3f, all, Q::Ignore, {}},
        {"box with triggers", true, {0, 0, 0.45f}, {0.1f, 0, 0.12f}, 0, all, Q::Include, {"a", "t"}},
        {"box without triggers", true, {0, 0, 0.45f}, {0.1f, 0, 0.12f}, 0, all, Q::Ignore, {"a"}},
        // Long along its z: upright it misses b; turned to heading 90 it lies along x and reaches b.
        {"thin box upright", true, {1.6f, 0, 0}, {0.02f, 0, 0.6f}, 0, all, Q::Ignore, {}},
        {"thin box turned", true, {1.6f, 0, 0}, {0.02f, 0, 0.6f}, 90, all, Q::Ignore, {"b"}},
    };
    for (const Case& c : cases) {
        std::vector<Object*> found;
        const int n =
            c.box ? world.OverlapBox(c.center, c.halfExtents, c.radiusOrHeading, c.mask, found, c.triggers)
                  : world.OverlapCircle(c.center, c.radiusOrHeading, c.mask, found, c.triggers);
        std::vector<std::string> names;
        for (Object* o : found)
            names.push_back(o->name);
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, c.objects) << c.name;
        EXPECT_EQ(n, static_cast<int>(found.size())) << c.name;
    }
}

TEST(NullPhysicsTest, AnsweringNothingIsTheCurrentPhysicsOfASceneWithout) {
    bg::Scene scene;
    scene.MakeCurrent();
    bg::RaycastHit hit;
    EXPECT_FALSE(bg::Physics::Current().Raycast(Vec3(0), Vec3(1, 0, 0), 10, ~0u, &hit));
    Object* o = scene.CreateObject("mover");
    o->Add<bg::CharacterMover>()->Move(Vec3(1, 0, 0));
    scene.RunFrame(0.02);
    EXPECT_EQ(o->GetTransform().Position().x, 0.0f);
}

TEST(PhysicsWorldTest, BoxTwoDsStepProfilingTimerCostsNothing) {
    EXPECT_TRUE(bg::PhysicsWorld::QuietTimers());
}

// Box2D tests every trigger overlap in reach again in each step; the game answers the plain cases itself.
// Circles and boxes, turned or not, on either side of touching and in either order: every answer is
// Box2D's own.
TEST(PhysicsWorldTest, BoxTwoDsOverlapTestIsAnsweredAsBoxTwoDAnswersIt) {
    EXPECT_EQ(bg::PhysicsWorld::OverlapAnswersUnlikeBoxTwoDs(16, 4000), 0);
}

}  // namespace
