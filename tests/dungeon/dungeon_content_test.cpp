/*
 * Loads the real content once for each suite and reads its templates, scene roots and layer pairs.
 * The static checks walk a template's object tree with Colliders, Subtree and Inside, and ask
 * Meets whether two layers touch. The dust test and DungeonContactTest also copy stored objects
 * into a short-lived scene with a physics world, run frames and look at the result. The suites
 * share gLoaded and gLoadError, so a failed load fails each test in SetUp, before its body can use
 * the content.
 */
#include "app/register.h"
#include "core/variable.h"
#include "core/vocabulary.h"
#include "dungeon/dungeon.h"
#include "dungeon/dungeon_door.h"
#include "dungeon/prop.h"
#include "dungeon/theme_dust.h"
#include "dungeon/wall.h"
#include "dungeon/water.h"
#include "platform/animation.h"
#include "platform/content.h"
#include "platform/particles.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/time.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

// The dungeon's templates as the game loads them, checked against what the code relies on: tags and
// layers that the player, enemies and explosions test, colliders that fill a cell, the door's parts and
// trigger, effects that remove themselves, and the triangle budget of what is copied by the hundred.

namespace {

using bg::Object;
using bg::Vec3;

// In world order: theme index = (world - 1) mod 6.
const char* const kThemes[] = {"Meadow", "Desert", "Frost", "Volcano", "Swamp", "Candy"};
static_assert(std::size(kThemes) == ScrDungeon::kThemeCount, "one name per theme");
// An exclusive limit for a template's whole tree, not for one mesh: 299 triangles pass and 300
// fail.
constexpr int kTriangleBudget = 300;

// Members are destroyed in reverse order, so the content goes before the animation library it was
// loaded with.
struct Loaded {
    bg::AnimationLibrary animations;
    bg::Content content;
};
Loaded* gLoaded = nullptr;
// Empty means that the content loaded; SetUp takes any text here as a failure.
std::string gLoadError;

// Looks at the object's own components only, triggers included. To cover a whole template, combine
// it with Subtree. The pointers are borrowed from the object.
std::vector<bg::Collider*> Colliders(const Object& o) {
    std::vector<bg::Collider*> out;
    for (const auto& c : o.Components())
        if (auto* col = dynamic_cast<bg::Collider*>(c.get())) out.push_back(col);
    return out;
}

// Appends the object itself first and then its descendants, depth first, without clearing the
// vector. Callers that want only the descendants skip the root by address.
void Subtree(const Object& o, std::vector<const Object*>& out) {
    out.push_back(&o);
    for (const Object* c : o.Children())
        Subtree(*c, out);
}

// Walks up the parents, and an object counts as inside itself. Tests that need a true descendant
// therefore also check that the two addresses differ. A null object is inside nothing.
bool Inside(const Object* o, const Object& root) {
    for (; o; o = o->Parent())
        if (o == &root) return true;
    return false;
}

class DungeonContentTest : public ::testing::Test {
protected:
    // Loaded once: the real content is large, and every test only reads it.
    static void SetUpTestSuite() {
        // DungeonContactTest inherits this function, so when both suites run in one process,
        // registration and loading happen twice.
        app::RegisterGame();
        gLoaded = new Loaded;
        const std::string dir = BLASTGRID_CONTENT_DIR;
        // Each early return leaves the loader's text in gLoadError, which SetUp then reports for
        // every test of the suite.
        if (!bg::LoadRenderContent(dir, &gLoadError)) return;
        if (!gLoaded->animations.LoadFolder(dir + "/animations", &gLoadError)) return;
        // Made current before the content loads, so whatever asks for the current library during
        // that load gets this one.
        bg::SetCurrentAnimationLibrary(&gLoaded->animations);
        if (!gLoaded->content.Load(dir, &gLoadError)) return;
        // Reached only when all three loads succeeded; clearing here keeps leftover text from
        // failing the tests.
        gLoadError.clear();
    }
    static void TearDownTestSuite() {
        // The global pointer is dropped before the library it points to is deleted.
        bg::SetCurrentAnimationLibrary(nullptr);
        delete gLoaded;
        gLoaded = nullptr;
    }
    // A fatal failure in SetUp keeps gtest from running the test body, so the bodies can use
    // gLoaded->content without checking it.
    void SetUp() override { ASSERT_TRUE(gLoadError.empty()) << gLoadError; }

    // A missing name records a failure but does not stop the test. The caller gets a reference to
    // one shared empty object, so its later lines can still run and fail in their own way. That
    // object is created on the first call, whether or not the name was found.
    static const Object& Template(const std::string& name) {
        const Object* t = gLoaded->content.Template(name);
        EXPECT_NE(t, nullptr) << "no template " << name;
        static const Object* const empty = bg::Scene::CreateStored("missing");
        return t ? *t : *empty;
    }
    // The pairs are stored in one order only, so both orders are tried and callers may name the
    // layers either way round.
    static bool Meets(std::string_view a, std::string_view b) {
        const int la = bg::LayerTable::Find(a), lb = bg::LayerTable::Find(b);
        for (auto [x, y] : gLoaded->content.CollisionPairs())
            if ((x == la && y == lb) || (x == lb && y == la)) return true;
        return false;
    }
    static bool On(const Object& o, std::string_view layer) { return o.layer == bg::LayerTable::Find(layer); }
    static int Triangles(const Object& root) {
        std::vector<bg::MeshRenderer*> renderers;
        root.GetAllInChildren(renderers, true);
        int n = 0;
        // A renderer without a model adds nothing, so a template whose models are all missing
        // counts 0 and fails the check for more than zero triangles.
        for (const auto* r : renderers)
            if (r->model) n += static_cast<int>(r->model.Get()->TriangleCount());
        return n;
    }
};

TEST_F(DungeonContentTest, TheGeneratorCopiesOneTemplateOfEachKindPerThemeInWorldOrder) {
    const ScrDungeon* dungeon = nullptr;
    for (const Object* root : gLoaded->content.SceneRoots())
        if (root->name == "Dungeon") dungeon = root->Get<ScrDungeon>();
    if (!dungeon) GTEST_SKIP() << "the scene's Dungeon root has no ScrDungeon yet";
    // Holds pointers to the generator's lists, so the names checked are those in the scene and not
    // copies.
    const std::pair<const char*, const std::vector<bg::TemplateRef>*> kinds[] = {
        {"Block", &dungeon->Blocks}, {"Water", &dungeon->Water}, {"Ground", &dungeon->Ground},
        {"Wall", &dungeon->Wall},    {"Prop", &dungeon->Props},  {"FloorTile", &dungeon->FloorTiles},
        {"Door", &dungeon->Doors}};
    for (const auto& [kind, list] : kinds) {
        // Fatal, because the loop below indexes six entries without a further check.
        ASSERT_EQ(list->size(), 6u) << kind;
        for (size_t i = 0; i < 6; ++i) {
            ASSERT_TRUE((*list)[i]) << kind << " " << i;
            // The order matters as much as the names: world 4 has index (4 - 1) mod 6 = 3, so
            // entry 3 of the blocks must be BlockVolcano.
            EXPECT_EQ((*list)[i].Get()->name, std::string(kind) + kThemes[i]) << "index " << i;
        }
    }
}

TEST_F(DungeonContentTest, DustDriftsAroundTheCameraRigInTheColoursOfEachTheme) {
    const Object* prototype = nullptr;
    for (const Object* root : gLoaded->content.SceneRoots())
        if (root->name == "Dungeon") prototype = root;
    ASSERT_NE(prototype, nullptr);
    // The expected colours are read from the stored object, not from the running copy, so nothing
    // that happens in the scene can change them.
    const auto* tint = prototype->FindChild("Dust") ? prototype->FindChild("Dust")->Get<ScrThemeDust>() : nullptr;
    ASSERT_NE(tint, nullptr);
    std::vector<bg::Color> seen;
    // Worlds 1, 4 and 6 select themes 0, 3 and 5: the first, one from the middle and the last.
    for (int world : {1, 4, 6}) {
        // The scene is declared before the physics world that is built on it, so the world is
        // destroyed first. Both are new for each pass, and no dungeon is left over from the world
        // before.
        bg::Scene scene;
        scene.MakeCurrent();
        bg::PhysicsWorld physics(scene, gLoaded->content.CollisionPairs());
        Variable::ResetToStartValues();
        Variable::GameStateIndex = Variable::GameState::Play;
        // Gives levels 2, 26 and 42 for the three worlds.
        Variable::DungeonLevel = 8 * (world - 1) + 2;
        Variable::World = world;
        Variable::Stage = 3;
        Object* dungeon = scene.Instantiate(*prototype);
        // Activated by hand, so the test does not depend on the active flag stored with the root.
        dungeon->SetActive(true);
        // Half a second of play, which must be enough for the generator to set DustParticles and
        // for the emitter to hold more than 20 particles.
        for (int i = 0; i < 30; ++i) scene.RunFrame(1.0 / 60);
        const ScrDungeon* generator = dungeon->Get<ScrDungeon>();
        ASSERT_TRUE(generator->DustParticles) << "world " << world;
        const Object& dust = generator->DustParticles->GetObject();
        const auto* emitter = dust.Get<bg::ParticleEmitter>();
        ASSERT_NE(emitter, nullptr);
        EXPECT_TRUE(emitter->loop && emitter->IsPlaying()) << "world " << world;
        EXPECT_GT(emitter->Count(), 20) << "world " << world;
        const size_t theme = static_cast<size_t>((world - 1) % 6);
        EXPECT_EQ(emitter->startColor, tint->StartColors[theme]) << "world " << world;
        EXPECT_EQ(dust.GetTransform().Position(), generator->ViewManager->Position()) << "world " << world;
        seen.push_back(emitter->startColor);
    }
    // Compares neighbours in the list only, themes 0 with 3 and 3 with 5, so a single colour used
    // for all themes fails.
    EXPECT_NE(seen[0], seen[1]);
    EXPECT_NE(seen[1], seen[2]);
}

TEST_F(DungeonContentTest, LayersGiveBlocksWallsWaterAndTriggersTheirMeaning) {
    struct Case {
        const char *a, *b;
        bool meet;
    };
    // The false rows carry as much meaning as the true ones. Both player layers meet Solid, but
    // only PlayerNormal meets Soft, and that difference is what lets a player with the other layer
    // walk through walls.
    const Case cases[] = {
        {"PlayerNormal", "Solid", true},
        {"PlayerNormal", "Soft", true},
        {"PlayerPassThrough", "Solid", true},
        {"PlayerPassThrough", "Soft", false},
        {"Enemy", "Solid", true},
        {"Enemy", "Soft", true},
        {"EnemyPassThrough", "Soft", false},
        {"Enemy", "WaterEnemy", true},
        // Water's solid box stops enemies only; the player walks in and meets the hazard trigger.
        {"PlayerNormal", "WaterEnemy", false},
        {"PlayerPassThrough", "WaterEnemy", false},
        {"Trigger", "PlayerNormal", true},
        {"Trigger", "PlayerPassThrough", true},
        {"Trigger", "Enemy", true},
        {"Trigger", "Soft", true},
        {"Trigger", "Trigger", true},
        {"Pickup", "PlayerNormal", true},
        {"Pickup", "PlayerPassThrough", true},
        {"Pickup", "Enemy", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Meets(c.a, c.b), c.meet) << c.a << " / " << c.b;
}

TEST_F(DungeonContentTest, BlocksAndWallsFillTheirCellWithOneSolidBox) {
    struct Kind {
        const char* prefix;
        const char* tagAndLayer;
    };
    // One name serves as both tag and layer: blocks are Solid and walls are Soft.
    for (const Kind& k : {Kind{"Block", "Solid"}, Kind{"Wall", "Soft"}}) {
        for (const char* theme : kThemes) {
            const Object& t = Template(std::string(k.prefix) + theme);
            SCOPED_TRACE(t.name);
            EXPECT_EQ(t.TagName(), k.tagAndLayer);
            EXPECT_TRUE(On(t, k.tagAndLayer));
            const auto colliders = Colliders(t);
            // Fatal, since the next line takes the first collider.
            ASSERT_EQ(colliders.size(), 1u);
            const auto* box = dynamic_cast<const bg::BoxCollider*>(colliders[0]);
            ASSERT_NE(box, nullptr);
            EXPECT_FALSE(box->IsTrigger);
            // Only the width and depth must equal a cell; the height is left free.
            EXPECT_FLOAT_EQ(box->Size.x, Variable::CellSize);
            EXPECT_FLOAT_EQ(box->Size.z, Variable::CellSize);
            EXPECT_EQ(box->Center, Vec3(0));
            std::vector<const Object*> all;
            Subtree(t, all);
            for (const Object* o : all) {
                // A collider on a child could reach outside the cell or add a second contact, so
                // the root's box must be the only one in the tree.
                if (o != &t) {
                    EXPECT_TRUE(Colliders(*o).empty()) << o->name;
                }
            }
        }
    }
}

TEST_F(DungeonContentTest, WallsDropTheRealPickupsAndBurstIntoAnEffectThatRemovesItself) {
    for (const char* theme : kThemes) {
        const Object& t = Template(std::string("Wall") + theme);
        SCOPED_TRACE(t.name);
        const auto* wall = t.Get<ScrWall>();
        ASSERT_NE(wall, nullptr);
        // All three references are followed below, so one that is not set ends the test here.
        ASSERT_TRUE(wall->Credit && wall->PowerUp && wall->Effect);
        // Compared by tag, so a template with its credit and power-up swapped fails.
        EXPECT_EQ(wall->Credit.Get()->TagName(), Tag::Credit);
        EXPECT_EQ(wall->PowerUp.Get()->TagName(), Tag::PowerUp);
        // The wall over the exit door keeps the template's kind: it must drop nothing.
        EXPECT_EQ(wall->TypeIndex, ScrWall::Type::None);
        EXPECT_FALSE(wall->Drop);

        const Object& effect = *wall->Effect.Get();
        const auto* root = effect.Get<bg::ParticleEmitter>();
        ASSERT_NE(root, nullptr) << effect.name;
        // The effect goes when the root emitter stops, and a looping emitter would not stop by
        // itself. That is why the loop below rejects looping, and also any emitter that would have
        // to be started by hand.
        EXPECT_EQ(root->stopAction, bg::ParticleStopAction::Destroy);
        std::vector<bg::ParticleEmitter*> emitters;
        effect.GetAllInChildren(emitters, true);
        for (const auto* e : emitters) {
            EXPECT_FALSE(e->loop) << e->GetObject().name;
            EXPECT_TRUE(e->playOnAwake) << e->GetObject().name;
            // The root's emitter takes the whole effect with it: nothing may outlive it.
            EXPECT_LE(e->lifetime.y, root->lifetime.y) << e->GetObject().name;
        }
    }
}

TEST_F(DungeonContentTest, ScenerySitsOnTheFloorWithoutCollidersAndWithinBudget) {
    for (const char* theme : kThemes) {
        for (const char* kind : {"Ground", "FloorTile", "Prop", "Water", "Block", "Wall"}) {
            const Object& t = Template(std::string(kind) + theme);
            SCOPED_TRACE(t.name);
            EXPECT_LT(Triangles(t), kTriangleBudget);
            // Catches a template whose models are missing, which the upper limit alone would let
            // through.
            EXPECT_GT(Triangles(t), 0);
        }
        for (const char* kind : {"Ground", "FloorTile", "Prop"}) {
            const Object& t = Template(std::string(kind) + theme);
            SCOPED_TRACE(t.name);
            std::vector<const Object*> all;
            Subtree(t, all);
            for (const Object* o : all)
                EXPECT_TRUE(Colliders(*o).empty()) << o->name;
        }
        // Looks for the renderer on the ground object itself, so a ground with its mesh on a child
        // fails here.
        const auto* ground = Template(std::string("Ground") + theme).Get<bg::MeshRenderer>();
        ASSERT_TRUE(ground && ground->model);
        // The top of the mesh may lie at most 0.001 from zero; the bottom is free.
        EXPECT_NEAR(ground->model.Get()->boundsMax.y, 0, 1e-3f) << "walkers stand at y = 0";

        const Object& prop = Template(std::string("Prop") + theme);
        const auto* p = prop.Get<ScrProp>();
        ASSERT_NE(p, nullptr) << prop.name;
        // Six values are allowed, 0 to 5 inclusive.
        EXPECT_GE(p->Index, 0);
        EXPECT_LE(p->Index, 5);
        ASSERT_TRUE(p->Model);
        // Inside also accepts the prop itself, so index 0 needs the stricter check further down.
        EXPECT_TRUE(Inside(&p->Model->GetObject(), prop));
        // A pulse on the prop itself would replace the generator's mirroring.
        if (p->Index == 0) {
            EXPECT_NE(&p->Model->GetObject(), &prop) << prop.name;
        }
    }
}

TEST_F(DungeonContentTest, WaterRocksAChildAndCarriesItsTagOnATriggerThePlayerMeets) {
    for (const char* theme : kThemes) {
        const Object& t = Template(std::string("Water") + theme);
        SCOPED_TRACE(t.name);
        EXPECT_EQ(t.TagName(), Tag::Water);
        // The root is on the layer that stops enemies and that neither player layer meets, so the
        // trigger for the player has to sit on another object with a layer of its own.
        EXPECT_TRUE(On(t, Layer::WaterEnemy));
        const auto* water = t.Get<ScrWater>();
        ASSERT_NE(water, nullptr);
        ASSERT_TRUE(water->Model);
        const Object& model = water->Model->GetObject();
        // The surface's rotation is replaced outright; on the root it would turn the colliders too.
        EXPECT_NE(&model, &t);
        EXPECT_TRUE(Inside(&model, t));
        // A model without a renderer below it would rock with nothing to see.
        EXPECT_NE(model.GetInChildren<bg::MeshRenderer>(true), nullptr);
        int hazards = 0;
        std::vector<const Object*> all;
        Subtree(t, all);
        for (const Object* o : all) {
            for (const auto* c : Colliders(*o)) {
                // Solid colliders are passed over here; the contact tests show that water blocks
                // an enemy and lets the player in.
                if (!c->IsTrigger) continue;
                ++hazards;
                // The tag is checked on the object that holds the trigger, because a contact hands
                // over that object and not the root of the template.
                EXPECT_EQ(o->TagName(), Tag::Water) << o->name;
                EXPECT_TRUE(Meets(bg::LayerTable::Name(o->layer), Layer::PlayerNormal)) << o->name;
                EXPECT_TRUE(Meets(bg::LayerTable::Name(o->layer), Layer::PlayerPassThrough)) << o->name;
            }
        }
        EXPECT_EQ(hazards, 1);
    }
}

TEST_F(DungeonContentTest, DoorsHideTheirPartsButNotTheirFloorAndOwnOnlyTheirTrigger) {
    for (const char* theme : kThemes) {
        const Object& t = Template(std::string("Door") + theme);
        SCOPED_TRACE(t.name);
        EXPECT_EQ(t.TagName(), Tag::DungeonDoor);
        EXPECT_TRUE(Meets(bg::LayerTable::Name(t.layer), Layer::PlayerNormal));
        EXPECT_TRUE(Meets(bg::LayerTable::Name(t.layer), Layer::PlayerPassThrough));
        EXPECT_TRUE(Meets(bg::LayerTable::Name(t.layer), "Trigger")) << "explosions must reach it";
        const auto* door = t.Get<ScrDungeonDoor>();
        ASSERT_NE(door, nullptr);
        // The door switches every collider on its own object; a solid one would block the way in.
        const auto colliders = Colliders(t);
        // Must be exactly one, and a trigger: with none the player could not enter, and explosions
        // could not reach the door.
        ASSERT_EQ(colliders.size(), 1u);
        EXPECT_NE(dynamic_cast<const bg::CircleCollider*>(colliders[0]), nullptr);
        EXPECT_TRUE(colliders[0]->IsTrigger);
        std::vector<const Object*> all;
        Subtree(t, all);
        for (const Object* o : all) {
            if (o != &t) {
                EXPECT_TRUE(Colliders(*o).empty()) << o->name;
            }
        }

        // Without this check an empty list would pass the loop below without testing anything.
        ASSERT_FALSE(door->Parts.empty());
        for (const auto& part : door->Parts) {
            ASSERT_TRUE(part);
            EXPECT_TRUE(Inside(part.Get(), t));
            // The door itself must not be a part, or hiding the parts would hide the floor too.
            EXPECT_NE(part.Get(), &t);
        }
        // True when the object is one of the parts or lies below one, so it would be hidden along
        // with them.
        auto inParts = [&](const Object* o) {
            return std::any_of(door->Parts.begin(), door->Parts.end(),
                               [&](const bg::ObjectRef& p) { return Inside(o, *p.Get()); });
        };
        ASSERT_TRUE(door->TopDoor);
        EXPECT_TRUE(inParts(&door->TopDoor->GetObject())) << "the lid must hide with the frame";
        ASSERT_TRUE(door->EnterEffect);
        EXPECT_TRUE(Inside(door->EnterEffect.Get(), t));
        // No ground tile lies under the door: something outside the parts must show the floor.
        std::vector<bg::MeshRenderer*> renderers;
        t.GetAllInChildren(renderers, true);
        // Renderers in the enter effect do not count as floor, so at least one must lie outside
        // both the effect and the parts.
        EXPECT_TRUE(std::any_of(renderers.begin(), renderers.end(), [&](const bg::MeshRenderer* r) {
            return !inParts(&r->GetObject()) && !Inside(&r->GetObject(), *door->EnterEffect.Get());
        }));
    }
}

TEST_F(DungeonContentTest, PickupsAreTaggedTriggersAndThePowerUpShowsTheFirstOfItsSixLooks) {
    for (const char* name : {"Credit", "PowerUp"}) {
        const Object& t = Template(name);
        SCOPED_TRACE(name);
        // Both templates are named after their tag, so the name is also the expected tag.
        EXPECT_EQ(t.TagName(), name);
        EXPECT_TRUE(Meets(bg::LayerTable::Name(t.layer), Layer::PlayerNormal));
        const auto colliders = Colliders(t);
        ASSERT_EQ(colliders.size(), 1u);
        EXPECT_TRUE(colliders[0]->IsTrigger);
        // The credit spins the first renderer found on it: that must be the coin, not the pickup itself.
        const auto* first = t.GetInChildren<bg::MeshRenderer>(true);
        ASSERT_NE(first, nullptr);
        EXPECT_NE(&first->GetObject(), &t);
    }
    // In the order of the power-up kinds, BlastRange = 1 ... SpeedShoes = 6.
    const char* const kinds[] = {"BlastRange",  "ExtraBomb",       "FireSuit",
                                 "PassThrough", "RemoteDetonator", "SpeedShoes"};
    const Object& powerUp = Template("PowerUp");
    // Finds the first look by its path, then takes its siblings from the parent, so the looks must
    // share one parent and stand in the order of the kinds.
    const Object* first = powerUp.FindChild(std::string("Bob/") + kinds[0]);
    ASSERT_NE(first, nullptr);
    const auto& looks = first->Parent()->Children();
    ASSERT_EQ(looks.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(looks[i]->name, kinds[i]);
        // Look i belongs to kind i + 1: RemoteDetonator is entry 4 and kind 5. Only entry 0 may be
        // active in the template.
        EXPECT_EQ(looks[i]->ActiveSelf(), i == 0) << kinds[i];
        EXPECT_NE(looks[i]->Get<bg::MeshRenderer>(), nullptr) << kinds[i];
    }
}

// Walkers and explosion parts meeting the real templates in a real physics world: what blocks whom and
// who is told of what.
class DungeonContactTest : public DungeonContentTest {
protected:
    // Notes the tag of every object whose trigger contact begins. Being stopped by a solid box
    // adds nothing, which is why the blocked rows of the table expect no tags.
    struct Seen : bg::Component {
        static constexpr const char* kTypeName = "Seen";
        std::vector<std::string> tags;
        void OnTriggerEntry(Object& other) override { tags.push_back(other.TagName()); }
    };
    enum class Probe { Walker, Part };
    struct Result {
        float x = 0;
        std::vector<std::string> tags;
    };

    // Copies the template at the origin, lets it settle for `settle` seconds, then sends a walker from
    // two cells to the left at 2 units per second for 1.2 s, or drops an explosion part on the cell. A door
    // opens after its timer unless kept shut.
    Result Meet(const std::string& name, std::string_view layer, Probe probe, float settle, bool keepShut) {
        // Time and DeltaTime are globals, so they are reset here; otherwise a case would start
        // with what the one before it left behind.
        bg::GameTime() = bg::Time{};
        Variable::DeltaTime = 1;
        bg::Scene scene;
        scene.MakeCurrent();
        bg::PhysicsWorld world(scene, gLoaded->content.CollisionPairs());
        Object* copy = scene.Instantiate(Template(name), Vec3(0), Vec3(0));
        // Set before the first frame and far longer than the run, so the door cannot open during
        // the test.
        if (auto* door = copy->Get<ScrDungeonDoor>(); door && keepShut) door->OpenTimer = 1e9f;
        // The division is cut to a whole number of frames: a settle of 0.1 gives 5 frames and 1.2
        // gives 60.
        for (int i = 0; i < static_cast<int>(settle / 0.02f); ++i)
            scene.RunFrame(0.02);
        // Created only after the template has settled, so the walker or part meets a door that is
        // already open, or still shut, and not one in between.
        Object* o = scene.CreateObject("Probe");
        o->layer = bg::LayerTable::Find(layer);
        auto* seen = o->Add<Seen>();
        bg::CharacterMover* mover = nullptr;
        if (probe == Probe::Walker) {
            o->GetTransform().localPosition = Vec3(-1.6f, 0, 0);
            mover = o->Add<bg::CharacterMover>();
        } else {
            auto* box = o->Add<bg::BoxCollider>();
            // A part is a trigger that stays at the origin, right on the copied template. It is
            // not pushed away, and only its tags are checked.
            box->IsTrigger = true;
            box->Size = Vec3(0.64f);
        }
        // 60 frames of 0.02 s make 1.2 s, so at 2 units per second a free walker covers 2.4 and
        // ends near -1.6 + 2.4 = 0.8.
        for (int i = 0; i < 60; ++i) {
            if (mover) mover->Move(Vec3(2, 0, 0));
            scene.RunFrame(0.02);
        }
        // The tags are copied out, because the scene and the Seen component end with this
        // function.
        Result r{o->GetTransform().Position().x, seen->tags};
        return r;
    }
    static bool Told(const Result& r, std::string_view tag) {
        return std::find(r.tags.begin(), r.tags.end(), tag) != r.tags.end();
    }
};

TEST_F(DungeonContactTest, WalkersAndBlastsMeetTheDungeonAsThePlayRequires) {
    struct Case {
        const char* kind;  // theme appended, unless a pickup
        const char* layer;
        Probe probe;
        bool blocked;
        const char* told;  // a tag the probe must be told of, or nullptr for none at all
        float settle = 0.1f;
        bool keepShut = false;
    };
    // Rows without a settle time use 0.1 s. The open door rows use 1.2 s, which has to outlast the
    // door's timer; if that timer grows, these rows need more time.
    const Case cases[] = {
        {"Block", "PlayerNormal", Probe::Walker, true, nullptr},
        {"Block", "Enemy", Probe::Walker, true, nullptr},
        {"Wall", "PlayerNormal", Probe::Walker, true, nullptr},
        {"Wall", "PlayerPassThrough", Probe::Walker, false, nullptr},
        {"Wall", "EnemyPassThrough", Probe::Walker, false, nullptr},
        {"Wall", "Trigger", Probe::Part, false, "Soft"},
        {"Water", "PlayerNormal", Probe::Walker, false, "Water"},
        {"Water", "PlayerPassThrough", Probe::Walker, false, "Water"},
        {"Water", "Enemy", Probe::Walker, true, nullptr},
        {"Ground", "PlayerNormal", Probe::Walker, false, nullptr},
        {"Prop", "PlayerNormal", Probe::Walker, false, nullptr},
        {"FloorTile", "Enemy", Probe::Walker, false, nullptr},
        // Closed, the door offers nothing; open (after its timer) it lets the player in and the blast reach
        // it.
        {"Door", "PlayerNormal", Probe::Walker, false, nullptr, 0.1f, true},
        {"Door", "Trigger", Probe::Part, false, nullptr, 0.1f, true},
        {"Door", "PlayerNormal", Probe::Walker, false, "DungeonDoor", 1.2f},
        {"Door", "Trigger", Probe::Part, false, "DungeonDoor", 1.2f},
        {"Credit", "PlayerNormal", Probe::Walker, false, "Credit"},
        {"PowerUp", "PlayerPassThrough", Probe::Walker, false, "PowerUp"},
        {"Credit", "Enemy", Probe::Walker, false, nullptr},
    };
    for (const Case& c : cases) {
        // Pickups have no theme, so their name is used as it stands and the theme loop stops after
        // one pass.
        const bool pickup = std::string(c.kind) == "Credit" || std::string(c.kind) == "PowerUp";
        for (const char* theme : kThemes) {
            const std::string name = pickup ? c.kind : std::string(c.kind) + theme;
            SCOPED_TRACE(name + " meets " + c.layer + (c.keepShut ? ", shut" : ""));
            const Result r = Meet(name, c.layer, c.probe, c.settle, c.keepShut);
            if (c.probe == Probe::Walker) {
                // A free walker ends near 0.8 and a blocked one must stop left of the cell, so an
                // end between -0.6 and 0.6 fails either way.
                if (c.blocked)
                    EXPECT_LT(r.x, -0.6f);
                else
                    EXPECT_GT(r.x, 0.6f);
            }
            // A named tag may come with others, but a null one demands that there are no tags at
            // all. The message calls front() only when the check fails, and then the list is not
            // empty.
            if (c.told)
                EXPECT_TRUE(Told(r, c.told));
            else
                EXPECT_TRUE(r.tags.empty()) << r.tags.front();
            if (pickup) break;
        }
    }
}

}  // namespace
