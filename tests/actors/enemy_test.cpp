/*
 * Runs ScrEnemy inside a small real scene and checks how its state, direction, score and lifetime
 * change over whole frames. The fixture builds blocks, a player, enemies and explosions on a cell
 * grid; a test places them, steps the scene with Frames or FramesUntil and then reads the enemy's
 * public fields. Score, combo, layers, random numbers and the clock live in globals, so SetUp
 * resets them before it builds the scene and the physics world. Tests that loop over cases call
 * SetUp and TearDown by hand, so that each case starts in a new scene.
 */
#include "actors/enemy.h"
#include "actors/explosion.h"
#include "actors/grid_cell.h"
#include "core/vocabulary.h"
#include "platform/animation.h"
#include "platform/math.h"
#include "platform/physics.h"
#include "platform/random.h"
#include "platform/time.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using bg::Object;
using bg::Vec3;
using EnemyState = ScrEnemy::State;

// Turns cell coordinates into world units on the plane y = 0. Fractions are allowed: 3.5 lands
// half way between two cell centres.
Vec3 At(float cx, float cz) {
    return Vec3(cx * kCell, 0, cz * kCell);
}

// Six half-second states on a child, so hits and deaths take a while as they do in the game.
const bg::AnimationSet& EnemyAnimations() {
    // Built on the first call and never deleted, so the set pointer that Enemy() hands to each
    // animator stays valid through all tests.
    static bg::AnimationLibrary* library = [] {
        auto* lib = new bg::AnimationLibrary();
        // Shrinks the child named Body from full size to nothing. At 60 frames a second the half
        // second lasts 30 frames, a figure the hit and death tests depend on.
        bg::Json clip = {
            {"length", 0.5},
            {"loop", false},
            {"tracks",
             {{{"path", "Body"},
               {"property", "localScale"},
               {"keys", {{{"time", 0}, {"value", {1, 1, 1}}}, {{"time", 0.5}, {"value", {0, 0, 0}}}}}}}}};
        bg::Json states;
        for (const char* s : {"Idle", "Move", "HitLeft", "HitRight", "DieLeft", "DieRight"})
            states[s] = {{"clip", "c"}};
        std::string error;
        const bool ok = lib->Load({{"Enemy", {{"clips", {{"c", clip}}}, {"states", states}}}}, &error);
        // An ASSERT would not compile here because the lambda returns a value; the streamed text
        // tells why loading failed.
        EXPECT_TRUE(ok) << error;
        return lib;
    }();
    return *library->FindSet("Enemy");
}

// A scene with real physics and the shipped layer pairs that matter to enemies; blocks fill whole cells.
class EnemyTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterVocabulary();
        Variable::ResetToStartValues();
        Variable::GameStateIndex = Variable::GameState::Play;
        bg::GameTime() = bg::Time{};
        // A fixed seed repeats the same random choices on every run.
        bg::SharedRandom().Seed(7);
        // The table is global and SetUp may run several times in one test, so it is emptied first.
        // Every layer must be in it before Find looks up the pairs below.
        bg::LayerTable::Reset();
        for (auto l : Layer::All)
            bg::LayerTable::Add(l);
        bg::LayerTable::Add("Enemy");
        bg::LayerTable::Add("Trigger");
        // The physics world was built on a reference to the old scene, so it has to go before that
        // scene is replaced.
        physics.reset();
        scene = std::make_unique<bg::Scene>();
        scene->MakeCurrent();
        // Enemy and EnemyPassThrough have the same partners except Soft, which the latter lacks:
        // crates stop the one and not the other. Explosion parts and bombs sit on Trigger, which
        // meets both.
        const std::pair<std::string_view, std::string_view> named[] = {{"PlayerNormal", "Solid"},
                                                                       {"PlayerNormal", "Soft"},
                                                                       {"Enemy", "Solid"},
                                                                       {"Enemy", "Soft"},
                                                                       {"Enemy", "WaterEnemy"},
                                                                       {"EnemyPassThrough", "Solid"},
                                                                       {"EnemyPassThrough", "WaterEnemy"},
                                                                       {"Enemy", "PlayerNormal"},
                                                                       {"EnemyPassThrough", "PlayerNormal"},
                                                                       {"Trigger", "PlayerNormal"},
                                                                       {"Trigger", "Enemy"},
                                                                       {"Trigger", "EnemyPassThrough"},
                                                                       {"Trigger", "Soft"},
                                                                       {"Trigger", "Trigger"}};
        std::vector<std::pair<int, int>> pairs;
        for (const auto& [a, b] : named)
            pairs.emplace_back(bg::LayerTable::Find(a), bg::LayerTable::Find(b));
        physics = std::make_unique<bg::PhysicsWorld>(*scene, pairs);
    }
    void TearDown() override { physics.reset(); }

    // kind: "Solid", "Soft" or "Water".
    Object* Block(float cx, float cz, std::string_view kind) {
        Object* o = scene->CreateObject(std::string(kind));
        o->SetTag(kind);
        // Water gets the WaterEnemy layer, which is paired with both enemy layers but not with the
        // player. A kind other than Soft and Water ends up Solid.
        o->layer = bg::LayerTable::Find(kind == Tag::Soft    ? Layer::Soft
                                        : kind == Tag::Water ? Layer::WaterEnemy
                                                             : Layer::Solid);
        o->GetTransform().localPosition = At(cx, cz);
        o->Add<bg::BoxCollider>()->Size = Vec3(kCell);
        return o;
    }
    Object* Player(float cx, float cz) {
        Object* o = scene->CreateObject("Player");
        o->SetTag(Tag::Player);
        o->layer = bg::LayerTable::Find(Layer::PlayerNormal);
        o->GetTransform().localPosition = At(cx, cz);
        o->Add<bg::CharacterMover>()->Radius = 0.3f;
        return o;
    }
    // An enemy as the templates build it, already grown unless told otherwise.
    ScrEnemy* Enemy(float cx, float cz, const std::function<void(ScrEnemy&)>& configure = {}) {
        Object* o = scene->CreateObject("Enemy");
        o->SetTag(Tag::Enemy);
        o->layer = bg::LayerTable::Find("Enemy");
        o->GetTransform().localPosition = At(cx, cz);
        // Inactive until configure has run, so the enemy is switched on with its final fields.
        o->SetActive(false);
        o->Add<bg::CharacterMover>()->Radius = 0.28f;
        auto* capsule = o->Add<bg::CapsuleCollider>();
        capsule->IsTrigger = true;
        capsule->Radius = 0.32f;
        auto* e = o->Add<ScrEnemy>();
        o->Add<bg::Animator>()->Controller.set = &EnemyAnimations();
        // The animation track finds its target by this name.
        scene->CreateObject("Body", o);
        // Set before configure, so a test overrides only what it cares about.
        e->Scale = 1;
        e->StateIndex = EnemyState::Wander;
        e->Timer = 100;
        if (configure) configure(*e);
        o->SetActive(true);
        return e;
    }
    ScrExplosion* Explosion(float cx, float cz) {
        Object* root = scene->CreateObject("Explosion");
        root->SetTag(Tag::Explosion);
        root->GetTransform().localPosition = At(cx, cz);
        root->SetActive(false);
        root->Add<bg::RigidBody>()->BodyType = bg::RigidBodyType::Kinematic;
        auto* e = root->Add<ScrExplosion>();
        // A box of 0.8 cells reaches 0.4 cells from its centre. The origin part therefore stays
        // short of an enemy one cell away, and a hit there has to come from an arm part.
        auto part = [&](bool active, Vec3 at) {
            Object* p = scene->CreateObject("Part", root);
            p->GetTransform().localPosition = at;
            p->layer = bg::LayerTable::Find("Trigger");
            auto* box = p->Add<bg::BoxCollider>();
            box->IsTrigger = true;
            box->Size = Vec3(kCell * 0.8f);
            p->SetActive(active);
            return bg::ObjectRef(p);
        };
        e->OriginPart = part(true, Vec3(0));
        // The lists are filled in the same order, +z, +x, -z, -x, so one index means one direction
        // in all four. The arms start inactive, and the blast tests count on ScrExplosion to
        // switch them on.
        for (const Vec3& d : {Vec3(0, 0, 1), Vec3(1, 0, 0), Vec3(0, 0, -1), Vec3(-1, 0, 0)}) {
            e->StartPart.push_back(part(false, d * kCell));
            e->MiddlePart.push_back(part(false, d * kCell * 0.5f));
            e->FinishPart.push_back(part(false, d * kCell));
            e->EndPart.push_back(part(false, d * kCell));
        }
        root->SetActive(true);
        return e;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            // DeltaTime is measured in frames and RunFrame takes seconds, so both describe the
            // same step; Frames(30) is half a second.
            Variable::DeltaTime = 1;
            scene->RunFrame(1.0 / 60.0);
        }
    }
    // Frames until the condition holds; false after the limit.
    bool FramesUntil(const std::function<bool()>& done, int limit = 600) {
        // Checking before stepping means that a condition already true costs no frame. The check
        // after the loop is still needed to see the result of the last frame. The default limit is
        // ten seconds of play.
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            Frames(1);
        }
        return done();
    }

    // Members are destroyed in reverse order, so physics, declared after the scene, goes first
    // here too.
    std::unique_ptr<bg::Scene> scene = std::make_unique<bg::Scene>();
    std::unique_ptr<bg::PhysicsWorld> physics;
};

// The enemy stands at the origin and has a single frame to notice the player.
TEST_F(EnemyTest, SeesThePlayerOnlyAlongAnAxisWithNothingBetween) {
    struct Case {
        const char* what;
        Vec3 player;  // in cells
        std::string_view between;
        bool passThrough;
        bool seen;
        Vec3 direction;
    };
    // A crate blocks the view even of an enemy that can walk through it. Two cells are within
    // sight and 3.5 are not. In the last row the player is near enough, but 0.55 cells to the side
    // is more than its radius of 0.3, so the ray along the axis misses it.
    const Case cases[] = {
        {"two cells right, open", {2, 0, 0}, "", false, true, {1, 0, 0}},
        {"two cells down, open", {0, 0, -2}, "", false, true, {0, 0, -1}},
        {"two cells left, a crate between", {-2, 0, 0}, Tag::Soft, false, false, {}},
        {"a crate between, pass-through enemy", {-2, 0, 0}, Tag::Soft, true, false, {}},
        {"a stone between", {0, 0, 2}, Tag::Solid, false, false, {}},
        {"water between", {2, 0, 0}, Tag::Water, false, false, {}},
        {"beyond three cells", {3.5f, 0, 0}, "", false, false, {}},
        {"one cell off the axis, diagonal", {1, 0, 1}, "", false, false, {}},
        {"close, but its collider clear of the ray", {1, 0, 0.55f}, "", false, false, {}},
    };
    for (const Case& c : cases) {
        // The framework calls SetUp once per test, not per case, so each case rebuilds the world
        // itself.
        SetUp();
        Object* player = Player(c.player.x, c.player.z);
        // Half way to the player: for one at -2 cells the block sits at -1.
        if (!c.between.empty()) Block(c.player.x / 2, c.player.z / 2, c.between);
        ScrEnemy* e = Enemy(0, 0, [&](ScrEnemy& s) {
            s.PassThrough = c.passThrough;
            // No visible case lies towards +z, so the expected direction proves that the enemy
            // turned.
            s.Direction = Vec3(0, 0, 1);
        });
        Frames(1);
        EXPECT_EQ(e->StateIndex, c.seen ? EnemyState::Chase : EnemyState::Wander) << c.what;
        if (c.seen) {
            EXPECT_EQ(e->Direction, c.direction) << c.what;
            EXPECT_EQ(e->TargetPosition, player->GetTransform().Position()) << c.what;
        }
        TearDown();
    }
}

TEST_F(EnemyTest, ChargesAtWhereThePlayerStoodAndResumesWanderingOnArrival) {
    Object* player = Player(4, 0);
    ScrEnemy* e = Enemy(0, 0, [](ScrEnemy& s) { s.MoveSpeed = 2; });
    Frames(1);
    ASSERT_EQ(e->StateIndex, EnemyState::Wander);  // four cells: out of sight
    player->GetTransform().SetPosition(At(2, 0));
    Frames(1);
    ASSERT_EQ(e->StateIndex, EnemyState::Chase);
    // Taken during the chase and compared exactly afterwards, so even one frame of countdown while
    // charging would show.
    const float timer = e->Timer;
    player->GetTransform().SetPosition(At(2, 3));  // steps aside; the charge goes on to the old cell
    ASSERT_TRUE(FramesUntil([&] { return e->StateIndex != EnemyState::Chase; }));
    EXPECT_EQ(e->StateIndex, EnemyState::Wander);
    // Wandering goes on along the line of the charge; no new direction is drawn on arrival.
    EXPECT_EQ(e->Direction, Vec3(1, 0, 0));
    EXPECT_EQ(e->Timer, timer);  // the timer stood still
    EXPECT_LT(glm::length(e->GetTransform().Position() - At(2, 0)), kCell);
    EXPECT_GT(e->GetTransform().Position().x, 0.7f * kCell);
}

TEST_F(EnemyTest, PicksAFreeAxisOrIdlesWhenBoxedIn) {
    struct Case {
        const char* what;
        std::string_view around[4];  // +z, +x, -z, -x; empty for free
        bool passThrough;
        EnemyState expected;
        Vec3 direction;  // when only one way is free
    };
    // Crates leave the way open to a pass-through enemy, stone and water do not. In the last two
    // rows three sides are closed by three different kinds, so the one direction left is certain
    // whatever the random numbers are.
    const Case cases[] = {
        {"crates all round", {Tag::Soft, Tag::Soft, Tag::Soft, Tag::Soft}, false, EnemyState::Idle, {}},
        {"crates all round, pass-through",
         {Tag::Soft, Tag::Soft, Tag::Soft, Tag::Soft},
         true,
         EnemyState::Wander,
         {}},
        {"stones all round, pass-through",
         {Tag::Solid, Tag::Solid, Tag::Solid, Tag::Solid},
         true,
         EnemyState::Idle,
         {}},
        {"water all round", {Tag::Water, Tag::Water, Tag::Water, Tag::Water}, true, EnemyState::Idle, {}},
        {"only the right free", {Tag::Solid, "", Tag::Soft, Tag::Water}, false, EnemyState::Wander, {1, 0, 0}},
        {"only down free", {Tag::Solid, Tag::Soft, "", Tag::Water}, false, EnemyState::Wander, {0, 0, -1}},
    };
    // Same order as Case::around, so index i pairs a kind of block with its side.
    const Vec3 axes[] = {{0, 0, 1}, {1, 0, 0}, {0, 0, -1}, {-1, 0, 0}};
    for (const Case& c : cases) {
        SetUp();
        for (int i = 0; i < 4; ++i)
            if (!c.around[i].empty()) Block(axes[i].x, axes[i].z, c.around[i]);
        ScrEnemy* e = Enemy(0, 0, [&](ScrEnemy& s) {
            s.PassThrough = c.passThrough;
            // Idle with no time left makes the enemy choose in the very next frame.
            s.StateIndex = EnemyState::Idle;
            s.Timer = 0;
        });
        Frames(1);
        EXPECT_EQ(e->StateIndex, c.expected) << c.what;
        if (c.expected == EnemyState::Wander) {
            // A new wander needs a time above zero and no longer than WanderTimer; a boxed-in
            // enemy is only held to the upper bound, IdleTimer.
            EXPECT_GT(e->Timer, 0) << c.what;
            EXPECT_LE(e->Timer, e->WanderTimer) << c.what;
        } else {
            EXPECT_LE(e->Timer, e->IdleTimer) << c.what;
        }
        if (c.direction != Vec3(0)) {
            EXPECT_EQ(e->Direction, c.direction) << c.what;
            EXPECT_NEAR(e->Rotation.y, bg::HeadingDegrees(c.direction.x, c.direction.z), 1e-3)
                << c.what;
        }
        TearDown();
    }
}

TEST_F(EnemyTest, GrowsInThenPicksADirectionOnItsFirstIdleFrame) {
    ScrEnemy* e = Enemy(0, 0, [](ScrEnemy& s) {
        s.Scale = 0;
        s.StateIndex = EnemyState::Spawned;
        // No idle time is left over, so the first idle frame after growing already has to choose a
        // direction.
        s.Timer = 0;
    });
    Frames(20);
    EXPECT_EQ(e->StateIndex, EnemyState::Spawned);
    // Half size after 20 frames means 0.025 a frame, so full size is due at frame 40; the check
    // below allows one frame either way for rounding.
    EXPECT_NEAR(e->GetTransform().localScale.x, 0.5f, 1e-4);
    int frames = 20;
    // The cap of 60 ends the loop if the enemy never finishes growing.
    while (e->StateIndex == EnemyState::Spawned && frames < 60)
        Frames(1), ++frames;
    EXPECT_NEAR(frames, 40, 1);
    EXPECT_EQ(e->StateIndex, EnemyState::Idle);
    Frames(1);
    EXPECT_EQ(e->StateIndex, EnemyState::Wander);  // open ground all round
}

TEST_F(EnemyTest, BlastsHitOnceAHurtEnemyIgnoresThemAndTheLastHitKills) {
    ScrEnemy* e = Enemy(1, 0, [](ScrEnemy& s) {
        s.Health = 3;
        // Standing still keeps it one cell from the origin, within reach of each blast.
        s.MoveSpeed = 0;
        s.Points = 100;
    });
    // Turns false once the object is destroyed. The raw pointer e must not be read after that, so
    // the wait at the end asks the handle.
    bg::ObjectRef handle = &e->GetObject();
    Explosion(0, 0);
    ASSERT_TRUE(FramesUntil([&] { return e->StateIndex == EnemyState::Hurt; }, 30));
    EXPECT_EQ(e->Health, 2);
    EXPECT_EQ(Variable::Combo, 1);
    Explosion(0, 0);  // lands while the first hit still plays
    // Ten frames are well inside the 30 of the hit animation, so the second blast finds the enemy
    // still hurt.
    Frames(10);
    EXPECT_EQ(e->StateIndex, EnemyState::Hurt);
    EXPECT_EQ(e->Health, 2);
    EXPECT_EQ(Variable::Combo, 1);
    // Waiting for the combo to fall back to zero as well makes the next blast count from the
    // start. Otherwise the kill would be multiplied by more than 1 and the final score would not
    // be 100.
    ASSERT_TRUE(FramesUntil([&] { return e->StateIndex == EnemyState::Wander && Variable::Combo == 0; }, 120));
    Explosion(0, 0);
    ASSERT_TRUE(FramesUntil([&] { return e->Health == 1; }, 30));
    ASSERT_TRUE(FramesUntil([&] { return e->StateIndex == EnemyState::Wander && Variable::Combo == 0; }, 120));
    // Two hits have landed and scored nothing; points come with the kill.
    EXPECT_EQ(Variable::Score, 0);
    Explosion(0, 0);
    ASSERT_TRUE(FramesUntil([&] { return e->StateIndex == EnemyState::Dead; }, 30));
    EXPECT_EQ(Variable::Score, 100);
    // Its colliders are off at once, so touching the corpse is harmless.
    EXPECT_FALSE(e->Get<bg::CapsuleCollider>()->enabled);
    EXPECT_FALSE(e->Get<bg::CharacterMover>()->enabled);
    EXPECT_EQ(e->Rotation.y, 180);
    const std::string shown = e->Get<bg::Animator>()->CurrentState();
    EXPECT_TRUE(shown == "DieLeft" || shown == "DieRight") << shown;
    // The limit is twice the 30 frames of the death animation.
    ASSERT_TRUE(FramesUntil([&] { return !handle; }, 60));
}

TEST_F(EnemyTest, EnemiesHitByOneBlastScoreWithTheCombosOfBoth) {
    ScrEnemy* left = Enemy(-1, 0, [](ScrEnemy& s) { s.Points = 100, s.MoveSpeed = 0; });
    ScrEnemy* right = Enemy(1, 0, [](ScrEnemy& s) { s.Points = 100, s.MoveSpeed = 0; });
    Explosion(0, 0);
    ASSERT_TRUE(
        FramesUntil([&] { return left->StateIndex == EnemyState::Dead && right->StateIndex == EnemyState::Dead; }, 30));
    // Two kills of 100 points, each times the full combo of 2, give 400. Scoring each enemy as it
    // is hit would give 100 + 200 = 300, so both hits must be counted before either is scored.
    EXPECT_EQ(Variable::Score, 400);
}

TEST_F(EnemyTest, NoHealthLeftMeansNoHitAndNoCombo) {
    ScrEnemy* e = Enemy(1, 0, [](ScrEnemy& s) {
        s.Health = 0;
        s.MoveSpeed = 0;
    });
    Explosion(0, 0);
    // Time enough for the arm to reach the next cell; without health the contact must change
    // neither state nor combo.
    Frames(20);
    EXPECT_EQ(e->StateIndex, EnemyState::Wander);
    EXPECT_EQ(Variable::Combo, 0);
}

TEST_F(EnemyTest, ADyingBossLeavesThePrizeOnItsCellAndTakesTheOthersAlong) {
    for (bool withCage : {true, false}) {
        SetUp();
        // A stored object lies outside the scene, so FindRoot finds a cage only if the boss has
        // left one. The test owns it and destroys it at the end of each round.
        Object* cage = bg::Scene::CreateStored("Cage");
        ScrEnemy* boss = Enemy(0, 0, [&](ScrEnemy& s) {
            s.Boss = true;
            s.Points = 1000;
            if (withCage) s.PrizeCage.object = cage;
        });
        // With a cell of 0.8, z is 1.2 / 0.8 = 1.5 cells and rounds to 2, while x is about 0.44
        // cells and rounds to 0. The height of 0.3 is dropped, which gives the expected (0, 0, 2 *
        // kCell).
        boss->GetTransform().SetPosition(Vec3(0.35f, 0.3f, 1.2f));  // z half way: to the even cell
        bg::ObjectRef bossHandle = &boss->GetObject();
        ScrEnemy* a = Enemy(3, 3, [](ScrEnemy& s) { s.Points = 100; });
        // Four health points show that the boss's death kills outright instead of dealing one hit.
        ScrEnemy* b = Enemy(-3, 3, [](ScrEnemy& s) { s.Health = 4; });
        bg::ObjectRef aHandle = &a->GetObject(), bHandle = &b->GetObject();
        // No explosion runs here, so the combo is set by hand: 1000 points times 1. It is cleared
        // after the boss has scored, so that the others' points are multiplied by zero.
        Variable::Combo = 1;
        boss->StateIndex = EnemyState::Hit;
        Frames(1);
        EXPECT_EQ(Variable::Score, 1000);
        Variable::Combo = 0;
        ASSERT_TRUE(FramesUntil([&] { return !bossHandle; }, 120));
        Object* prize = scene->FindRoot("Cage");
        EXPECT_EQ(prize != nullptr, withCage);
        if (prize) {
            EXPECT_EQ(prize->GetTransform().Position(), Vec3(0, 0, 2 * kCell));
        }
        // The others react in the frame after the boss is gone.
        Frames(1);
        EXPECT_EQ(a->StateIndex, EnemyState::Dead);
        EXPECT_EQ(b->StateIndex, EnemyState::Dead);
        EXPECT_EQ(Variable::Score, 1000);  // no explosion running: they score nothing
        EXPECT_TRUE(FramesUntil([&] { return !aHandle && !bHandle; }, 60));
        TearDown();
        bg::Scene::DestroyStored(cage);
    }
}

TEST_F(EnemyTest, TurnsAwayFromABombAlongTheEightDirections) {
    struct Case {
        const char* what;
        Vec3 bomb;  // offset from the enemy in world units
        Vec3 direction;
    };
    // The enemy heads away from the bomb, snapped to the nearest of eight directions. An offset of
    // (0.45, 0.12) is about 15 degrees off the x axis, nearer to the axis than to the diagonal, so
    // z becomes 0. With no offset there is no way to flee and the direction is zero.
    const Case cases[] = {
        {"from straight ahead", {0, 0, 0.45f}, {0, 0, -1}},
        {"from the right", {0.45f, 0, 0}, {-1, 0, 0}},
        {"from the front left diagonal", {-0.35f, 0, 0.35f}, {1, 0, -1}},
        {"mostly from the right", {0.45f, 0, 0.12f}, {-1, 0, 0}},
        {"dropped right on it", {0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SetUp();
        ScrEnemy* e = Enemy(0, 0, [](ScrEnemy& s) {
            // The long default timer keeps it idle, so a changed direction can only come from the
            // bomb.
            s.StateIndex = EnemyState::Idle;
            s.Direction = Vec3(0, 0, 1);
        });
        Frames(1);
        Object* bomb = scene->CreateObject("Bomb");
        bomb->SetTag(Tag::Bomb);
        bomb->layer = bg::LayerTable::Find("Trigger");
        bomb->GetTransform().localPosition = e->GetTransform().Position() + c.bomb;
        bomb->Add<bg::CircleCollider>()->IsTrigger = true;
        // Together with the enemy's capsule of 0.32 this reaches 0.62, more than the largest
        // offset, about 0.49 on the diagonal, so the two overlap in every case.
        bomb->Get<bg::CircleCollider>()->Radius = 0.3f;
        Frames(3);
        EXPECT_EQ(e->StateIndex, EnemyState::Idle) << c.what;
        EXPECT_EQ(e->Direction, c.direction) << c.what;
        TearDown();
    }
    // Diagonals are not shortened: the enemy moves faster along them.
    SetUp();
    ScrEnemy* e = Enemy(0, 0, [](ScrEnemy& s) {
        s.Direction = Vec3(1, 0, 1);
        s.Speed = s.MoveSpeed;
    });
    Frames(1);
    // The direction (1, 0, 1) has length 1.414 and is used as it is; a normalized one would give
    // 1.
    EXPECT_NEAR(glm::length(e->Velocity), std::sqrt(2.0f), 1e-4);
}

TEST_F(EnemyTest, BumpingIntoABlockStopsAnEnemyAndTurnsTheBoss) {
    for (bool boss : {false, true}) {
        SetUp();
        Block(1, 0, Tag::Solid);
        ScrEnemy* e = Enemy(0, 0, [&](ScrEnemy& s) {
            s.Boss = boss;
            s.Direction = Vec3(1, 0, 0);
            // At full speed from the first frame. The block's near face is half a cell away, so
            // contact comes well within the 60 frames.
            s.Speed = s.MoveSpeed;
        });
        // Either change ends the wait, since the boss keeps its state and changes only its
        // direction.
        ASSERT_TRUE(
            FramesUntil([&] { return e->StateIndex != EnemyState::Wander || e->Direction != Vec3(1, 0, 0); }, 60))
            << boss;
        if (boss) {
            EXPECT_EQ(e->StateIndex, EnemyState::Wander);
            EXPECT_NE(e->Direction, Vec3(1, 0, 0));
        } else {
            EXPECT_EQ(e->StateIndex, EnemyState::Idle);
        }
        TearDown();
    }
}

TEST_F(EnemyTest, TheDungeonLevelPicksTheLookAndPassThroughSwitchesTheLayer) {
    // The look is the level modulo the three parts: level 5 shows part 2, and levels 3 and 6 start
    // again at part 0.
    const int cases[][2] = {{0, 0}, {1, 1}, {3, 0}, {5, 2}, {6, 0}};
    for (const auto& [level, shown] : cases) {
        SetUp();
        Variable::DungeonLevel = level;
        std::vector<Object*> parts;
        ScrEnemy* e = Enemy(0, 0, [&](ScrEnemy& s) {
            for (int i = 0; i < 3; ++i) {
                // Created inside configure, so the parts are in place before the enemy is
                // activated.
                parts.push_back(scene->CreateObject("Look", &s.GetObject()));
                s.Parts.emplace_back(parts.back());
            }
            s.PassThrough = true;
        });
        Frames(1);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(parts[static_cast<size_t>(i)]->ActiveSelf(), i == shown) << level;
        // Enemy() puts it on the Enemy layer, so this value proves the switch.
        EXPECT_EQ(e->GetObject().layer, bg::LayerTable::Find(Layer::EnemyPassThrough));
        TearDown();
    }
}

}  // namespace
