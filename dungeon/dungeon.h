#pragma once

#include "core/variable.h"

#include <vector>

// Lays out a whole stage at start from the dungeon level: the same level always gives the same stage.
class ScrDungeon : public bg::Component {
public:
    static constexpr const char* kTypeName = "ScrDungeon";
    using Cell = bg::Vec2;
    static constexpr int kMinGridSize = 3;
    static constexpr int kMaxGridSize = 15;
    // Worlds cycle through the themes; every themed template list holds one entry per theme.
    static constexpr size_t kThemeCount = 6;
    // Stage s draws its enemies from the first s - 1 kinds, so a world's last stages meet them all.
    static constexpr size_t kEnemyKinds = 4;

    bg::ObjectRef Player;
    bg::TransformRef ViewManager;
    std::vector<bg::TemplateRef> Enemies;
    bg::TemplateRef Boss;
    std::vector<bg::TemplateRef> Blocks;
    std::vector<bg::TemplateRef> Water;
    std::vector<bg::TemplateRef> Ground;
    std::vector<bg::TemplateRef> Wall;
    std::vector<bg::TemplateRef> Props;
    std::vector<bg::TemplateRef> FloorTiles;
    std::vector<bg::TemplateRef> Doors;
    bg::TransformRef Bounds;
    float EnemyCoverage = 0.1f;
    float WaterCoverage = 0.25f;
    float WallCoverage = 0.375f;
    float PropCoverage = 0.875f;
    float FloorTileCoverage = 0.125f;
    int MinSize = 3;
    int MaxSize = 7;
    bg::Vec2 GridSize{0, 0};
    bg::TransformRef DustParticles;
    bg::Color AmbientColor{0.5f, 0.55f, 0.6f, 1};
    std::vector<Cell> BlockGrid;
    std::vector<Cell> WaterGrid;
    std::vector<Cell> GroundGrid;
    std::vector<Cell> WallGrid;
    std::vector<Cell> EnemyGrid;
    std::vector<Cell> PropGrid;
    std::vector<Cell> FloorTileGrid;
    bg::Vec2 GoalPosition{0, 0};

    void OnStart() override;
    void OnFrame() override;
    std::string CheckContent() const override;

    void SetGridSize();
    void GenerateLists();
    static std::vector<Cell> GenerateGridList(int Min, int Max);
    void InstantiateObjects();

    // Stage kinds, from Variable::Stage.
    static bool IsBossStage();
    static int ThemeIndex();

    static void Describe(bg::FieldList<ScrDungeon>& f);

private:
    bg::Object* Place(const bg::TemplateRef& tmpl, const Cell& cell, float heading);
};
