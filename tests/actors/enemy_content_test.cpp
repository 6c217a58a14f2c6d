#include "actors/enemy.h"
#include "actors/grid_cell.h"
#include "actors/player.h"
#include "actors/shipped_content.h"
#include "core/vocabulary.h"
#include "dungeon/dungeon.h"
#include "platform/animation.h"
#include "platform/physics.h"
#include "platform/random.h"
#include "platform/render.h"
#include "platform/time.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <set>

namespace {

using bg::Object;
using bg::Vec3;

const char* const kKinds[] = {"EnemySlime", "EnemyBeetle", "EnemyGhost", "EnemyImp", "Boss"};

// The layer names of the shipped content, in their index order.
const std::vector<std::string>& ShippedLayers() {
    static const std::vector<std::string> layers = [] {
        std::vector<std::string> names;
        std::ifstream in(std::string(BLASTGRID_CONTENT_DIR) + "/layers.json");
        const bg::Json doc = bg::Json::parse(in);
        for (const auto& l : doc["layers"])
            names.push_back(l.get<std::string>());
        return names;
    }();
    return layers;
}

class EnemyContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Shipped().loaded) << Shipped().error;
        // Other fixtures in this program lay out their own layers; the templates carry the shipped indices.
        bg::LayerTable::Reset();
        for (const auto& l : ShippedLayers())
            bg::LayerTable::Add(l);
        Variable::ResetToStartValues();
        Variable::GameStateIndex = Variable::GameState::Play;
        bg::GameTime() = bg::Time{};
    }
    static bool Collide(std::string_view a, std::string_view b) {
        const int x = bg::LayerTable::Find(a), y = bg::LayerTable::Find(b);
        for (const auto& [p, q] : Shipped().content.CollisionPairs())
            if ((p == x && q == y) || (p == y && q == x)) return true;
        return false;
    }
    static const Object& Template(std::string_view name) {
        const Object* t = Shipped().content.Template(name);
        EXPECT_NE(t, nullptr) << name;
        return *t;
    }
};

TEST_F(EnemyContentTest, EveryKindTouchesThePlayerAndTheBlastsAndWalksIntoWhatItShould) {
    const std::string blastLayer = bg::LayerTable::Name(Template("Explosion").Children()[0]->layer);
    const std::string bombLayer = bg::LayerTable::Name(Template("Bomb").layer);
    for (const char* kind : kKinds) {
        SCOPED_TRACE(kind);
        const Object& t = Template(kind);
        const auto* enemy = t.Get<ScrEnemy>();
        ASSERT_NE(enemy, nullptr);
        EXPECT_TRUE(t.CompareTag(Tag::Enemy));
        const auto* capsule = t.Get<bg::CapsuleCollider>();
        ASSERT_NE(capsule, nullptr);
        EXPECT_TRUE(capsule->IsTrigger);
        ASSERT_NE(t.Get<bg::CharacterMover>(), nullptr);
        // The trigger reaches past the mover, so contact is reported before the bodies press together.
        EXPECT_GT(capsule->Radius, t.Get<bg::CharacterMover>()->Radius);
        const std::string layer =
            enemy->PassThrough ? std::string(Layer::EnemyPassThrough) : bg::LayerTable::Name(t.layer);
        for (auto other : {Layer::PlayerNormal, Layer::PlayerPassThrough, Layer::Solid, Layer::WaterEnemy})
            EXPECT_TRUE(Collide(layer, other)) << other;
        EXPECT_TRUE(Collide(layer, blastLayer));
        EXPECT_TRUE(Collide(layer, bombLayer));
        EXPECT_EQ(Collide(layer, Layer::Soft), !enemy->PassThrough);
        EXPECT_EQ(enemy->Boss, std::string_view(kind) == "Boss");
        EXPECT_GT(enemy->Points, 0);
    }
    EXPECT_TRUE(Template("Boss").Get<ScrEnemy>()->PrizeCage);
}

TEST_F(EnemyContentTest, KindsLookAndMoveDifferentlyAndTheBossIsAboutTwiceTheSize) {
    std::set<const bg::Model*> models;
    std::set<float> speeds;
    std::set<std::string> animations;
    float largestMinion = 0;
    for (const char* kind : kKinds) {
        const Object& t = Template(kind);
        const auto* renderer = t.GetInChildren<bg::MeshRenderer>(true);
        ASSERT_NE(renderer, nullptr) << kind;
        ASSERT_TRUE(renderer->model) << kind;
        models.insert(renderer->model.Get());
        speeds.insert(t.Get<ScrEnemy>()->MoveSpeed);
        animations.insert(t.Get<bg::Animator>()->Controller.name);
        const bg::Model& m = *renderer->model.Get();
        const float height = m.boundsMax.y - m.boundsMin.y;
        if (std::string_view(kind) != "Boss") {
            largestMinion = std::max(largestMinion, height);
        } else {
            EXPECT_GT(height, 1.6f * largestMinion);
        }
    }
    EXPECT_EQ(models.size(), 5u);
    EXPECT_EQ(speeds.size(), 5u);
    EXPECT_EQ(animations.size(), 5u);
}

TEST_F(EnemyContentTest, AShippedBlastKillsEachKindAndTheBossLeavesTheCage) {
    for (const char* kind : kKinds) {
        SCOPED_TRACE(kind);
        bg::Scene scene;
        scene.MakeCurrent();
        bg::PhysicsWorld physics(scene, Shipped().content.CollisionPairs());
        Object* o = scene.Instantiate(Template(kind), Vec3(kCell, 0, 0), Vec3(0));
        auto* enemy = o->Get<ScrEnemy>();
        enemy->Scale = 1;
        enemy->StateIndex = ScrEnemy::State::Wander;
        enemy->MoveSpeed = 0;
        enemy->Health = 1;
        enemy->Timer = 100;
        bg::ObjectRef handle = o;
        scene.RunFrame(1.0 / 60.0);
        scene.Instantiate(Template("Explosion"), Vec3(0), Vec3(0));
        int frames = 0;
        for (; handle && frames < 240; ++frames) {
            Variable::DeltaTime = 1;
            scene.RunFrame(1.0 / 60.0);
        }
        EXPECT_FALSE(handle) << "still there after " << frames << " frames";
        EXPECT_GT(Variable::Score, 0);
        Object* cage = scene.FindWithTag(Tag::PrizeCage);
        EXPECT_EQ(cage != nullptr, std::string_view(kind) == "Boss");
    }
}

// Enemies look for the player with a tagged ray, which first tries the player's own colliders. Over a
// recorded stretch of play on the largest shipped stage (twenty enemies of every kind walking, the player
// jumping between cells, so its body is sometimes a step behind its transform), every sight ray and a
// spray of rays in other directions, masks and trigger settings give the same answer both ways, to the bit.
TEST_F(EnemyContentTest, TaggedSightRaysAnswerExactlyAsPlainRaysOverARecordedStretchOfPlay) {
    bg::Scene scene;
    scene.MakeCurrent();
    bg::PhysicsWorld physics(scene, Shipped().content.CollisionPairs());
    Variable::DungeonLevel = 6;
    Variable::World = 1;
    Variable::Stage = 7;
    Object* player = nullptr;
    Object* dungeon = nullptr;
    for (const Object* root : Shipped().content.SceneRoots()) {
        if (root->name == "Player") player = scene.Instantiate(*root);
        if (root->name == "Dungeon") dungeon = scene.Instantiate(*root);
    }
    ASSERT_NE(player, nullptr);
    ASSERT_NE(dungeon, nullptr);
    // The player only stands there to be seen: caught by an enemy it would leave the world.
    player->Get<ScrPlayer>()->enabled = false;
    auto* gen = dungeon->Get<ScrDungeon>();
    gen->MinSize = gen->MaxSize = 7;
    gen->Player = player;
    dungeon->SetActive(true);
    scene.RunFrame(0);
    ASSERT_FALSE(gen->GroundGrid.empty());
    for (int i = 0; i < 20; ++i) {
        const bg::Vec2 cell = gen->GroundGrid[static_cast<size_t>(i * 3) % gen->GroundGrid.size()];
        Object* o = scene.Instantiate(Template(kKinds[static_cast<size_t>(i) % ScrDungeon::kEnemyKinds]), Vec3(cell.x * kCell, 0, cell.y * kCell), Vec3(0));
        o->Get<ScrEnemy>()->Scale = 1;
    }
    const bg::TagId playerTag = bg::TagTable::Find(Tag::Player);
    const uint32_t sight = bg::LayerTable::Mask(
        {Layer::PlayerNormal, Layer::PlayerPassThrough, Layer::Solid, Layer::Soft, Layer::WaterEnemy});
    const uint32_t masks[] = {sight, bg::LayerTable::Mask({Layer::PlayerNormal}),
                              bg::LayerTable::Mask({Layer::Solid, Layer::Soft}), 0xffffffffu};
    bg::Random spray(99);
    int cases = 0, sightings = 0;
    auto same = [&](const Vec3& origin, const Vec3& dir, float length, uint32_t mask, bg::QueryTriggers triggers) {
        bg::RaycastHit plain, tagged;
        const bool seen = physics.Raycast(origin, dir, length, mask, &plain, triggers) && plain.tag == playerTag;
        const bool fast = physics.RaycastTagged(origin, dir, length, mask, playerTag, &tagged, triggers);
        ++cases;
        ASSERT_EQ(fast, seen) << "case " << cases;
        if (!seen) return;
        ++sightings;
        EXPECT_EQ(tagged.object, plain.object);
        EXPECT_EQ(tagged.distance, plain.distance);
        EXPECT_EQ(tagged.point, plain.point);
        EXPECT_EQ(tagged.transform, plain.transform);
    };
    for (int frame = 0; frame < 600; ++frame) {
        if (frame % 25 == 0) {
            const bg::Vec2 cell = gen->GroundGrid[static_cast<size_t>(frame / 25 * 7) % gen->GroundGrid.size()];
            player->GetTransform().SetPosition(Vec3(cell.x * kCell, 0, cell.y * kCell));
        }
        Variable::GameStateIndex = Variable::GameState::Play;
        Variable::DeltaTime = 1;
        scene.RunFrame(1.0 / 60.0);
        std::vector<ScrEnemy*> enemies;
        scene.FindComponents(enemies);
        for (ScrEnemy* e : enemies) {
            const Vec3 eye = e->GetTransform().Position() + Vec3(0, 0.5f * kCell, 0);
            for (const Vec3& axis : {Vec3(0, 0, 1), Vec3(1, 0, 0), Vec3(0, 0, -1), Vec3(-1, 0, 0)})
                same(eye, axis, e->ChaseDistance, sight, bg::QueryTriggers::Ignore);
            const float a = spray.Range(0.0f, 6.2831853f);
            same(eye, Vec3(std::cos(a), 0, std::sin(a)), spray.Range(0.5f, 9.0f),
                 masks[spray.Range(0, 4)], spray.Range(0, 2) ? bg::QueryTriggers::Include : bg::QueryTriggers::Ignore);
        }
        // Rays from the player's own cell and straight at it.
        const Vec3 p = player->GetTransform().Position();
        same(p, Vec3(1, 0, 0), 3, sight, bg::QueryTriggers::Ignore);
        same(p + Vec3(-2.4f, 0, 0), Vec3(1, 0, 0), 2.4f, sight, bg::QueryTriggers::Ignore);
        same(p + Vec3(0, 0, 1.6f), Vec3(0, 0, -1), 1.6f, sight, bg::QueryTriggers::Ignore);
    }
    EXPECT_GT(cases, 10000);
    EXPECT_GT(sightings, 200) << "too few rays met the player to show anything";
}

}  // namespace
