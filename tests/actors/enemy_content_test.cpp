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

// The largest shipped stage (7 x 7, level 6) with the player in place, and twenty grown enemies of the four
// kinds spread over its ground cells. The player only stands there to be seen: caught by an enemy it would
// leave the world.
struct LargestStage {
    bg::Scene scene;
    bg::PhysicsWorld physics{scene, Shipped().content.CollisionPairs()};
    Object* player = nullptr;
    ScrDungeon* gen = nullptr;

    void Build() {
        scene.MakeCurrent();
        Variable::DungeonLevel = 6;
        Variable::World = 1;
        Variable::Stage = 7;
        Object* dungeon = nullptr;
        for (const Object* root : Shipped().content.SceneRoots()) {
            if (root->name == "Player") player = scene.Instantiate(*root);
            if (root->name == "Dungeon") dungeon = scene.Instantiate(*root);
        }
        ASSERT_NE(player, nullptr);
        ASSERT_NE(dungeon, nullptr);
        player->Get<ScrPlayer>()->enabled = false;
        gen = dungeon->Get<ScrDungeon>();
        gen->MinSize = gen->MaxSize = 7;
        gen->Player = player;
        dungeon->SetActive(true);
        scene.RunFrame(0);
        ASSERT_FALSE(gen->GroundGrid.empty());
        for (int i = 0; i < 20; ++i) {
            const bg::Vec2 cell = gen->GroundGrid[static_cast<size_t>(i * 3) % gen->GroundGrid.size()];
            const Object* kind =
                Shipped().content.Template(kKinds[static_cast<size_t>(i) % ScrDungeon::kEnemyKinds]);
            ASSERT_NE(kind, nullptr);
            scene.Instantiate(*kind, Vec3(cell.x * kCell, 0, cell.y * kCell), Vec3(0))
                ->Get<ScrEnemy>()
                ->Scale = 1;
        }
    }
};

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

// Enemies look for the player with a tagged ray, which first tries the player's own colliders, and for
// the free ways out of their cells with rays found together. Over a recorded stretch of play on the largest
// shipped stage (twenty enemies of every kind walking, the player jumping between cells, so its body is
// sometimes a step behind its transform), every sight ray and a spray of rays in other directions, masks
// and trigger settings give the same answer both ways, to the bit; so do the four ways out of each enemy's
// cell, at lengths from a fifth of a cell to a few cells.
TEST_F(EnemyContentTest, FastRayQueriesAnswerExactlyAsPlainRaysOverARecordedStretchOfPlay) {
    LargestStage stage;
    ASSERT_NO_FATAL_FAILURE(stage.Build());
    const bg::TagId playerTag = bg::TagTable::Find(Tag::Player);
    const uint32_t sight = bg::LayerTable::Mask(
        {Layer::PlayerNormal, Layer::PlayerPassThrough, Layer::Solid, Layer::Soft, Layer::WaterEnemy});
    const uint32_t masks[] = {sight, bg::LayerTable::Mask({Layer::PlayerNormal}),
                              bg::LayerTable::Mask({Layer::Solid, Layer::Soft}), 0xffffffffu};
    bg::Random spray(99), ways(5);
    const Vec3 axes[] = {Vec3(0, 0, 1), Vec3(1, 0, 0), Vec3(0, 0, -1), Vec3(-1, 0, 0)};
    int cases = 0, sightings = 0, blocked = 0, open = 0;
    auto same = [&](const Vec3& origin, const Vec3& dir, float length, uint32_t mask, bg::QueryTriggers triggers) {
        bg::RaycastHit plain, tagged;
        const bool seen =
            stage.physics.Raycast(origin, dir, length, mask, &plain, triggers) && plain.tag == playerTag;
        const bool fast =
            stage.physics.RaycastTagged(origin, dir, length, mask, playerTag, &tagged, triggers);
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
            const bg::Vec2 cell =
                stage.gen->GroundGrid[static_cast<size_t>(frame / 25 * 7) % stage.gen->GroundGrid.size()];
            stage.player->GetTransform().SetPosition(Vec3(cell.x * kCell, 0, cell.y * kCell));
        }
        Variable::GameStateIndex = Variable::GameState::Play;
        Variable::DeltaTime = 1;
        stage.scene.RunFrame(1.0 / 60.0);
        std::vector<ScrEnemy*> enemies;
        stage.scene.FindComponents(enemies);
        for (ScrEnemy* e : enemies) {
            const Vec3 eye = e->GetTransform().Position() + Vec3(0, 0.5f * kCell, 0);
            for (const Vec3& axis : axes)
                same(eye, axis, e->ChaseDistance, sight, bg::QueryTriggers::Ignore);
            const float a = spray.Range(0.0f, 6.2831853f);
            same(eye, Vec3(std::cos(a), 0, std::sin(a)), spray.Range(0.5f, 9.0f),
                 masks[spray.Range(0, 4)], spray.Range(0, 2) ? bg::QueryTriggers::Include : bg::QueryTriggers::Ignore);
            const float reach = ways.Range(0.15f, 3.0f);
            const uint32_t mask = masks[ways.Range(0, 4)];
            const auto triggers = ways.Range(0, 2) ? bg::QueryTriggers::Include : bg::QueryTriggers::Ignore;
            bool together[4];
            stage.physics.RaysBlocked(eye, axes, 4, reach, mask, together, triggers);
            for (int i = 0; i < 4; ++i) {
                const bool alone = stage.physics.Raycast(eye, axes[i], reach, mask, nullptr, triggers);
                ASSERT_EQ(together[i], alone) << "way " << i << " at frame " << frame;
                ++(alone ? blocked : open);
            }
        }
        // Rays from the player's own cell and straight at it.
        const Vec3 p = stage.player->GetTransform().Position();
        same(p, Vec3(1, 0, 0), 3, sight, bg::QueryTriggers::Ignore);
        same(p + Vec3(-2.4f, 0, 0), Vec3(1, 0, 0), 2.4f, sight, bg::QueryTriggers::Ignore);
        same(p + Vec3(0, 0, 1.6f), Vec3(0, 0, -1), 1.6f, sight, bg::QueryTriggers::Ignore);
    }
    EXPECT_GT(cases, 10000);
    EXPECT_GT(sightings, 200) << "too few rays met the player to show anything";
    EXPECT_GT(blocked, 5000);
    EXPECT_GT(open, 5000);
}

// What the physics and the enemies make of a stretch of play on the largest stage, to the bit: the twenty
// enemies wander, bump into blocks, walls and water and turn; the player jumps between cells (its target
// trigger with it) and bombs go off among them, killing some. Every frame's poses, states and score go into
// one fingerprint, recorded here. The physics world saves work wherever it can answer from what it already
// knows (overlap tests, bodies that did not move); a saving that changed any answer changes the fingerprint.
// A change meant to alter the play records the new value.
TEST_F(EnemyContentTest, AStretchOfPlayOnTheLargestStageEndsInTheRecordedFingerprint) {
    LargestStage stage;
    ASSERT_NO_FATAL_FAILURE(stage.Build());
    uint64_t fingerprint = 1469598103934665603ull;
    auto mix = [&fingerprint](const void* data, size_t size) {
        for (size_t i = 0; i < size; ++i) {
            fingerprint ^= static_cast<const unsigned char*>(data)[i];
            fingerprint *= 1099511628211ull;
        }
    };
    int bombs = 0, idleFrames = 0;
    for (int frame = 0; frame < 900; ++frame) {
        if (frame % 25 == 0) {
            const bg::Vec2 cell =
                stage.gen->GroundGrid[static_cast<size_t>(frame / 25 * 7) % stage.gen->GroundGrid.size()];
            stage.player->GetTransform().SetPosition(Vec3(cell.x * kCell, 0, cell.y * kCell));
        }
        if (frame % 120 == 60) {
            const bg::Vec2 cell =
                stage.gen
                    ->GroundGrid[static_cast<size_t>(frame / 120 * 11 + 5) % stage.gen->GroundGrid.size()];
            stage.scene.Instantiate(Template("Bomb"), Vec3(cell.x * kCell, 0, cell.y * kCell), Vec3(0));
            ++bombs;
        }
        Variable::GameStateIndex = Variable::GameState::Play;
        Variable::DeltaTime = 1;
        stage.scene.RunFrame(1.0 / 60.0);
        std::vector<ScrEnemy*> enemies;
        stage.scene.FindComponents(enemies);
        for (const ScrEnemy* e : enemies) {
            const bg::Transform& t = e->GetTransform();
            const Vec3 pose[] = {t.localPosition, t.localEulerAngles, e->Direction, e->Velocity};
            mix(pose, sizeof(pose));
            mix(&e->StateIndex, sizeof(e->StateIndex));
            idleFrames += e->StateIndex == ScrEnemy::State::Idle;
        }
        const int32_t counts[] = {static_cast<int32_t>(enemies.size()), Variable::Score,
                                  stage.physics.OverlapCount()};
        mix(counts, sizeof(counts));
    }
    // The stretch shows something: enemies stopped at obstacles and blasts killed some.
    EXPECT_GT(bombs, 5);
    EXPECT_GT(idleFrames, 0);
    EXPECT_GT(Variable::Score, 0);
    EXPECT_EQ(fingerprint, 6776485807674761853ull);
}

}  // namespace
