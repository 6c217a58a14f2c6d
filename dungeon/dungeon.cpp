/*
 * Turns the shared random generator, seeded from the dungeon level, into a stage. OnStart runs the
 * steps in order: SetGridSize fixes the extents, GenerateLists sorts grid cells into lists, and
 * InstantiateObjects walks those lists and places templates at the cells. The lists hold
 * whole-number cells, which Place scales into world positions. InstantiateObjects keeps drawing
 * from the same generator for headings and enemy kinds, so adding, dropping or reordering a draw
 * shifts the results after it and changes existing levels. Once the stage stands, OnFrame just
 * keeps the dust at the view.
 */
#include "dungeon/dungeon.h"

#include "core/function.h"
#include "dungeon/dungeon_door.h"
#include "dungeon/wall.h"
#include "platform/physics.h"
#include "platform/random.h"
#include "platform/render.h"

#include <algorithm>

namespace {

using Cell = ScrDungeon::Cell;

// One whole number in [0, n) from the shared generator: every layout decision is one of these.
int Draw(int n) { return bg::SharedRandom().Range(0, n); }

int Count(const std::vector<Cell>& list) { return static_cast<int>(list.size()); }

int CoverageCount(float fraction, const std::vector<Cell>& list) {
    return static_cast<int>(std::floor(fraction * static_cast<float>(list.size())));
}

bool Contains(const std::vector<Cell>& list, const Cell& c) { return std::find(list.begin(), list.end(), c) != list.end(); }

// Keeps the order of the remaining cells, which matters because later draws pick by index. A cell
// that is not in the list is ignored, and callers rely on that.
void RemoveFirst(std::vector<Cell>& list, const Cell& c) {
    auto it = std::find(list.begin(), list.end(), c);
    if (it != list.end()) list.erase(it);
}

// Used as a parity test on cell coordinates, which are whole and not negative; a negative odd
// value would give -1 instead of 1.
int Mod(float v, int m) { return static_cast<int>(v) % m; }

// The mover is switched off around the move so it does not sweep the player through the walls between.
void PlacePlayer(bg::Object& player, const bg::Vec3& position) {
    auto* mover = player.Get<bg::CharacterMover>();
    const bool wasOn = mover && mover->enabled;
    // Only a mover that was on is touched, so one that was already off stays off afterwards.
    if (wasOn) mover->enabled = false;
    player.GetTransform().SetPosition(position);
    if (wasOn) mover->enabled = true;
}

void SetAmbientColor(const bg::Color& color) { bg::GetRenderEnvironment().ambientColor = color; }

}  // namespace

void ScrDungeon::Describe(bg::FieldList<ScrDungeon>& f) {
    f.Add("Player", &ScrDungeon::Player);
    f.Add("ViewManager", &ScrDungeon::ViewManager);
    // InstantiateObjects indexes these lists by enemy kind or theme without a bounds check and
    // relies on the minimum counts declared here.
    f.Add("Enemies", &ScrDungeon::Enemies).MinCount(kEnemyKinds).Required();
    f.Add("Boss", &ScrDungeon::Boss).Required();
    f.Add("Blocks", &ScrDungeon::Blocks).MinCount(kThemeCount).Required();
    f.Add("Water", &ScrDungeon::Water).MinCount(kThemeCount).Required();
    f.Add("Ground", &ScrDungeon::Ground).MinCount(kThemeCount).Required();
    f.Add("Wall", &ScrDungeon::Wall).MinCount(kThemeCount).Required();
    f.Add("Props", &ScrDungeon::Props).MinCount(kThemeCount).Required();
    f.Add("FloorTiles", &ScrDungeon::FloorTiles).MinCount(kThemeCount).Required();
    f.Add("Doors", &ScrDungeon::Doors).MinCount(kThemeCount).Required();
    f.Add("Bounds", &ScrDungeon::Bounds);
    f.Add("EnemyCoverage", &ScrDungeon::EnemyCoverage).Range(0, 1);
    f.Add("WaterCoverage", &ScrDungeon::WaterCoverage).Range(0, 1);
    f.Add("WallCoverage", &ScrDungeon::WallCoverage).Range(0, 1);
    f.Add("PropCoverage", &ScrDungeon::PropCoverage).Range(0, 1);
    f.Add("FloorTileCoverage", &ScrDungeon::FloorTileCoverage).Range(0, 1);
    // Below 3 a door stage can run out of walls before the goal and the power-up wall are drawn; above 15
    // (a 31 x 31 grid of about 2,000 objects) a stage takes too long to lay out and to play.
    f.Add("MinSize", &ScrDungeon::MinSize).Range(kMinGridSize, kMaxGridSize);
    f.Add("MaxSize", &ScrDungeon::MaxSize).Range(kMinGridSize, kMaxGridSize);
    f.Add("GridSize", &ScrDungeon::GridSize);
    f.Add("DustParticles", &ScrDungeon::DustParticles);
    f.Add("AmbientColor", &ScrDungeon::AmbientColor);
    f.Add("BlockGrid", &ScrDungeon::BlockGrid);
    f.Add("WaterGrid", &ScrDungeon::WaterGrid);
    f.Add("GroundGrid", &ScrDungeon::GroundGrid);
    f.Add("WallGrid", &ScrDungeon::WallGrid);
    f.Add("EnemyGrid", &ScrDungeon::EnemyGrid);
    f.Add("PropGrid", &ScrDungeon::PropGrid);
    f.Add("FloorTileGrid", &ScrDungeon::FloorTileGrid);
    f.Add("GoalPosition", &ScrDungeon::GoalPosition);
}

std::string ScrDungeon::CheckContent() const {
    // SetGridSize uses 2 * (MaxSize - MinSize) as the upper bound of a clamp whose lower bound is
    // 0, so a negative difference would break the clamp's precondition.
    if (MaxSize < MinSize) return "MaxSize must not be below MinSize";
    return {};
}

bool ScrDungeon::IsBossStage() { return Variable::Stage == Variable::StagesPerWorld; }

// Worlds count from 1, so with six themes world 1 gives 0 and world 7 gives 0 again. Adding n
// before the second remainder keeps the index valid for a world below 1: world 0 gives 5.
int ScrDungeon::ThemeIndex() {
    constexpr int n = static_cast<int>(kThemeCount);
    return ((Variable::World - 1) % n + n) % n;
}

// GridSize counts pillar spacings, not cells: a side of 3 spans cells 0 to 6. Stage 1 gets the
// minimum square and the boss stage a square halfway between the limits. Other stages start from
// the minimum and grow by one step per stage after the first, so with limits 3 and 7, stage 4 adds
// three steps and may end up 5 by 4.
void ScrDungeon::SetGridSize() {
    if (Variable::Stage == 1) GridSize = {static_cast<float>(MinSize), static_cast<float>(MinSize)};
    if (Variable::Stage == Variable::StagesPerWorld) {
        const float h = static_cast<float>((MinSize + MaxSize) / 2);
        GridSize = {h, h};
        return;
    }
    if (Variable::Stage < 2) return;
    GridSize = {static_cast<float>(MinSize), static_cast<float>(MinSize)};
    // The cap equals the steps needed to bring both sides to MaxSize. Since a full side passes its
    // steps to the other, neither side can exceed the limit.
    const int n = std::clamp(Variable::Stage - 1, 0, 2 * (MaxSize - MinSize));
    const float max = static_cast<float>(MaxSize);
    for (int i = 0; i < n; ++i) {
        if (GridSize.x < max && GridSize.y < max) {
            if (Function::ChooseString({"X", "Y"}) == "X")
                GridSize.x += 1;
            else
                GridSize.y += 1;
        } else if (GridSize.x == max) {
            GridSize.y += 1;
        } else if (GridSize.y == max) {
            GridSize.x += 1;
        }
    }
}

// Both ends are included and both axes share the range: (1, 2) gives (1,1), (1,2), (2,1) and
// (2,2).
std::vector<Cell> ScrDungeon::GenerateGridList(int Min, int Max) {
    std::vector<Cell> cells;
    for (int x = Min; x <= Max; ++x)
        for (int y = Min; y <= Max; ++y) cells.emplace_back(static_cast<float>(x), static_cast<float>(y));
    return cells;
}

// Each stage of this method takes cells out of what the previous one left, so the order decides
// what may share a cell. In the coverage loops the count is fixed before the list starts
// shrinking, and a drawn cell is removed so that it is not drawn again.
void ScrDungeon::GenerateLists() {
    BlockGrid.clear();
    WaterGrid.clear();
    GroundGrid.clear();
    WallGrid.clear();
    EnemyGrid.clear();
    PropGrid.clear();
    FloorTileGrid.clear();
    std::vector<Cell> pillars;

    const int w = 2 * static_cast<int>(GridSize.x);
    const int h = 2 * static_cast<int>(GridSize.y);
    for (int x = 0; x <= w; ++x) {
        for (int y = 0; y <= h; ++y) {
            const Cell c(static_cast<float>(x), static_cast<float>(y));
            // The border and the inner cells with two even coordinates are solid; the rest is
            // ground. A 3 by 3 grid has 49 cells: 24 border, 4 pillars and 21 ground. Both sides
            // must be above 0, as w and h are divisors here.
            if (y % h == 0 || x % w == 0)
                BlockGrid.push_back(c);
            else if (x % 2 != 0 || y % 2 != 0)
                GroundGrid.push_back(c);
            else
                pillars.push_back(c);
        }
    }

    for (int n = CoverageCount(WaterCoverage, pillars), i = 0; i < n; ++i) {
        const Cell c = pillars[static_cast<size_t>(Draw(Count(pillars)))];
        WaterGrid.push_back(c);
        RemoveFirst(pillars, c);
    }
    // Pillars not turned into water become ordinary blocks.
    BlockGrid.insert(BlockGrid.end(), pillars.begin(), pillars.end());

    // Works on a copy, so cells taken for walls or enemies still get their ground. Removing the
    // corner square keeps walls off the player's start at (1,1) and the two cells beside it; (2,2)
    // is a pillar and is not in the list.
    std::vector<Cell> free = GroundGrid;
    for (const Cell& c : GenerateGridList(1, 2)) RemoveFirst(free, c);

    for (int n = CoverageCount(WallCoverage, free), i = 0; i < n; ++i) {
        const Cell c = free[static_cast<size_t>(Draw(Count(free)))];
        RemoveFirst(free, c);
        WallGrid.push_back(c);
    }

    if (!IsBossStage()) {
        // The door hides under one of the drawn walls. Its cell leaves WallGrid because
        // InstantiateObjects places the cover wall itself, and leaves GroundGrid so that neither
        // ground nor a floor tile is laid there. WallGrid needs at least two cells at this point,
        // as the power-up wall takes another.
        const Cell c = WallGrid[static_cast<size_t>(Draw(Count(WallGrid)))];
        GoalPosition = c;
        RemoveFirst(WallGrid, c);
        RemoveFirst(GroundGrid, c);
    } else {
        // The boss gets the inner corner opposite the player, (9,9) on a 5 by 5 grid. Both
        // coordinates are odd, so it is a ground cell and keeps its ground; only a wall drawn
        // there has to go.
        GoalPosition = {static_cast<float>(w - 1), static_cast<float>(h - 1)};
        RemoveFirst(WallGrid, GoalPosition);
    }

    // Enemies stay out of a larger square around the start than walls do.
    for (const Cell& c : GenerateGridList(1, 4)) RemoveFirst(free, c);

    for (int n = CoverageCount(EnemyCoverage, free), i = 0; i < n; ++i) {
        const Cell c = free[static_cast<size_t>(Draw(Count(free)))];
        RemoveFirst(free, c);
        EnemyGrid.push_back(c);
    }

    std::vector<Cell> candidates = free;
    // Brings back part of the square that was closed to enemies, since props may stand near the
    // start. Pillar cells that come in with it are dropped by the parity test below.
    for (const Cell& c : GenerateGridList(2, 5)) candidates.push_back(c);
    for (const Cell& c : WallGrid)
        if (Contains(candidates, c)) RemoveFirst(candidates, c);
    for (const Cell& c : EnemyGrid)
        if (Contains(candidates, c)) RemoveFirst(candidates, c);
    std::vector<Cell> corridors;
    for (const Cell& c : candidates) {
        // Exactly one even coordinate means the cell lies between two solid or water cells: (2,3)
        // sits between (2,2) and (2,4). Crossings such as (3,3) fail the test, and so do pillars
        // such as (2,2).
        const bool oneEven = (Mod(c.x, 2) == 0 && Mod(c.y, 2) == 1) || (Mod(c.x, 2) == 1 && Mod(c.y, 2) == 0);
        if (!oneEven) continue;
        const Cell around[] = {{c.x, c.y + 1}, {c.x + 1, c.y}, {c.x, c.y - 1}, {c.x - 1, c.y}};
        bool nearWater = false;
        for (const Cell& a : around) nearWater = nearWater || Contains(WaterGrid, a);
        if (!nearWater) corridors.push_back(c);
    }
    for (int n = CoverageCount(PropCoverage, corridors), i = 0; i < n; ++i) {
        const Cell c = corridors[static_cast<size_t>(Draw(Count(corridors)))];
        RemoveFirst(corridors, c);
        PropGrid.push_back(c);
    }

    // Drawn from all the ground, so a floor tile may share its cell with a wall, an enemy or a
    // prop.
    std::vector<Cell> floor = GroundGrid;
    for (int n = CoverageCount(FloorTileCoverage, floor), i = 0; i < n; ++i) {
        const size_t index = static_cast<size_t>(Draw(Count(floor)));
        const Cell c = floor[index];
        FloorTileGrid.push_back(c);
        RemoveFirst(floor, c);
    }
}

bg::Object* ScrDungeon::Place(const bg::TemplateRef& tmpl, const Cell& cell, float heading) {
    // The cell's y becomes world z. With a CellSize of 2, cell (3,5) lands at (6, 0, 10).
    const bg::Vec3 position(cell.x * Variable::CellSize, 0, cell.y * Variable::CellSize);
    return GetObject().GetScene()->Instantiate(*tmpl.Get(), position, bg::Vec3(0, heading, 0), &GetObject());
}

void ScrDungeon::InstantiateObjects() {
    const size_t theme = static_cast<size_t>(ThemeIndex());
    for (const Cell& c : BlockGrid) Place(Blocks[theme], c, 0);
    for (const Cell& c : WaterGrid) Place(Water[theme], c, static_cast<float>(Draw(2) * 90));
    for (const Cell& c : GroundGrid) Place(Ground[theme], c, 0);

    {
        // One random wall holds the power-up. It is erased from WallGrid so the credit loop below
        // does not place a second wall on the same cell.
        const int i = Draw(Count(WallGrid));
        const float heading = static_cast<float>(Draw(2) * 90);
        bg::Object* wall = Place(Wall[theme], WallGrid[static_cast<size_t>(i)], heading);
        if (auto* w = wall->Get<ScrWall>()) w->TypeIndex = ScrWall::Type::PowerUp;
        WallGrid.erase(WallGrid.begin() + i);
    }

    if (!IsBossStage()) {
        bg::Object* door = Place(Doors[theme], GoalPosition, 180);
        bg::Object* cover = Place(Wall[theme], GoalPosition, static_cast<float>(Draw(4) * 90));
        // The door stays in its first state for as long as this reference holds, so it must be set
        // before the door's first frame.
        if (auto* d = door->Get<ScrDungeonDoor>()) d->Wall = cover;
    } else {
        Place(Boss, GoalPosition, 180);
    }

    for (const Cell& c : WallGrid) {
        bg::Object* wall = Place(Wall[theme], c, static_cast<float>(Draw(4) * 90));
        if (auto* w = wall->Get<ScrWall>()) w->TypeIndex = ScrWall::Type::Credit;
    }

    if (Variable::Stage > 1) {
        for (const Cell& c : EnemyGrid) {
            // The stage check above keeps the range at 1 or more. Stage 2 draws only kind 0, stage
            // 3 kinds 0 and 1, and from stage 5 on all four can appear.
            const int kind = Draw(std::clamp(Variable::Stage - 1, 0, static_cast<int>(kEnemyKinds)));
            const float heading = static_cast<float>(Draw(5) * 90);
            Place(Enemies[static_cast<size_t>(kind)], c, heading);
        }
    }

    for (const Cell& c : PropGrid) {
        float heading = 0;
        // A prop cell has exactly one even coordinate, so just one of these two lines applies.
        // Even x faces the prop to 0 or 180 degrees, even y to 90 or 270, adding whole turns at
        // times.
        if (Mod(c.x, 2) == 0) heading = static_cast<float>(Draw(4) * 180);
        if (Mod(c.y, 2) == 0) heading = static_cast<float>(Draw(4) * 180 + 90);
        bg::Object* prop = Place(Props[theme], c, heading);
        // Gives -1 or 1, which mirrors about half the props along x. The template's own scale is
        // overwritten.
        prop->GetTransform().localScale = bg::Vec3(static_cast<float>(Draw(2) * 2 - 1), 1, 1);
    }

    for (const Cell& c : FloorTileGrid) Place(FloorTiles[theme], c, static_cast<float>(Draw(4) * 90));
}

void ScrDungeon::OnStart() {
    // Seeding must come before the first draw, and each call below needs the result of the one
    // before it.
    bg::SharedRandom().Seed(Variable::DungeonLevel);
    SetGridSize();
    GenerateLists();
    InstantiateObjects();
    // This is cell (1,1), the corner GenerateLists keeps free. The view is moved afterwards
    // because it copies the player's new position.
    if (Player) PlacePlayer(*Player, bg::Vec3(Variable::CellSize, 0, Variable::CellSize));
    if (ViewManager && Player) ViewManager->SetPosition(Player->GetTransform().Position());
    if (Bounds) {
        // Cells run from 0 to twice GridSize, so GridSize itself is the middle cell. The scale
        // counts cells: a 3 by 3 grid is centred on cell 3 and scaled to 7 by 7.
        Bounds->SetPosition(bg::Vec3(GridSize.x * Variable::CellSize, 0, GridSize.y * Variable::CellSize));
        Bounds->localScale = bg::Vec3(2 * GridSize.x + 1, 1, 2 * GridSize.y + 1);
    }
    SetAmbientColor(AmbientColor);
}

void ScrDungeon::OnFrame() {
    if (DustParticles && ViewManager) DustParticles->SetPosition(ViewManager->Position());
}
