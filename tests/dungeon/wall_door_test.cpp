/*
 * Breakable walls are tested for what they leave behind, and a dungeon door for how it appears,
 * opens and releases an enemy. The templates are stored objects kept apart from the scene, so a
 * copy spawned by a wall or door can be found by counting names among the scene's objects.
 * DoorTest adds a door that refers to a covering wall, and breaking that wall is what brings the
 * door out. Changes are made by writing Hit or StateIndex and then running frames.
 */
#include "core/vocabulary.h"
#include "dungeon/dungeon_door.h"
#include "dungeon/wall.h"
#include "platform/time.h"

#include <gtest/gtest.h>

namespace {

class WallDoorTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterVocabulary();
        scene.MakeCurrent();
        Variable::DeltaTime = 1;
        for (const char* name : {"Credit", "PowerUp", "Effect", "Other", "Enemy"}) {
            bg::Object* t = bg::Scene::CreateStored(name);
            templates[name] = t;
        }
        parent = scene.CreateObject("Dungeon");
    }
    void TearDown() override {
        // Stored objects do not belong to the test's scene, so they have to be destroyed here by
        // hand.
        for (auto& [n, t] : templates) bg::Scene::DestroyStored(t);
    }
    ScrWall* MakeWall(ScrWall::Type type, const char* drop = nullptr) {
        bg::Object* o = scene.CreateObject("Wall", parent);
        o->GetTransform().localPosition = {1.6f, 0, 2.4f};
        auto* w = o->Add<ScrWall>();
        w->Credit.object = templates["Credit"];
        w->PowerUp.object = templates["PowerUp"];
        w->Effect.object = templates["Effect"];
        if (drop) w->Drop.object = templates[drop];
        w->TypeIndex = type;
        return w;
    }
    // Copies carry their template's name, while the templates themselves are not among the scene's
    // objects. A count of 0 therefore means that nothing was spawned.
    int Count(const std::string& name) const {
        int n = 0;
        for (bg::Object* o : scene.Objects())
            if (o->name == name) ++n;
        return n;
    }
    void Frame(double dt = 1.0 / 60.0) {
        scene.RunFrame(dt);
        Variable::DeltaTime = static_cast<float>(dt * 60);
    }

    bg::Scene scene;
    bg::Object* parent = nullptr;
    std::map<std::string, bg::Object*> templates;
};

TEST_F(WallDoorTest, BrokenWallsLeaveTheirDropAndEffect) {
    struct Case {
        ScrWall::Type type;
        const char* editorDrop;
        const char* expected;  // nullptr: nothing dropped
    };
    // A wall of type None falls back on the drop set in the editor, if there is one. The Credit
    // and PowerUp types use their own template, so Credit wins over "Other".
    const Case cases[] = {{ScrWall::Type::None, nullptr, nullptr},
                          {ScrWall::Type::None, "Other", "Other"},
                          {ScrWall::Type::Credit, "Other", "Credit"},
                          {ScrWall::Type::PowerUp, nullptr, "PowerUp"}};
    for (const Case& c : cases) {
        ScrWall* w = MakeWall(c.type, c.editorDrop);
        // The wall destroys itself when hit, so its removal is read through a reference rather
        // than through w.
        bg::ObjectRef wall = &w->GetObject();
        Frame();
        w->Hit = true;
        w->Hit = true;  // two arms in one frame
        Frame();
        EXPECT_FALSE(wall);
        EXPECT_EQ(Count("Effect"), 1);
        for (const char* name : {"Credit", "PowerUp", "Other"})
            EXPECT_EQ(Count(name), c.expected && std::string(c.expected) == name ? 1 : 0) << name;
        if (c.expected) {
            bg::Object* drop = nullptr;
            for (bg::Object* o : scene.Objects())
                if (o->name == c.expected) drop = o;
            // The drop must hang under the wall's parent, not under the wall, or it would vanish
            // together with it.
            EXPECT_EQ(drop->Parent(), parent);
            EXPECT_EQ(drop->GetTransform().Position(), bg::Vec3(1.6f, 0, 2.4f));
        }
        // Walks a copy, since destroying objects may change the scene's own list. The parent is
        // spared because the next wall is created under it, and the frame that follows completes
        // the removal so the next counts start from zero.
        for (bg::Object* o : std::vector<bg::Object*>(scene.Objects()))
            if (o != parent) scene.Destroy(o);
        Frame();
    }
}

TEST_F(WallDoorTest, TrainingWallsGrowInAndBreakAtAnySize) {
    ScrWall* w = MakeWall(ScrWall::Type::Training);
    Frame();
    EXPECT_FLOAT_EQ(w->Scale, 0.1f);  // start set 0, then the first frame's growth
    for (int i = 0; i < 4; ++i) Frame();
    // Five frames of growth at 0.1 each make 0.5, so the hit below lands on a wall that is only
    // half grown.
    EXPECT_NEAR(w->GetTransform().localScale.x, 0.5f, 1e-5);
    w->Hit = true;
    Frame();
    EXPECT_EQ(Count("Effect"), 1);
}

// Puts a door behind a wall. The two are tied only by the door's Wall reference, not by position:
// the door stays at its parent's origin while the wall is placed elsewhere.
class DoorTest : public WallDoorTest {
protected:
    void SetUp() override {
        WallDoorTest::SetUp();
        bg::Object* o = scene.CreateObject("Door", parent);
        o->SetTag(Tag::DungeonDoor);
        lid = scene.CreateObject("Lid", o);
        part = scene.CreateObject("Frame", o);
        door = o->Add<ScrDungeonDoor>();
        door->Parts = {part};
        door->TopDoor = lid;
        door->Enemy.object = templates["Enemy"];
        door->OpenTimer = 0.5f;
        cover = MakeWall(ScrWall::Type::None);
        door->Wall = &cover->GetObject();
    }
    ScrDungeonDoor* door = nullptr;
    ScrWall* cover = nullptr;
    bg::Object* lid = nullptr;
    bg::Object* part = nullptr;
};

TEST_F(DoorTest, ShowsWhenItsWallGoesThenOpensAfterTheTimerAndSwing) {
    Frame();
    EXPECT_FALSE(part->ActiveSelf());
    // As long as the wall stands, the door stays in its first state with its parts hidden, and the
    // timer has not begun.
    EXPECT_EQ(door->StateIndex, ScrDungeonDoor::State::Initialise);
    cover->Hit = true;
    Frame();  // the wall goes at the end of this frame
    Frame();
    EXPECT_TRUE(part->ActiveSelf());
    EXPECT_EQ(door->StateIndex, ScrDungeonDoor::State::Hidden);
    int frames = 0;
    while (door->StateIndex != ScrDungeonDoor::State::Opened && frames < 1000) {
        Frame();
        ++frames;
    }
    // 0.5 s of timer at 60 frames a second, then 100 frame steps of swing.
    EXPECT_NEAR(frames, 30 + 100, 2);
    // The lid swings through 100 degrees in those 100 steps, one degree a step, and ends at -100.
    EXPECT_NEAR(lid->GetTransform().localEulerAngles.x, -100, 1e-3);
}

TEST_F(DoorTest, HitReleasesOneEnemyOnceTheExplosionsAreGone) {
    door->Wall = nullptr;  // an empty reference shows the door on its first frame
    door->OpenTimer = 0;
    // At this speed a single step covers the whole 100-degree swing, so four frames are enough to
    // reach Opened.
    door->OpenSpeed = 100;
    for (int i = 0; i < 4; ++i) Frame();
    ASSERT_EQ(door->StateIndex, ScrDungeonDoor::State::Opened);
    bg::Object* blast = scene.CreateObject("Blast");
    blast->SetTag(Tag::Explosion);
    door->StateIndex = ScrDungeonDoor::State::Hit;
    // Two frames pass with the blast present, which shows that the door keeps waiting while an
    // object tagged as an explosion exists.
    Frame();
    Frame();
    EXPECT_EQ(Count("Enemy"), 0);
    scene.Destroy(blast);
    // One frame lets the blast go and the next lets the door notice that it is gone.
    Frame();
    Frame();
    EXPECT_EQ(Count("Enemy"), 1);
    EXPECT_EQ(door->StateIndex, ScrDungeonDoor::State::Opened);
}

}  // namespace
