/*
 * Drives a scene frame by frame and checks the order of lifecycle calls, the lifetime of objects
 * and handles, copying, reloading, lookups, transform matrices and layer masks. Recording
 * components and a fake physics hook append strings to one shared log; a test empties the log,
 * runs a frame and compares the whole sequence, so an extra, missing or reordered call fails it.
 * Optional callbacks inside the recorder make, activate or destroy objects in the middle of a
 * step. The transform and layer tests stand apart from the fixture and compare values directly.
 */
#include "platform/fields.h"
#include "platform/time.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using bg::Object;
using bg::Scene;

// Global because components and the physics hook both write to it without knowing the running
// test. It outlives each fixture object, so SetUp has to clear it.
std::vector<std::string> gLog;

// Records every lifecycle call as "<object>.<call>".
struct Recorder : bg::Component {
    static constexpr const char* kTypeName = "Recorder";
    std::string label;
    // Optional actions run inside a call, to show what happens to objects made or destroyed mid-step.
    std::function<void(Recorder&)> onFrame, onPhysics, onCreate;

    // Entries carry only the object's name, so objects in one test need distinct names to be told
    // apart in the expected lists.
    void Note(const char* call) { gLog.push_back(GetObject().name + "." + call); }
    void OnCreate() override {
        // The entry is written before the callback runs, so calls triggered from inside the
        // callback appear after this one in the log.
        Note("create");
        if (onCreate) onCreate(*this);
    }
    void OnActivate() override { Note("activate"); }
    void OnDeactivate() override { Note("deactivate"); }
    void OnStart() override { Note("start"); }
    void OnPhysicsStep() override {
        Note("physics");
        if (onPhysics) onPhysics(*this);
    }
    void OnFrame() override {
        Note("frame");
        if (onFrame) onFrame(*this);
    }
    void OnLateFrame() override { Note("late"); }
    void OnDestroy() override { Note("destroy"); }
    void OnOverlay() override { Note("overlay"); }
};

// A component that only has a frame step: the scene must not dispatch its other calls.
struct FrameOnly : bg::Component {
    static constexpr const char* kTypeName = "FrameOnly";
    int frames = 0;
    void OnFrame() override { ++frames; }
};

// Has one field of each kind that copying treats differently: references to an object and to a
// component, which may need redirecting, and a number and a vector, which must become separate
// values.
struct Holder : bg::Component {
    static constexpr const char* kTypeName = "Holder";
    bg::ObjectRef Target;
    bg::Ref<Recorder> Rec;
    float Speed = 2.5f;
    std::vector<int> Values;
    // Names each field and gives its member pointer, so generic field code can reach it without
    // knowing the struct. A new field needs its own line here to be part of that list.
    static void Describe(bg::FieldList<Holder>& f) {
        f.Add("Target", &Holder::Target);
        f.Add("Rec", &Holder::Rec);
        f.Add("Speed", &Holder::Speed);
        f.Add("Values", &Holder::Values);
    }
};

// Stands in for a physics world: it simulates nothing, counts its steps and reports the contact
// pairs a test puts in. The pairs are raw pointers that get dereferenced, so both objects must be
// alive whenever a step runs.
struct FakePhysics : bg::PhysicsHook {
    int steps = 0;
    std::vector<std::pair<Object*, Object*>> entries, stays;
    void Step(float) override {
        ++steps;
        gLog.push_back("world.step");
    }
    void ReportTriggers(const std::function<void(Object&, Object&)>& entry,
                        const std::function<void(Object&, Object&)>& stay) override {
        for (auto& [a, b] : entries)
            entry(*a, *b);
        // An entry is reported once and then forgotten, while stays are kept and reported again on
        // later steps. With one pair in both lists, two steps give entry, stay, stay.
        entries.clear();
        for (auto& [a, b] : stays)
            stay(*a, *b);
    }
};

struct RecordingTrigger : bg::Component {
    static constexpr const char* kTypeName = "RecordingTrigger";
    void OnTriggerEntry(Object& other) override { gLog.push_back(GetObject().name + ".entry:" + other.name); }
    void OnTriggerStay(Object& other) override { gLog.push_back(GetObject().name + ".stay:" + other.name); }
};

// Each test gets a new fixture object and so a new scene, but the log, the component registry and
// the game time are global and carry over unless SetUp deals with them.
class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        gLog.clear();
        // SetUp runs before each test of the fixture, so these registrations can repeat within one
        // process. The two types registered are the ones the tests also create through TypeOf.
        bg::ComponentRegistry::Register<Recorder>();
        bg::ComponentRegistry::Register<Holder>();
        scene.MakeCurrent();
        // Clears the time left by an earlier test, so the first frame starts from a fresh clock.
        bg::GameTime() = bg::Time{};
    }
    // The object exists before the recorder is added, so under an active parent the Add call
    // itself logs create and activate. Under an inactive parent nothing is logged until the parent
    // is activated.
    Object* Make(const std::string& name, Object* parent = nullptr) {
        Object* o = scene.CreateObject(name, parent);
        o->Add<Recorder>();
        return o;
    }
    // Copies the log out and empties it, so each expectation covers only the calls made since the
    // previous Take.
    std::vector<std::string> Take() {
        auto out = gLog;
        gLog.clear();
        return out;
    }
    Scene scene;
};

using Calls = std::vector<std::string>;

TEST_F(SceneTest, FirstFrameRunsStartThenStepsInOrder) {
    Make("a");
    Make("b");
    // Start is absent here: creation and activation happen at once, but start waits for a frame.
    // Below, each stage passes over both objects before the next stage begins.
    EXPECT_EQ(Take(), (Calls{"a.create", "a.activate", "b.create", "b.activate"}));
    scene.RunFrame(0.02);
    EXPECT_EQ(Take(), (Calls{"a.start", "b.start", "a.physics", "b.physics", "a.frame", "b.frame", "a.late",
                             "b.late", "a.overlay", "b.overlay"}));
}

TEST_F(SceneTest, PhysicsStepsFollowAccumulatedTime) {
    FakePhysics physics;
    scene.physics = &physics;
    // This component has no physics call of its own, so the step count comes from the hook alone.
    scene.CreateObject("x")->Add<FrameOnly>();
    struct Case {
        double frame;
        int steps;
    };
    // 0.01 s frames step every other frame; a long stall is capped at 1/3 s, so at most 17 steps.
    const Case cases[] = {{0.02, 1}, {0.01, 0}, {0.01, 1}, {0.05, 2}, {0.03, 2}, {5.0, 16}, {0.0, 0}};
    // The rows share one scene, so unused time carries over. With steps of 0.02 s, the 0.05 row
    // makes two and leaves 0.01, which with the next 0.03 makes two more. The 5.0 row is cut to
    // about 0.333, giving 16 steps and leaving about 0.013; the same stall on top of that
    // remainder would reach 17.
    for (const Case& c : cases) {
        physics.steps = 0;
        scene.RunFrame(c.frame);
        EXPECT_EQ(physics.steps, c.steps) << "frame of " << c.frame << " s";
    }
    // The last row was a frame of zero length, so the delta is exactly zero. The next frame shows
    // that the cap applies to deltaTime while unscaledDeltaTime keeps the full 5 seconds.
    EXPECT_FLOAT_EQ(bg::GameTime().deltaTime, 0.0f);
    scene.RunFrame(5.0);
    EXPECT_FLOAT_EQ(bg::GameTime().deltaTime, bg::Time::kMaxFrameTime);
    EXPECT_FLOAT_EQ(bg::GameTime().unscaledDeltaTime, 5.0f);
}

TEST_F(SceneTest, EachPhysicsStepIsComponentsWorldEntryStay) {
    FakePhysics physics;
    scene.physics = &physics;
    Object* a = scene.CreateObject("a");
    a->Add<Recorder>();
    a->Add<RecordingTrigger>();
    Object* b = scene.CreateObject("b");
    // A zero-length frame delivers the pending start without any physics step, so the log taken
    // later holds only the steps under test.
    scene.RunFrame(0);  // start
    Take();
    physics.entries = {{a, b}};
    physics.stays = {{a, b}};
    // 0.04 s is two steps of 0.02 s. The world moves after the components' physics calls and
    // before the trigger reports, and the entry shows up in the first step only.
    scene.RunFrame(0.04);
    EXPECT_EQ(Take(), (Calls{"a.physics", "world.step", "a.entry:b", "a.stay:b", "a.physics", "world.step",
                             "a.stay:b", "a.frame", "a.late", "a.overlay"}));
}

TEST_F(SceneTest, ObjectCopiedDuringFrameStartsBeforeItsFirstFrameNextFrame) {
    Object* stored = Scene::CreateStored("copy");
    // Adding a component to a stored object logs nothing: the expected list below has no call for
    // it until the copy is made in the scene.
    stored->AddComponent(bg::TypeOf<Recorder>().Create());
    Object* spawner = Make("spawner");
    bool once = true;
    spawner->Get<Recorder>()->onFrame = [&](Recorder&) {
        // The flag limits this to one copy; without it the second frame would add another and
        // change the expected list. The copy comes from the stored object, whose own recorder has
        // no callback.
        if (once) scene.Instantiate(*stored);
        once = false;
    };
    scene.RunFrame(0);
    // The copy is created and activated at once, but gets neither late nor overlay in this frame
    // because it has not started yet.
    EXPECT_EQ(Take(), (Calls{"spawner.create", "spawner.activate", "spawner.start", "spawner.frame",
                             "copy.create", "copy.activate", "spawner.late", "spawner.overlay"}));
    scene.RunFrame(0);
    EXPECT_EQ(Take(), (Calls{"copy.start", "spawner.frame", "copy.frame", "spawner.late", "copy.late",
                             "spawner.overlay", "copy.overlay"}));
    Scene::DestroyStored(stored);
}

TEST_F(SceneTest, CopyMadeDuringPhysicsStartsBeforeTheFrameStep) {
    Object* stored = Scene::CreateStored("copy");
    stored->AddComponent(bg::TypeOf<Recorder>().Create());
    Object* spawner = Make("spawner");
    bool once = true;
    spawner->Get<Recorder>()->onPhysics = [&](Recorder&) {
        if (once) scene.Instantiate(*stored);
        once = false;
    };
    // One physics step runs, and the copy made in it starts before the frame stage. Starts are
    // therefore delivered after physics as well as before it, and the copy takes part in the rest
    // of the same frame.
    scene.RunFrame(0.02);
    EXPECT_EQ(Take(), (Calls{"spawner.create", "spawner.activate", "spawner.start", "spawner.physics",
                             "copy.create", "copy.activate", "copy.start", "spawner.frame", "copy.frame",
                             "spawner.late", "copy.late", "spawner.overlay", "copy.overlay"}));
    Scene::DestroyStored(stored);
}

TEST_F(SceneTest, DestroyDuringFrameTakesEffectAtTheEnd) {
    Object* a = Make("a");
    Object* b = Make("b");
    Object* child = Make("child", b);
    // Destroy only marks b here. Removal comes after the late stage and before the overlay, which
    // is why only a logs an overlay.
    a->Get<Recorder>()->onFrame = [&](Recorder&) { scene.Destroy(b); };
    bg::ObjectRef handle = b;
    bg::Ref<Recorder> compHandle = child->Get<Recorder>();
    bg::TransformRef transformHandle = &child->GetTransform();
    Take();
    scene.RunFrame(0);
    // b still runs this frame; children go before parents; handles stay valid until the frame ends.
    EXPECT_EQ(Take(), (Calls{"a.start", "b.start", "child.start", "a.frame", "b.frame", "child.frame",
                             "a.late", "b.late", "child.late", "child.deactivate", "child.destroy",
                             "b.deactivate", "b.destroy", "a.overlay"}));
    EXPECT_FALSE(handle);
    EXPECT_FALSE(compHandle);
    EXPECT_FALSE(transformHandle);
    EXPECT_EQ(scene.Objects().size(), 1u);
}

TEST_F(SceneTest, StaleHandleNeverReachesANewObjectInTheSameSlot) {
    Object* a = scene.CreateObject("a");
    bg::ObjectRef old = a;
    scene.Destroy(a);
    // Destruction waits for the end of a frame, so this frame has to run before the slot can be
    // free for the next object.
    scene.RunFrame(0);
    Object* b = scene.CreateObject("b");
    // Equal indexes prove that the old handle is rejected by something other than its index; if
    // the slots differed, the test would show nothing about reuse.
    EXPECT_EQ(b->Id().index, old.Id().index);  // the slot is reused...
    EXPECT_FALSE(old);                         // ...but the old handle stays empty
    EXPECT_TRUE(bg::ObjectRef(b));
}

TEST_F(SceneTest, ActivationRunsCreationOnceAndActivationEachTime) {
    Object* parent = scene.CreateObject("parent");
    parent->SetActive(false);
    Object* child = Make("child", parent);
    // The child is active itself but its parent is not, so even creation is held back until the
    // parent is switched on.
    EXPECT_TRUE(Take().empty());
    parent->SetActive(true);
    EXPECT_EQ(Take(), (Calls{"child.create", "child.activate"}));
    parent->SetActive(false);
    parent->SetActive(true);
    EXPECT_EQ(Take(), (Calls{"child.deactivate", "child.activate"}));
    // Inactive objects do not start or step.
    child->SetActive(false);
    Take();
    scene.RunFrame(0);
    EXPECT_TRUE(Take().empty());
    child->SetActive(true);
    scene.RunFrame(0);
    EXPECT_EQ(Take(), (Calls{"child.activate", "child.start", "child.frame", "child.late", "child.overlay"}));
}

TEST_F(SceneTest, ACreationThatActivatesAnotherObjectDeliversItOnce) {
    Object* stored = Scene::CreateStored("root");
    Object* first = Scene::CreateStored("first", stored);
    Object* second = Scene::CreateStored("second", stored);
    first->AddComponent(bg::TypeOf<Recorder>().Create());
    second->AddComponent(bg::TypeOf<Recorder>().Create());
    second->SetActive(false);
    // first activates second at creation and deactivates nothing; second must be created exactly once.
    Object* copy = nullptr;
    // The callback is set on the stored component and travels with the copy. It finds its sibling
    // through its own object's parent, so it acts on the copied hierarchy and not on the stored
    // one. The cast relies on the recorder being the only component there.
    static_cast<Recorder*>(first->Components()[0].get())->onCreate = [&](Recorder& r) {
        r.GetObject().Parent()->FindChild("second")->SetActive(true);
    };
    copy = scene.Instantiate(*stored);
    // The activation of second is nested inside first's creation, so both of its calls come before
    // first.activate. The walk over the copied hierarchy then reaches second and must not deliver
    // them again.
    EXPECT_EQ(Take(), (Calls{"first.create", "second.create", "second.activate", "first.activate"}));
    EXPECT_TRUE(copy->FindChild("second")->ActiveInHierarchy());
    Scene::DestroyStored(stored);
}

TEST_F(SceneTest, TemplateCopyIsIndependentAndRemapsInnerReferences) {
    Object* outside = scene.CreateObject("outside");
    Object* stored = Scene::CreateStored("tmpl");
    Object* inner = Scene::CreateStored("inner", stored);
    inner->AddComponent(bg::TypeOf<Recorder>().Create());
    auto* holder = static_cast<Holder*>(stored->AddComponent(bg::TypeOf<Holder>().Create()));
    holder->Target = inner;
    holder->Rec = static_cast<Recorder*>(inner->Components()[0].get());
    holder->Values = {1, 2};

    Object* a = scene.Instantiate(*stored, bg::Vec3(1, 0, 2), bg::Vec3(0, 90, 0));
    Object* b = scene.Instantiate(*stored);
    Holder* ha = a->Get<Holder>();
    Holder* hb = b->Get<Holder>();
    // The stored holder points at the stored inner object; each copy must point at its own inner
    // object instead, for object and component references alike.
    EXPECT_EQ(ha->Target.Get(), a->FindChild("inner"));
    EXPECT_EQ(ha->Rec.Get(), a->FindChild("inner")->Get<Recorder>());
    EXPECT_EQ(hb->Target.Get(), b->FindChild("inner"));
    EXPECT_EQ(a->GetTransform().Position(), bg::Vec3(1, 0, 2));
    ha->Values.push_back(3);
    ha->Speed = 9;
    EXPECT_EQ(hb->Values.size(), 2u);
    EXPECT_EQ(holder->Values.size(), 2u);
    EXPECT_FLOAT_EQ(hb->Speed, 2.5f);

    // A reference to something outside the copied hierarchy stays as it is.
    holder->Target = outside;
    EXPECT_EQ(scene.Instantiate(*stored)->Get<Holder>()->Target.Get(), outside);
    Scene::DestroyStored(stored);
}

TEST_F(SceneTest, ReloadKeepsMarkedObjectsAndRebuildsTheRest) {
    Object* proto = Scene::CreateStored("level");
    proto->AddComponent(bg::TypeOf<Recorder>().Create());
    scene.SetPrototype({proto});
    scene.Load();
    Object* kept = Make("kept");
    scene.MarkKeepAcrossReloads(kept);
    bg::ObjectRef firstLevel = scene.FindRoot("level");
    // Uses up the pending starts, so the log of the reload frame holds none for the first level or
    // the kept object.
    scene.RunFrame(0);
    Take();
    scene.RequestReload();
    scene.RunFrame(0);
    EXPECT_FALSE(firstLevel);
    EXPECT_TRUE(bg::ObjectRef(kept));
    ASSERT_NE(scene.FindRoot("level"), nullptr);
    EXPECT_EQ(scene.LoadCount(), 2);
    // The reload happens after the late stage of the frame in which it is requested. The new level
    // is created at once but has not started, so only the kept object logs an overlay, and it gets
    // no destroy or create.
    EXPECT_EQ(Take(), (Calls{"level.frame", "kept.frame", "level.late", "kept.late", "level.deactivate",
                             "level.destroy", "level.create", "level.activate", "kept.overlay"}));
    Scene::DestroyStored(proto);
}

TEST_F(SceneTest, FindersSeeOnlyActiveObjectsAndCompareTagsExactly) {
    const bg::TagId player = bg::TagTable::Intern("Player");
    Object* hidden = scene.CreateObject("hidden");
    hidden->tag = player;
    hidden->SetActive(false);
    Object* shown = scene.CreateObject("shown");
    shown->tag = player;
    // The hidden object was made first and has the same tag, so finding the other one shows that
    // inactive objects are skipped, not merely outrun.
    EXPECT_EQ(scene.FindWithTag("Player"), shown);
    EXPECT_EQ(scene.FindWithTag("player"), nullptr);
    EXPECT_TRUE(shown->CompareTag("Player"));
    EXPECT_FALSE(shown->CompareTag("PLAYER"));
    hidden->Add<FrameOnly>();
    EXPECT_EQ(scene.FindComponent<FrameOnly>(), nullptr);
    // The hidden object has no children, so this also shows that the search begins with the object
    // itself; the true argument lets it include inactive ones.
    EXPECT_EQ(hidden->GetInChildren<FrameOnly>(true), hidden->Get<FrameOnly>());
}

// Matrices are kept from one call to the next; each change of a field, its own or a parent's, shows in the
// next one, bit for bit as if made afresh.
TEST(TransformTest, AMatrixFollowsEveryChangeOfItsOwnAndItsParentsFields) {
    bg::Scene scene;
    Object* parent = scene.CreateObject("p");
    Object* child = scene.CreateObject("c", parent);
    bg::Transform& p = parent->GetTransform();
    bg::Transform& c = child->GetTransform();
    // Builds the expected matrix from the fields alone. The multiplications must keep this order
    // and grouping, since float products grouped differently can differ in their last bits and the
    // comparison is bitwise.
    const auto made = [](const bg::Transform& t) {
        return glm::scale(glm::translate(bg::Mat4(1), t.localPosition) * glm::mat4_cast(bg::QuatFromEuler(t.localEulerAngles)),
                          t.localScale);
    };
    const struct {
        const char* change;
        std::function<void()> apply;
    } changes[] = {
        {"nothing yet", [] {}},
        {"own position", [&] { c.localPosition = {0, 0, 1}; }},
        {"own angles", [&] { c.localEulerAngles = {10, 20, 30}; }},
        {"own scale", [&] { c.localScale = {2, 1, 0.5f}; }},
        {"parent's position", [&] { p.localPosition = {1, 2, 3}; }},
        {"parent's angles", [&] { p.localEulerAngles = {0, 90, 0}; }},
        {"parent's scale", [&] { p.localScale = {3, 3, 3}; }},
        {"world position set", [&] { c.SetPosition({5, 1, 5}); }},
        {"an angle to minus zero", [&] { c.localEulerAngles = {-0.0f, 20, 30}; }},
        {"all back to the start", [&] {
             c.localPosition = p.localPosition = {0, 0, 0};
             c.localEulerAngles = p.localEulerAngles = {0, 0, 0};
             c.localScale = p.localScale = {1, 1, 1};
         }},
    };
    // Changes add up from row to row, so the parent's rows are checked with the child already
    // moved, turned and scaled. The matrix is read after each row, so a kept one exists before the
    // next change.
    for (const auto& row : changes) {
        row.apply();
        const bg::Mat4 world = made(p) * made(c), got = c.WorldMatrix();
        // Comparing bytes tells minus zero from zero, which == does not, so a difference in the
        // sign of a zero also fails.
        EXPECT_EQ(std::memcmp(&got, &world, sizeof world), 0) << row.change;
        EXPECT_EQ(c.WorldMatrix(), got) << row.change << ", asked again";
    }
    // A copy starts from the original's fields and keeps to its own from then on.
    Object* copy = scene.Instantiate(*child);
    // The child is back at position zero by now. Moving only the copy to x = 7 must change the
    // copy's matrix and leave the child's as it was.
    copy->GetTransform().localPosition = {7, 0, 0};
    EXPECT_EQ(copy->GetTransform().LocalMatrix(), made(copy->GetTransform()));
    EXPECT_EQ(c.LocalMatrix(), made(c));
}

TEST(TransformTest, EulerOrderIsZThenXThenY) {
    bg::Scene scene;
    Object* parent = scene.CreateObject("p");
    parent->GetTransform().localPosition = {1, 0, 0};
    parent->GetTransform().localEulerAngles = {0, 90, 0};
    Object* child = scene.CreateObject("c", parent);
    child->GetTransform().localPosition = {0, 0, 1};
    // Heading 90 turns +z into +x.
    const bg::Vec3 p = child->GetTransform().Position();
    // The parent stands at x = 1 and the child's offset (0, 0, 1) turns into (1, 0, 0), so the
    // world x is 1 + 1 = 2.
    EXPECT_NEAR(p.x, 2, 1e-5);
    EXPECT_NEAR(p.z, 0, 1e-5);
    // z then x then y: (90 about x, 90 about y) applied to +z.
    const bg::Quat q = bg::QuatFromEuler({90, 90, 0});
    const bg::Vec3 f = q * bg::Vec3(0, 0, 1);
    EXPECT_NEAR(f.x, 0, 1e-5);
    // The turn about x takes +z to -y, and the turn about y leaves that alone. In the opposite
    // order +z would become +x and stay there, giving (1, 0, 0).
    EXPECT_NEAR(f.y, -1, 1e-5);
    // The round trip gives the same three angles only away from x = 90 or -90, where different
    // angle triples describe one rotation.
    const bg::Vec3 e = bg::EulerFromQuat(bg::QuatFromEuler({30, 45, 60}));
    EXPECT_NEAR(e.x, 30, 1e-3);
    EXPECT_NEAR(e.y, 45, 1e-3);
    EXPECT_NEAR(e.z, 60, 1e-3);
    // SetPosition takes a world position: under this parent, (5, 1, 5) corresponds to a local
    // position of (-5, 1, 4).
    child->GetTransform().SetPosition({5, 1, 5});
    EXPECT_NEAR(child->GetTransform().Position().x, 5, 1e-5);
    EXPECT_NEAR(child->GetTransform().Position().z, 5, 1e-5);
}

// A mask kept by name follows the table: a name added later, and the table laid out again in another order.
TEST(LayerMaskTest, FollowsTheLayerTableWhenItChanges) {
    bg::LayerTable::Reset();
    bg::LayerTable::Add("Solid");
    const bg::LayerMask mask{"Soft", "Solid"};
    // The first layer added after a reset gets bit 1. The name Soft is not in the table yet and
    // adds no bit.
    EXPECT_EQ(mask.Get(), 1u << 1);
    bg::LayerTable::Add("Soft");
    EXPECT_EQ(mask.Get(), (1u << 1) | (1u << 2));
    bg::LayerTable::Reset();
    bg::LayerTable::Add("Soft");
    // Soft now holds the bit that Solid had, and Solid is gone, so the value is again 2 but for
    // the other name.
    EXPECT_EQ(mask.Get(), 1u << 1);
    // The table is shared by the whole process, so it is emptied again for whatever runs next.
    bg::LayerTable::Reset();
}

}  // namespace
