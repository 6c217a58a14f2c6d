/*
 * Checks bombs, explosions, the player's hit state and the cell marker in a live scene with
 * physics. Tests place blocks, bombs or a player around an explosion at the origin, run frames,
 * then read states, arm lengths and the shared variables. Objects that may vanish are watched
 * through ObjectRef handles, which turn false once the object is gone. Table tests call SetUp and
 * TearDown again for each case, so that no explosion or variable carries over to the next one.
 */
#include "actors/bomb.h"
#include "actors/explosion.h"
#include "actors/grid_cell.h"
#include "actors/player.h"
#include "actors/target.h"
#include "core/vocabulary.h"
#include "dungeon/wall.h"
#include "platform/physics.h"
#include "platform/time.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using bg::Object;
using bg::Vec3;

// A scene with real physics and the game's layers; blocks fill whole cells like the generator's.
class CombatTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterVocabulary();
        Variable::ResetToStartValues();
        Variable::GameStateIndex = Variable::GameState::Play;
        bg::GameTime() = bg::Time{};
        bg::LayerTable::Reset();
        for (auto l : Layer::All) bg::LayerTable::Add(l);
        bg::LayerTable::Add("Trigger");
        // The physics world was built on the current scene, so it goes before that scene is
        // replaced.
        physics.reset();
        scenePtr = std::make_unique<bg::Scene>();
        scenePtr->MakeCurrent();
        const int trigger = bg::LayerTable::Find("Trigger");
        std::vector<std::pair<int, int>> pairs;
        // Only the trigger layer is paired, with each game layer and with itself. The pair with
        // itself lets an explosion part meet a bomb, which the tests put on the same layer.
        for (auto l : Layer::All) pairs.emplace_back(trigger, bg::LayerTable::Find(l));
        pairs.emplace_back(trigger, trigger);
        physics = std::make_unique<bg::PhysicsWorld>(*scenePtr, pairs);
    }
    void TearDown() override { physics.reset(); }

    Object* Block(int cx, int cz, std::string_view kind) {
        Object* o = scenePtr->CreateObject(std::string(kind));
        o->SetTag(kind);
        o->layer = bg::LayerTable::Find(kind == Tag::Soft ? Layer::Soft : Layer::Solid);
        o->GetTransform().localPosition = Vec3(static_cast<float>(cx) * kCell, 0, static_cast<float>(cz) * kCell);
        o->Add<bg::BoxCollider>()->Size = Vec3(kCell);
        return o;
    }
    // An explosion as content builds it: the centre, and four sets of arm parts, each a trigger.
    ScrExplosion* Explosion(int cx, int cz) {
        Object* root = scenePtr->CreateObject("Explosion");
        root->SetTag(Tag::Explosion);
        root->GetTransform().localPosition = Vec3(static_cast<float>(cx) * kCell, 0, static_cast<float>(cz) * kCell);
        // Kept inactive until the part lists are filled, so the explosion does not start half
        // built.
        root->SetActive(false);
        root->Add<bg::RigidBody>()->BodyType = bg::RigidBodyType::Kinematic;
        auto* e = root->Add<ScrExplosion>();
        auto part = [&](const std::string& name, bool active, Vec3 at = Vec3(0)) {
            Object* p = scenePtr->CreateObject(name, root);
            p->GetTransform().localPosition = at;
            p->layer = bg::LayerTable::Find("Trigger");
            auto* box = p->Add<bg::BoxCollider>();
            box->IsTrigger = true;
            // At 0.8 of a cell, a part centred on a cell reaches 0.4 cells each way and stays
            // clear of a block next door, whose face is 0.5 away.
            box->Size = Vec3(kCell * 0.8f);
            p->SetActive(active);
            return bg::ObjectRef(p);
        };
        e->OriginPart = part("Origin", true);
        // The order fixes the arm index used by the tests: BlastRange[0] is +z and BlastRange[1]
        // is +x.
        const Vec3 arms[] = {{0, 0, 1}, {1, 0, 0}, {0, 0, -1}, {-1, 0, 0}};
        for (const Vec3& d : arms) {
            e->StartPart.push_back(part("Start", false, d * kCell));
            e->MiddlePart.push_back(part("Middle", false, d * kCell * 0.5f));
            e->FinishPart.push_back(part("Finish", false, d * kCell));
            e->EndPart.push_back(part("End", false, d * kCell));
        }
        root->SetActive(true);
        return e;
    }
    void Frames(int n, double dt = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i) {
            scenePtr->RunFrame(dt);
            // DeltaTime counts sixtieths of a second: 1 for the default step, 15 for a step of
            // 0.25 s.
            Variable::DeltaTime = static_cast<float>(dt * 60);
        }
    }

    std::unique_ptr<bg::Scene> scenePtr = std::make_unique<bg::Scene>();
    std::unique_ptr<bg::PhysicsWorld> physics;
};

TEST_F(CombatTest, ArmsStopShortOfSolidAndTakeTheFirstSoftBlock) {
    struct Case {
        const char* what;
        int blockCells;  // distance in cells along +z, 0 for none
        std::string_view kind;
        int blastRangePower;
        float expected;
    };
    // The reach is 2 cells plus the range power. A solid block three cells away cuts a reach of 4
    // to 2, the free cells before it, while a soft block two cells away counts as reached and
    // gives 2. A solid-layer block with another tag gives 0, even with a free cell in front.
    const Case cases[] = {
        {"nothing in the way", 0, Tag::Solid, 0, 2},
        {"nothing, two range power-ups", 0, Tag::Solid, 2, 4},
        {"solid next door", 1, Tag::Solid, 0, 0},
        {"soft next door", 1, Tag::Soft, 0, 1},
        {"soft three cells away, reach 2", 3, Tag::Soft, 0, 2},
        {"solid three cells away, reach 4", 3, Tag::Solid, 2, 2},
        {"soft two cells away", 2, Tag::Soft, 0, 2},
        {"another tag on the solid layer", 2, Tag::Water, 0, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        Variable::BlastRange = c.blastRangePower;
        if (c.blockCells) {
            Object* b = Block(0, c.blockCells, c.kind == Tag::Water ? Tag::Solid : c.kind);
            if (c.kind == Tag::Water) b->SetTag(Tag::Water);
        }
        ScrExplosion* e = Explosion(0, 0);
        Frames(1);
        ASSERT_EQ(e->BlastRange.size(), 4u);
        EXPECT_EQ(e->BlastRange[0], c.expected) << c.what;
        // The other three arms are free and run to full reach, so the maximum stays 2 plus the
        // power even when the +z arm is blocked: max(0, 2) = 2 for a solid block next door.
        EXPECT_EQ(e->MaxBlastRange, std::max(c.expected, 2.0f + static_cast<float>(c.blastRangePower))) << c.what;
        TearDown();
    }
}

TEST_F(CombatTest, ABlastBreaksASoftWallSetsOffABombAndEnds) {
    Object* wallObject = Block(1, 0, Tag::Soft);
    wallObject->Add<ScrWall>();
    bg::ObjectRef wallHandle = wallObject;
    Object* bombObject = scenePtr->CreateObject("Bomb");
    bombObject->SetTag(Tag::Bomb);
    bombObject->layer = bg::LayerTable::Find("Trigger");
    // Two cells along +z, the last cell of an arm without power-ups.
    bombObject->GetTransform().localPosition = Vec3(0, 0, 2 * kCell);
    bombObject->Add<bg::CircleCollider>()->Radius = 0.3f;
    auto* bomb = bombObject->Add<ScrBomb>();
    bomb->DetonationTimer = 100;
    bg::ObjectRef bombHandle = bombObject;
    Object* tmpl = bg::Scene::CreateStored("Blast");
    bomb->Explosion.object = tmpl;
    // Starts above zero so that the reset at the end can be seen.
    Variable::Combo = 3;
    ScrExplosion* e = Explosion(0, 0);
    bg::ObjectRef handle = &e->GetObject();
    Frames(2);
    EXPECT_EQ(e->BlastRange[1], 1);
    for (int i = 0; i < 60 && handle; ++i) Frames(1);
    EXPECT_FALSE(wallHandle);  // hit, and gone on its next frame
    EXPECT_FALSE(bombHandle);  // set off by the arm long before its own fuse
    EXPECT_NE(scenePtr->FindRoot("Blast"), nullptr);
    EXPECT_FALSE(handle);  // grown, shrunk and gone within a second
    EXPECT_EQ(Variable::Combo, 0);  // the last explosion ended
    bg::Scene::DestroyStored(tmpl);
}

TEST_F(CombatTest, TheComboEndsWithTheLastExplosionHoweverTheyEnd) {
    struct Case {
        const char* what;
        int laterStart;  // frames the second explosion starts after the first
    };
    const Case cases[] = {{"both end in the same frame", 0}, {"one outlives the other", 10}};
    for (const Case& c : cases) {
        SetUp();
        Variable::Combo = 4;
        bg::ObjectRef first = &Explosion(0, 0)->GetObject();
        Frames(c.laterStart);
        // Six cells apart, the two explosions' arms of 2 cells each can't meet. With a later start
        // of 0 no frame runs between them, so both begin together.
        bg::ObjectRef second = &Explosion(6, 0)->GetObject();
        while (first) {
            // Checked before each frame, so the combo has to hold for as long as the first
            // explosion exists.
            EXPECT_EQ(Variable::Combo, 4) << c.what;
            Frames(1);
        }
        for (int i = 0; i < 120 && second; ++i) Frames(1);
        ASSERT_FALSE(second) << c.what;
        EXPECT_EQ(Variable::Combo, 0) << c.what;
        TearDown();
    }
}

TEST_F(CombatTest, ThePlayerIsHitUnlessWearingTheFireSuitOrAlreadyDead) {
    struct Case {
        bool fireSuit;
        ScrPlayer::State before, after;
    };
    const Case cases[] = {{false, ScrPlayer::State::Idle, ScrPlayer::State::Hit},
                          {true, ScrPlayer::State::Idle, ScrPlayer::State::Idle},
                          {false, ScrPlayer::State::Dead, ScrPlayer::State::Dead}};
    for (const Case& c : cases) {
        SetUp();
        Variable::FireSuit = c.fireSuit;
        Object* p = scenePtr->CreateObject("Player");
        p->SetTag(Tag::Player);
        p->layer = bg::LayerTable::Find(Layer::PlayerNormal);
        // One cell along +x, within reach of the second arm.
        p->GetTransform().localPosition = Vec3(kCell, 0, 0);
        p->Add<bg::CharacterMover>();
        auto* player = p->Add<ScrPlayer>();
        player->StateIndex = c.before;
        // The player's own frame step would move it on from Hit; only the explosion's write is wanted here.
        player->enabled = false;
        Explosion(0, 0);
        Frames(12);
        EXPECT_EQ(player->StateIndex, c.after) << "fire suit " << c.fireSuit;
        TearDown();
    }
}

TEST_F(CombatTest, CountdownBombsStandStillOutsidePlayAndBlowAfterTheirFuse) {
    Object* tmpl = bg::Scene::CreateStored("Blast");
    Object* o = scenePtr->CreateObject("Bomb");
    auto* bomb = o->Add<ScrBomb>();
    bomb->Explosion.object = tmpl;
    bomb->DetonationTimer = 0.5f;
    bg::ObjectRef handle = o;
    // This frame only enters the countdown and takes nothing off the fuse; otherwise the two
    // quarter-second steps below would already pass zero.
    Frames(1);
    EXPECT_EQ(bomb->StateIndex, ScrBomb::State::CountDown);
    Variable::GameStateIndex = Variable::GameState::Settings;
    // Fifteen seconds, thirty times the fuse, must leave the countdown untouched outside Play.
    Frames(60, 0.25);
    EXPECT_EQ(bomb->StateIndex, ScrBomb::State::CountDown);
    Variable::GameStateIndex = Variable::GameState::Play;
    // Steps of 0.25 are exact in binary, so 0.5 - 0.25 - 0.25 is zero without rounding error, and
    // the third step is the first to go below.
    Frames(2, 0.25);  // 0.5 s: exactly zero left, not below
    EXPECT_EQ(bomb->StateIndex, ScrBomb::State::CountDown);
    Frames(1, 0.25);
    EXPECT_EQ(bomb->StateIndex, ScrBomb::State::BlowUp);
    // BlowUp lasts until the next frame, which swaps the bomb for its explosion.
    Frames(1);
    EXPECT_FALSE(handle);
    EXPECT_NE(scenePtr->FindRoot("Blast"), nullptr);
    bg::Scene::DestroyStored(tmpl);
}

TEST_F(CombatTest, RemoteBombsArmOnTheirFirstFrameThenWaitForATap) {
    Variable::RemoteDetonator = true;
    Object* tmpl = bg::Scene::CreateStored("Blast");
    auto* bomb = scenePtr->CreateObject("Bomb")->Add<ScrBomb>();
    bomb->Explosion.object = tmpl;
    // The button is already down when the bomb appears; that press may arm the bomb but must not
    // set it off.
    Variable::InputStateIndex = Variable::InputState::Button;
    Frames(2);  // SetTimer, then arming takes the frame
    EXPECT_EQ(bomb->StateIndex, ScrBomb::State::Detonate);
    EXPECT_TRUE(bomb->Armed);
    Variable::InputStateIndex = Variable::InputState::None;
    // Twelve seconds without a tap show that no fuse runs in this mode.
    Frames(120, 0.1);
    EXPECT_EQ(bomb->StateIndex, ScrBomb::State::Detonate);
    Variable::InputStateIndex = Variable::InputState::Button;
    Frames(1);
    EXPECT_EQ(bomb->StateIndex, ScrBomb::State::BlowUp);
    bg::Scene::DestroyStored(tmpl);
}

TEST_F(CombatTest, TheMarkerSnapsHalvesToEvenAndFloorsHeight) {
    Object* follow = scenePtr->CreateObject("Player");
    auto* marker = scenePtr->CreateObject("Marker")->Add<ScrTarget>();
    marker->Player = follow;
    struct Case {
        Vec3 at;
        Vec3 cell;
    };
    // In cells, 2.5 goes to 2, 3.5 to 4 and -2.5 to -2, where rounding halves away from zero would
    // give 3, 4 and -3. -0.6 goes to the nearest cell, -1, and a height of 0.3 drops to 0.
    const Case cases[] = {{{2.5f * kCell, 0, 3.5f * kCell}, {2 * kCell, 0, 4 * kCell}},
                          {{-0.6f * kCell, 0.3f, 0}, {-1 * kCell, 0, 0}},
                          {{-2.5f * kCell, 0, 0}, {-2 * kCell, 0, 0}}};
    for (const Case& c : cases) {
        follow->GetTransform().localPosition = c.at;
        Frames(1);
        const Vec3 p = marker->GetTransform().Position();
        EXPECT_NEAR(p.x, c.cell.x, 1e-5);
        EXPECT_NEAR(p.y, c.cell.y, 1e-5);
        EXPECT_NEAR(p.z, c.cell.z, 1e-5);
    }
}

}  // namespace
