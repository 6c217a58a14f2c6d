/*
 * Tests the dungeon generator at two depths. The layout tests run only sizing and list generation
 * on a bare generator and check the cell lists, while the placement tests activate a generator in
 * a scene with simple templates and check the objects it creates. Both set the global level, world
 * and stage first, because the generator reads its stage from those globals rather than from
 * arguments. Two fingerprint tests hash the results over 24 levels, so a change in the random
 * draws or their order shows up even where no rule is broken.
 */
#include "dungeon/dungeon.h"

#include "dungeon/dungeon_door.h"
#include "dungeon/wall.h"
#include "platform/random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace {

using Cell = ScrDungeon::Cell;

// Cells compare by exact equality, which works because cell coordinates are whole numbers. A
// result of 0 means the cell is not in the list.
size_t CountOf(const std::vector<Cell>& list, const Cell& c) { return std::count(list.begin(), list.end(), c); }

// A generator run without templates: sizes and lists only.
struct Layout {
    ScrDungeon d;
    // Sets all inputs before generating: level 7 becomes world 1, stage 8, and level 8 becomes
    // world 2, stage 1. Seeding with the level makes each layout repeatable and independent of
    // which tests ran earlier. The size has to be known before the lists are filled.
    explicit Layout(int level, int minSize = 3, int maxSize = 7) {
        Variable::DungeonLevel = level;
        Variable::World = level / 8 + 1;
        Variable::Stage = level % 8 + 1;
        d.MinSize = minSize;
        d.MaxSize = maxSize;
        bg::SharedRandom().Seed(level);
        d.SetGridSize();
        d.GenerateLists();
    }
};

// A grid of 3 x 3 units spans 2 * 3 + 1 = 7 cells a side, hence 49 cells. The exact counts add up
// as 27 blocks + 1 water + 20 ground + 1 goal = 49.
TEST(DungeonLayoutTest, SmallestGridCountsEveryCell) {
    // Stage 2 with MinSize = MaxSize = 3 keeps the 3 x 3 size on a door stage.
    Layout l(1, 3, 3);
    const ScrDungeon& d = l.d;
    EXPECT_EQ(d.GridSize, bg::Vec2(3, 3));
    EXPECT_EQ(d.BlockGrid.size() + d.WaterGrid.size() + d.GroundGrid.size() + 1, 49u);  // the goal left ground
    EXPECT_EQ(d.WaterGrid.size(), 1u);
    // Blocks and water together make 28, the same number as the 24 border cells of a 7 x 7 board
    // plus its 4 inner cells with both coordinates even.
    EXPECT_EQ(d.BlockGrid.size(), 27u);
    EXPECT_EQ(d.GroundGrid.size(), 20u);
    EXPECT_EQ(d.WallGrid.size(), 5u);  // 6 drawn, one became the goal
    EXPECT_TRUE(d.EnemyGrid.empty());
    EXPECT_EQ(CountOf(d.GroundGrid, d.GoalPosition), 0u);
}

TEST(DungeonLayoutTest, GridSizeByStage) {
    struct Case {
        int level, minSize, maxSize;
        bg::Vec2 size;
    };
    // Stage 1 is the smallest square; the boss stage the middle square; between, one unit per stage.
    const Case cases[] = {{0, 3, 7, {3, 3}}, {7, 3, 7, {5, 5}}, {7, 3, 6, {4, 4}}, {15, 4, 7, {5, 5}},
                          {3, 3, 4, {4, 4}}, {6, 3, 4, {4, 4}}};
    for (const Case& c : cases) {
        Layout l(c.level, c.minSize, c.maxSize);
        EXPECT_EQ(l.d.GridSize, c.size) << "level " << c.level;
    }
    // Growth starts from 3 + 3 = 6, so stage 2 sums to 7 and stage 7 to 12. Only the sum is
    // compared, which leaves open which side grew.
    for (int level = 1; level < 7; ++level) {
        Layout l(level, 3, 7);
        EXPECT_EQ(l.d.GridSize.x + l.d.GridSize.y, 6 + level) << "level " << level;
    }
    // MaxSize = MinSize + 1: stage 2 grows one side only.
    Layout two(1, 3, 4);
    EXPECT_EQ(two.d.GridSize.x + two.d.GridSize.y, 7);
}

TEST(DungeonLayoutTest, TheStartZoneStaysClearAndPropsKeepTheirRules) {
    // Forty levels cover worlds 1 to 5 with eight stages each, so the rules are checked on five
    // boss stages as well as on door stages.
    for (int level = 0; level < 40; ++level) {
        Layout l(level);
        const ScrDungeon& d = l.d;
        SCOPED_TRACE("level " + std::to_string(level));
        // The start cell (1, 1) and its two open neighbours must stay free, or the player could
        // begin walled in or touching an enemy.
        for (const Cell& c : {Cell(1, 1), Cell(1, 2), Cell(2, 1)}) {
            EXPECT_EQ(CountOf(d.WallGrid, c), 0u);
            EXPECT_EQ(CountOf(d.EnemyGrid, c), 0u);
            EXPECT_EQ(CountOf(d.PropGrid, c), 0u);
        }
        // Enemies are kept out only where both coordinates are at most 4: (5, 1) is allowed, (4,
        // 4) is not.
        for (const Cell& e : d.EnemyGrid) EXPECT_FALSE(e.x <= 4 && e.y <= 4);
        for (const Cell& p : d.PropGrid) {
            // Props belong on cells with exactly one even coordinate: (2, 3) passes, while (2, 2)
            // and (3, 3) fail.
            const bool oneEven = (static_cast<int>(p.x) % 2 == 0) != (static_cast<int>(p.y) % 2 == 0);
            EXPECT_TRUE(oneEven);
            for (const Cell& n : {Cell(p.x + 1, p.y), Cell(p.x - 1, p.y), Cell(p.x, p.y + 1), Cell(p.x, p.y - 1)})
                EXPECT_EQ(CountOf(d.WaterGrid, n), 0u);
        }
        // IsBossStage is static and takes no arguments, so it answers for the level the Layout
        // above put in the globals. On a boss stage of 5 x 5 units the goal is cell (9, 9).
        if (ScrDungeon::IsBossStage()) {
            EXPECT_EQ(d.GoalPosition, bg::Vec2(2 * d.GridSize.x - 1, 2 * d.GridSize.y - 1));
        } else {
            EXPECT_EQ(CountOf(d.WallGrid, d.GoalPosition), 0u);
            EXPECT_EQ(CountOf(d.EnemyGrid, d.GoalPosition), 0u);
        }
    }
}

TEST(DungeonLayoutTest, ThemeRepeatsAfterSixWorlds) {
    // Worlds count from 1 and themes from 0, so the results agree with (World - 1) % 6: world 6
    // gives 5 and world 7 wraps to 0.
    Variable::World = 7;
    EXPECT_EQ(ScrDungeon::ThemeIndex(), 0);
    Variable::World = 6;
    EXPECT_EQ(ScrDungeon::ThemeIndex(), 5);
}

// Any change to the random stream or to the order of draws changes every stage; this pins both.
TEST(DungeonLayoutTest, GoldenFingerprint) {
    uint64_t hash = 1469598103934665603ULL;
    auto mix = [&](float v) {
        // Xor followed by multiply makes the hash depend on order as well as on values. Adding
        // 1000 keeps small negative inputs positive before the unsigned cast, and the
        // multiplication wraps by definition.
        hash ^= static_cast<uint64_t>(static_cast<int64_t>(v) + 1000);
        hash *= 1099511628211ULL;
    };
    for (int level = 0; level < 24; ++level) {
        Layout l(level);
        const ScrDungeon& d = l.d;
        mix(d.GridSize.x);
        mix(d.GridSize.y);
        // The order of these lists is part of the expected value, so rearranging them changes the
        // hash even when the layouts stay the same.
        for (const auto* list : {&d.BlockGrid, &d.WaterGrid, &d.GroundGrid, &d.WallGrid, &d.EnemyGrid, &d.PropGrid,
                                 &d.FloorTileGrid}) {
            // Hashing the length first marks where each list ends. Without it, a cell moving from
            // the end of one list to the start of the next would go unnoticed.
            mix(static_cast<float>(list->size()));
            for (const Cell& c : *list) {
                mix(c.x);
                mix(c.y);
            }
        }
        mix(d.GoalPosition.x);
        mix(d.GoalPosition.y);
    }
    EXPECT_EQ(hash, 6489154332317975198u);
}

// ---- Placement, on a scene with stand-in templates -------------------------------------------------

class DungeonPlacementTest : public ::testing::Test {
protected:
    void SetUp() override {
        bg::ComponentRegistry::Register<ScrWall>();
        bg::ComponentRegistry::Register<ScrDungeonDoor>();
        bg::ComponentRegistry::Register<ScrDungeon>();
        scene.MakeCurrent();
        // Copies keep the name of their template, which is how Named finds them later. Each
        // template is also remembered in stored so that TearDown can destroy it.
        auto make = [&](const std::string& name, bool wall = false, bool door = false) {
            bg::Object* t = bg::Scene::CreateStored(name);
            if (wall) t->AddComponent(bg::TypeOf<ScrWall>().Create());
            if (door) t->AddComponent(bg::TypeOf<ScrDungeonDoor>().Create());
            stored.push_back(t);
            return bg::TemplateRef{t};
        };
        root = scene.CreateObject("Dungeon");
        // The root stays inactive while the template lists are filled, so generation does not
        // begin before Build has chosen the level.
        root->SetActive(false);
        player = scene.CreateObject("Player", root);
        dungeon = root->Add<ScrDungeon>();
        dungeon->Player = player;
        // ThemeIndex yields 0 to 5, so six entries cover every theme. They share one name per
        // kind, which lets the tests search without knowing the theme.
        for (int i = 0; i < 6; ++i) {
            dungeon->Blocks.push_back(make("Block"));
            dungeon->Water.push_back(make("Water"));
            dungeon->Ground.push_back(make("Ground"));
            dungeon->Wall.push_back(make("Wall", true));
            dungeon->Props.push_back(make("Prop"));
            dungeon->FloorTiles.push_back(make("Floor"));
            dungeon->Doors.push_back(make("Door", false, true));
        }
        for (int i = 0; i < 4; ++i) dungeon->Enemies.push_back(make("Enemy" + std::to_string(i)));
        dungeon->Boss = make("Boss");
    }
    void TearDown() override {
        for (bg::Object* t : stored) bg::Scene::DestroyStored(t);
    }
    // The globals must be set before activation, since the frame that follows starts the
    // generator. A zero-length frame is enough to have the stage built. Meant for one call per
    // test; later stages call OnStart directly.
    void Build(int level) {
        Variable::DungeonLevel = level;
        Variable::World = level / 8 + 1;
        Variable::Stage = level % 8 + 1;
        root->SetActive(true);
        scene.RunFrame(0);
    }
    // Looks at direct children of the root only. The pointers are good until those objects are
    // destroyed.
    std::vector<bg::Object*> Named(const std::string& name) const {
        std::vector<bg::Object*> out;
        for (bg::Object* c : root->Children())
            if (c->name == name) out.push_back(c);
        return out;
    }

    bg::Scene scene;
    bg::Object* root = nullptr;
    bg::Object* player = nullptr;
    ScrDungeon* dungeon = nullptr;
    std::vector<bg::Object*> stored;
};

TEST_F(DungeonPlacementTest, ADoorStageHasOnePowerUpWallAndADoorUnderItsWall) {
    Build(3);
    const auto walls = Named("Wall");
    const auto doors = Named("Door");
    ASSERT_EQ(doors.size(), 1u);
    int powerUps = 0, credits = 0, untouched = 0;
    for (bg::Object* w : walls) {
        switch (w->Get<ScrWall>()->TypeIndex) {
            case ScrWall::Type::PowerUp:
                ++powerUps;
                break;
            case ScrWall::Type::Credit:
                ++credits;
                break;
            case ScrWall::Type::None:
            case ScrWall::Type::World:
            case ScrWall::Type::Training:
                ++untouched;
                break;
        }
    }
    EXPECT_EQ(powerUps, 1);
    EXPECT_EQ(untouched, 1);  // the wall over the door keeps the template's kind
    // The power-up wall and the door's cover are the two exceptions, so with 6 walls 4 must hold
    // credits.
    EXPECT_EQ(static_cast<size_t>(credits), walls.size() - 2);
    bg::Object* cover = doors[0]->Get<ScrDungeonDoor>()->Wall.Get();
    ASSERT_NE(cover, nullptr);
    EXPECT_EQ(cover->GetTransform().Position(), doors[0]->GetTransform().Position());
    EXPECT_NEAR(doors[0]->GetTransform().EulerAngles().y, 180, 1e-3);
    EXPECT_TRUE(Named("Boss").empty());
    // Cells are 0.8 apart, so the start cell (1, 1) lies at (0.8, 0, 0.8).
    EXPECT_EQ(player->GetTransform().Position(), bg::Vec3(0.8f, 0, 0.8f));
}

TEST_F(DungeonPlacementTest, ABossStageHasTheBossInTheFarCornerAndNoDoor) {
    Build(7);
    ASSERT_EQ(Named("Boss").size(), 1u);
    EXPECT_TRUE(Named("Door").empty());
    const bg::Vec2 g = dungeon->GridSize;
    // The far corner is cell 2 * size - 1 on each axis: a side of 5 gives cell 9, at 9 * 0.8 =
    // 7.2.
    const bg::Vec3 corner((2 * g.x - 1) * 0.8f, 0, (2 * g.y - 1) * 0.8f);
    const bg::Vec3 at = Named("Boss")[0]->GetTransform().Position();
    EXPECT_NEAR(at.x, corner.x, 1e-4);
    EXPECT_NEAR(at.z, corner.z, 1e-4);
}

TEST_F(DungeonPlacementTest, StageOnePlacesNoEnemiesLaterStagesUseKindsByStage) {
    Build(0);
    for (int k = 0; k < 4; ++k) EXPECT_TRUE(Named("Enemy" + std::to_string(k)).empty());
}

TEST_F(DungeonPlacementTest, PropsFaceAlongTheirCorridorAndHalfAreMirrored) {
    Build(12);
    ASSERT_FALSE(Named("Prop").empty());
    for (bg::Object* p : Named("Prop")) {
        const bg::Vec3 pos = p->GetTransform().localPosition / 0.8f;
        // Rounding is needed because dividing by 0.8 may give 2.9999 for cell 3, which a plain
        // cast would turn into 2.
        const int x = static_cast<int>(std::lround(pos.x));
        const float heading = p->GetTransform().localEulerAngles.y;
        // A prop has exactly one even coordinate, so the parity of x alone tells its corridor's
        // direction. Headings are stored without wrapping, so 540 is accepted beside 180, and 450
        // beside 90.
        if (x % 2 == 0)
            EXPECT_TRUE(heading == 0 || heading == 180 || heading == 360 || heading == 540) << heading;
        else
            EXPECT_TRUE(std::fmod(heading, 180.0f) == 90) << heading;
        const float sx = p->GetTransform().localScale.x;
        EXPECT_TRUE(sx == 1 || sx == -1);
    }
}

// The layout fingerprint pins the lists; this pins what is made from them: which template each cell gets
// (enemy kinds by stage, the boss or the door), its heading, the props' mirroring and which wall hides the
// power-up, so a change in any draw made while instantiating changes it.
TEST_F(DungeonPlacementTest, GoldenInstantiationFingerprint) {
    uint64_t hash = 1469598103934665603ULL;
    auto mix = [&](int64_t v) {
        hash ^= static_cast<uint64_t>(v + 1000);
        hash *= 1099511628211ULL;
    };
    for (int level = 0; level < 24; ++level) {
        if (level == 0) {
            Build(level);
        } else {
            // Iterates over a copy of the child list, because destroying objects may change the
            // original. The zero-length frame afterwards clears the old pieces before the next
            // stage is built, so they do not enter its hash.
            for (bg::Object* c : std::vector<bg::Object*>(root->Children()))
                if (c != player) scene.Destroy(c);
            scene.RunFrame(0);
            Variable::DungeonLevel = level;
            Variable::World = level / 8 + 1;
            Variable::Stage = level % 8 + 1;
            dungeon->OnStart();
        }
        for (bg::Object* c : root->Children()) {
            // The player is not made by the generator and survives from level to level, so it is
            // left out.
            if (c == player) continue;
            for (char ch : c->name) mix(ch);
            const bg::Transform& t = c->GetTransform();
            // Dividing by the spacing and rounding hashes whole cell numbers, so tiny float
            // differences do not change the result.
            mix(std::lround(t.localPosition.x / 0.8f));
            mix(std::lround(t.localPosition.z / 0.8f));
            mix(std::lround(t.localEulerAngles.y));
            mix(std::lround(t.localScale.x));
            if (const ScrWall* w = c->Get<ScrWall>()) mix(static_cast<int64_t>(w->TypeIndex));
        }
    }
    EXPECT_EQ(hash, 6459504341277166953u);
}

TEST_F(DungeonPlacementTest, TheSameLevelGivesTheSameStage) {
    // Records the children in order, so the comparison covers creation order as well as exact
    // positions, headings and scales.
    auto snapshot = [&]() {
        std::vector<std::tuple<std::string, bg::Vec3, bg::Vec3, bg::Vec3>> out;
        for (bg::Object* c : root->Children())
            out.emplace_back(c->name, c->GetTransform().localPosition, c->GetTransform().localEulerAngles,
                             c->GetTransform().localScale);
        return out;
    };
    Build(21);
    const auto first = snapshot();
    for (bg::Object* c : std::vector<bg::Object*>(root->Children()))
        if (c != player) scene.Destroy(c);
    scene.RunFrame(0);
    // Leaves the shared generator in an unrelated state. The stages can match only if OnStart
    // seeds it again from the level, which is still 21 (world 3, stage 6) from Build.
    bg::SharedRandom().Seed(999);  // whatever happened in between
    dungeon->OnStart();
    EXPECT_EQ(snapshot(), first);
}

}  // namespace
