/*
 * Tests the shipped player on two levels: as a template that is only read, and as a copy living in
 * a scene with physics. PlayerContentTest fetches the template from the shared Shipped() content;
 * PlayerSceneTest builds on it and adds a scene and a physics world for each test. Scene tests
 * spawn objects, step time with Frames() and then read states, tags and renderers. Variable and
 * bg::GameTime() are shared by the whole program, so the scene set-up resets both first.
 */
#include "actors/bomb.h"
#include "actors/explosion.h"
#include "actors/grid_cell.h"
#include "actors/player.h"
#include "actors/shipped_content.h"
#include "actors/target.h"
#include "actors/target_look.h"
#include "core/game.h"
#include "core/vocabulary.h"
#include "dungeon/wall.h"
#include "platform/animation.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/time.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>

namespace {

using bg::Object;
using bg::Vec3;

constexpr int kCharacters = static_cast<int>(Game::kCharacterCount);
// Member pointers let one loop visit the six model lists of a player. The order matters: the
// SetCharacter test pairs entry k with entry k of its own list of child paths, so a part moved
// here must move there too.
const std::vector<bg::ModelRef> ScrPlayer::*const kPartArrays[] = {&ScrPlayer::Body,    &ScrPlayer::Head,
                                                                   &ScrPlayer::ArmLeft, &ScrPlayer::ArmRight,
                                                                   &ScrPlayer::LegLeft, &ScrPlayer::LegRight};

class PlayerContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Shipped().loaded) << Shipped().error;
        player = Shipped().content.Template("Player");
        ASSERT_NE(player, nullptr);
    }
    // The template itself, not a copy. It belongs to the shared content, and const keeps a test
    // from altering what later tests will read.
    const Object* player = nullptr;
};

TEST_F(PlayerContentTest, TemplateCarriesEveryCharacterWithinTheTriangleBudget) {
    EXPECT_TRUE(player->CompareTag(Tag::Player));
    EXPECT_EQ(player->layer, bg::LayerTable::Find(Layer::PlayerNormal));
    ASSERT_NE(player->Get<bg::CharacterMover>(), nullptr);
    ASSERT_NE(player->Get<bg::Animator>(), nullptr);
    const auto* p = player->Get<ScrPlayer>();
    ASSERT_NE(p, nullptr);
    ASSERT_TRUE(p->Target);
    EXPECT_EQ(p->Target->Root(), player) << "the marker rides inside the template and detaches at start";
    EXPECT_NE(p->Target->Get<ScrTargetLook>(), nullptr);
    ASSERT_TRUE(p->DustTrail);
    for (auto path : PlayerPart::All) {
        const Object* part = player->FindChild(path);
        ASSERT_NE(part, nullptr) << path;
        EXPECT_NE(part->Get<bg::MeshRenderer>(), nullptr) << path;
    }
    for (auto parts : kPartArrays)
        ASSERT_EQ((p->*parts).size(), static_cast<size_t>(kCharacters));
    // ART.md: a whole character under 2,000 triangles.
    for (int c = 0; c < kCharacters; ++c) {
        // The sum starts again for each character and takes in all six parts: six parts of 330
        // triangles make 1,980 and pass, six of 334 make 2,004 and fail.
        size_t triangles = 0;
        for (auto parts : kPartArrays) {
            const bg::Model* model = (p->*parts)[static_cast<size_t>(c)].Get();
            ASSERT_NE(model, nullptr) << "character " << c;
            triangles += model->TriangleCount();
        }
        EXPECT_LT(triangles, 2000u) << "character " << c;
    }
}

TEST_F(PlayerContentTest, AnimationStatesCarryTheirEvents) {
    const bg::AnimationSet* set = player->Get<bg::Animator>()->Controller.set;
    ASSERT_NE(set, nullptr);
    // What a state's clip must look like: looping or not, the one event name it may carry, and how
    // often. Where the count is 0 the name is empty, and any event at all fails the count.
    struct Case {
        std::string_view state;
        bool loop;
        std::string_view event;
        size_t events;
    };
    const Case cases[] = {
        {AnimState::Idle, true, "", 0},
        {AnimState::Move, true, AnimEvent::FootStepSound, 2},
        {AnimState::Bomb, false, AnimEvent::PlantBomb, 1},
        {AnimState::Hit, false, "", 0},
        {AnimState::Descend, false, "", 0},
    };
    for (const Case& c : cases) {
        const bg::AnimationState* s = set->Find(c.state);
        ASSERT_NE(s, nullptr) << c.state;
        EXPECT_EQ(s->clip->loop, c.loop) << c.state;
        size_t count = 0;
        for (const auto& e : s->clip->events) {
            EXPECT_EQ(e.call, c.event) << c.state;
            // The player leaves a finished state at 0.875; an event after that would never fire.
            EXPECT_LT(e.time, 0.875f) << c.state << " " << e.call;
            ++count;
        }
        EXPECT_EQ(count, c.events) << c.state;
    }
    // The player cannot move while laying a bomb: the crouch stays short.
    EXPECT_LE(set->Find(AnimState::Bomb)->clip->length, 0.6f);
}

// A running scene with the game's physics layers and the shipped templates.
class PlayerSceneTest : public PlayerContentTest {
protected:
    // The physics world is built on a reference to the scene, so an old one is dropped before the
    // scene under it is replaced. That counts when a test calls SetUp again itself, as the marker
    // test does.
    void SetUp() override {
        PlayerContentTest::SetUp();
        Variable::ResetToStartValues();
        Variable::GameStateIndex = Variable::GameState::Play;
        bg::GameTime() = bg::Time{};
        physics.reset();
        scene = std::make_unique<bg::Scene>();
        scene->MakeCurrent();
        physics = std::make_unique<bg::PhysicsWorld>(*scene, Shipped().content.CollisionPairs());
    }
    void TearDown() override {
        physics.reset();
        scene.reset();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            scene->RunFrame(1.0 / 60.0);
            // DeltaTime counts in 60ths of a second, so 1 matches the step above. It is written
            // after the frame and is in place for the next one.
            Variable::DeltaTime = 1;
        }
    }
    Object* Spawn(std::string_view name, Vec3 at) {
        return scene->Instantiate(*Shipped().content.Template(name), at, Vec3(0));
    }
    // Builds a breakable crate by hand, with a box that fills one cell. Cell numbers are
    // multiplied by the pitch, so Block(1, 3) stands at x 0.8, z 2.4.
    Object* Block(int cx, int cz) {
        Object* o = scene->CreateObject("Crate");
        o->SetTag(Tag::Soft);
        o->layer = bg::LayerTable::Find(Layer::Soft);
        o->GetTransform().localPosition =
            Vec3(static_cast<float>(cx) * kCell, 0, static_cast<float>(cz) * kCell);
        o->Add<bg::BoxCollider>()->Size = Vec3(kCell);
        o->Add<ScrWall>();
        return o;
    }

    // Declared before physics because members are destroyed in reverse order: the physics world
    // must go before the scene it refers to.
    std::unique_ptr<bg::Scene> scene;
    std::unique_ptr<bg::PhysicsWorld> physics;
};

TEST_F(PlayerSceneTest, SetCharacterShowsAllSixMeshesOfEveryCharacter) {
    Object* p = Spawn("Player", Vec3(0));
    auto* player = p->Get<ScrPlayer>();
    const std::string_view paths[] = {PlayerPart::Body,     PlayerPart::Head,    PlayerPart::ArmLeft,
                                      PlayerPart::ArmRight, PlayerPart::LegLeft, PlayerPart::LegRight};
    for (int c = 0; c < kCharacters; ++c) {
        player->CharacterIndex = c;
        player->SetCharacter();
        for (size_t k = 0; k < std::size(paths); ++k) {
            const bg::ModelRef shown = p->FindChild(paths[k])->Get<bg::MeshRenderer>()->model;
            EXPECT_EQ(shown, (player->*kPartArrays[k])[static_cast<size_t>(c)])
                << "character " << c << " " << paths[k];
            // Two empty references would compare equal above, so the model must also be present.
            EXPECT_TRUE(shown) << "character " << c << " " << paths[k];
        }
    }
}

TEST_F(PlayerSceneTest, MarkerTintsByWhatItsCellHolds) {
    struct Case {
        const char* what;
        std::string_view tag;  // empty: nothing on the cell
        ScrTarget::State state;
    };
    const Case cases[] = {
        {"free cell", "", ScrTarget::State::Free},
        {"a bomb", Tag::Bomb, ScrTarget::State::Bomb},
        {"water", Tag::Water, ScrTarget::State::Blocked},
    };
    for (const Case& c : cases) {
        // Each case needs a world without the last case's trigger, so the fixture is rebuilt by
        // hand. The framework has already called SetUp once, and its own TearDown after the loop
        // finds both pointers null and has nothing left to drop.
        SetUp();
        Object* p = Spawn("Player", Vec3(kCell, 0, kCell));
        // Only the marker is under test: the player itself stays out of the way.
        p->Get<ScrPlayer>()->enabled = false;
        if (!c.tag.empty()) {
            Object* thing = scene->CreateObject("Thing");
            thing->SetTag(c.tag);
            thing->layer = bg::LayerTable::Find("Trigger");
            thing->GetTransform().localPosition = Vec3(kCell, 0, kCell);
            auto* box = thing->Add<bg::BoxCollider>();
            box->IsTrigger = true;
            box->Size = Vec3(0.6f);
        }
        Frames(30);
        auto* marker = p->Get<ScrPlayer>()->Target->Get<ScrTarget>();
        EXPECT_EQ(marker->StateIndex, c.state) << c.what;
        const auto* look = marker->Get<ScrTargetLook>();
        const bg::Color want = look->ColorOf(c.state);
        std::vector<bg::MeshRenderer*> renderers;
        marker->GetObject().GetAllInChildren(renderers, true);
        // An empty list would skip the colour loop and let the case pass with nothing compared.
        ASSERT_FALSE(renderers.empty());
        for (const auto* r : renderers) {
            EXPECT_NEAR(r->color.r, want.r, 0.01f) << c.what;
            EXPECT_NEAR(r->color.g, want.g, 0.01f) << c.what;
            EXPECT_NEAR(r->color.b, want.b, 0.01f) << c.what;
        }
        TearDown();
    }
}

// The whole chain on shipped content: a tap lays a bomb on the marker's cell, the marker sees it, the fuse
// runs out, the blast reaches the crate two cells away and the player standing on the bomb.
TEST_F(PlayerSceneTest, LaidBombBlowsUpAndItsBlastReachesPlayerAndCrate) {
    Object* p = Spawn("Player", Vec3(kCell, 0, kCell));
    auto* player = p->Get<ScrPlayer>();
    // Two cells along +z from the player: z 2.4 against 0.8. Held as an ObjectRef, not a raw
    // pointer, because the test asks about the crate after the blast has destroyed it.
    bg::ObjectRef crate = Block(1, 3);
    Frames(2);
    Variable::InputStateIndex = Variable::InputState::Button;
    Frames(1);
    Variable::InputStateIndex = Variable::InputState::None;
    EXPECT_EQ(player->StateIndex, ScrPlayer::State::Bomb);
    // In these 0.5 s the animation has to reach its PlantBomb event and finish: the checks below
    // want a bomb on the cell and the player back in Idle.
    Frames(30);
    std::vector<Object*> bombs;
    scene->FindAllWithTag(bg::TagTable::Find(Tag::Bomb), bombs);
    ASSERT_EQ(bombs.size(), 1u) << "the Bomb animation's event lays exactly one bomb";
    EXPECT_NEAR(glm::distance(bombs[0]->GetTransform().Position(), Vec3(kCell, 0, kCell)), 0.0f, 1e-4f);
    EXPECT_EQ(player->Target->Get<ScrTarget>()->StateIndex, ScrTarget::State::Bomb);
    EXPECT_EQ(player->StateIndex, ScrPlayer::State::Idle);

    // Waits up to 240 frames, or 4 s, and stops on the first frame that shows an explosion. The
    // test then needs no exact fuse length, and the 90 frames that follow count from the blast.
    bool exploded = false;
    for (int i = 0; i < 240 && !exploded; ++i) {
        Frames(1);
        exploded = scene->FindWithTag(Tag::Explosion) != nullptr;
    }
    ASSERT_TRUE(exploded);
    Frames(90);
    EXPECT_EQ(scene->FindWithTag(Tag::Explosion), nullptr) << "the explosion removes itself";
    EXPECT_FALSE(crate) << "the north arm reached the crate and broke it";
    // Hit, then the knocked-down animation runs out and the stage is lost.
    EXPECT_EQ(player->StateIndex, ScrPlayer::State::Null);
    EXPECT_EQ(Variable::GameStateIndex, Variable::GameState::Fail);
}

TEST_F(PlayerSceneTest, BlastSetsOffABombInItsReach) {
    Object* first = Spawn("Bomb", Vec3(0));
    bg::ObjectRef second = Spawn("Bomb", Vec3(2 * kCell, 0, 0));
    Frames(2);
    // Setting the state by hand skips the first bomb's fuse, leaving 12 frames, or 0.2 s, for its
    // blast to reach 1.6 along x and set off the other.
    first->Get<ScrBomb>()->StateIndex = ScrBomb::State::BlowUp;
    Frames(12);
    EXPECT_FALSE(second) << "the east arm reached the second bomb two cells away";
}

TEST_F(PlayerContentTest, EveryBlockedSpaceTagTheMarkerNamesCanReachIt) {
    const Object* marker = player->FindChild("Target");
    ASSERT_NE(marker, nullptr);
    const auto* target = marker->Get<ScrTarget>();
    ASSERT_NE(target, nullptr);
    const auto& pairs = Shipped().content.CollisionPairs();
    auto paired = [&](int a, int b) {
        return std::any_of(pairs.begin(), pairs.end(), [&](const auto& p) {
            return (p.first == a && p.second == b) || (p.first == b && p.second == a);
        });
    };
    // Some collider of the content carrying each tag the marker treats as blocked must pair with its layer,
    // or the tag can never block a bomb (water holds a second collider for the enemies only).
    std::vector<const Object*> stack;
    // The walk covers the scene's roots and some templates, since a tag may sit on objects that
    // are only created during play. A name without a template is passed over; the count check at
    // the end still catches a tag for which no collider was found.
    for (const Object* r : Shipped().content.SceneRoots()) stack.push_back(r);
    for (const auto& name : {"BlockMeadow", "PrizeCage", "WaterMeadow", "WallMeadow", "Hub"})
        if (const Object* t = Shipped().content.Template(name)) stack.push_back(t);
    std::map<std::string, std::string> reach;  // tag: "" once reachable, else the layers seen
    while (!stack.empty()) {
        const Object* o = stack.back();
        stack.pop_back();
        for (const Object* c : o->Children()) stack.push_back(c);
        const bool listed = std::find(target->BlockedSpaceTags.begin(), target->BlockedSpaceTags.end(),
                                      o->TagName()) != target->BlockedSpaceTags.end();
        const bool collides = std::any_of(o->Components().begin(), o->Components().end(), [](const auto& c) {
            return dynamic_cast<const bg::Collider*>(c.get()) != nullptr;
        });
        if (!listed || !collides) continue;
        // One layer that meets the marker's is enough for a tag. With colliders on an unpaired
        // layer, then a paired one, then another unpaired one, the entry first holds a layer name,
        // is emptied by the second and stays empty at the third, being neither new nor holding
        // text.
        auto [it, added] = reach.try_emplace(o->TagName(), "");
        if (paired(marker->layer, o->layer))
            it->second = "";
        else if (added || !it->second.empty())
            it->second += " " + bg::LayerTable::Name(o->layer);
    }
    for (const char* tag : {"Solid", "Soft", "Water", "PrizeCage", "Entrance", "WorldDoor"}) {
        // Has to come before reach[tag], which would insert an empty string for a tag never seen,
        // and empty means reachable.
        ASSERT_TRUE(reach.count(tag)) << "no collider tagged " << tag << " checked";
        EXPECT_EQ(reach[tag], "") << tag << " sits only on layers that never meet the marker's "
                                  << bg::LayerTable::Name(marker->layer) << ":" << reach[tag];
    }
}

}  // namespace
