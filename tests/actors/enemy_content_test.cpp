#include "actors/enemy.h"
#include "app/game_content.h"
#include "app/register.h"
#include "core/vocabulary.h"
#include "platform/animation.h"
#include "platform/physics.h"
#include "platform/render.h"
#include "platform/time.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <set>

namespace {

using bg::Object;
using bg::Vec3;

constexpr float kCell = 0.8f;
const char* const kKinds[] = {"EnemySlime", "EnemyBeetle", "EnemyGhost", "EnemyImp", "Boss"};

struct ShippedContent {
    app::GameContent game;
    bg::Content& content = game.content;
    std::string error;
    bool loaded = false;
    std::vector<std::string> layers;

    ShippedContent() {
        app::RegisterGame();
        loaded = game.Load(BLASTGRID_CONTENT_DIR, &error);
        std::ifstream in(std::string(BLASTGRID_CONTENT_DIR) + "/layers.json");
        const bg::Json doc = bg::Json::parse(in);
        for (const auto& l : doc["layers"])
            layers.push_back(l.get<std::string>());
    }
};

ShippedContent& Shipped() {
    static ShippedContent shipped;
    return shipped;
}

class EnemyContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(Shipped().loaded) << Shipped().error;
        // Other fixtures in this program lay out their own layers; the templates carry the shipped indices.
        bg::LayerTable::Reset();
        for (const auto& l : Shipped().layers)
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

}  // namespace
