/*
 * Lays a frame of ground patches around the grid once at start. Edges cuts each axis into patch
 * borders and reports which of them span the grid; OnStart walks the two border lists, leaves out
 * the patches under the grid and puts a tile, and sometimes a prop, on each of the others. The
 * choices for a patch come from bits of one Hash value. The theme index picks the block of tiles
 * and props, the backdrop and the colours.
 */
#include "dungeon/surroundings.h"

#include "core/variable.h"
#include "dungeon/dungeon.h"
#include "platform/render.h"
#include "platform/scene.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// A fixed hash of a patch's place: the same stage size dresses the same way every time, without drawing
// from the generator that lays the stage out.
uint32_t Hash(int i, int j, uint32_t salt) {
    // Negative patch indexes become large unsigned numbers and the products wrap, both well
    // defined, so patches on the low sides of the grid hash like the others.
    uint32_t h = static_cast<uint32_t>(i) * 73856093u ^ static_cast<uint32_t>(j) * 19349663u ^ salt * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return h;
}

// Maps the low 16 bits to 0 to 1, both ends included. Callers shift the hash first, so that each
// choice reads from a different place in it.
float Unit(uint32_t h) { return static_cast<float>(h & 0xffffu) / 65535.0f; }

}  // namespace

void ScrSurroundings::Describe(bg::FieldList<ScrSurroundings>& f) {
    f.Add("Dungeon", &ScrSurroundings::Dungeon).Required();
    // OnStart indexes these lists by theme and dereferences the entries unchecked, so it leans on
    // the counts and Required here.
    f.Add("Tiles", &ScrSurroundings::Tiles).Count(ScrDungeon::kThemeCount * kTilesPerTheme).Required();
    f.Add("Props", &ScrSurroundings::Props).Count(ScrDungeon::kThemeCount * kPropsPerTheme).Required();
    f.Add("Backdrops", &ScrSurroundings::Backdrops).Count(ScrDungeon::kThemeCount).Required();
    f.Add("SkyColors", &ScrSurroundings::SkyColors).Count(ScrDungeon::kThemeCount);
    f.Add("AmbientColors", &ScrSurroundings::AmbientColors).Count(ScrDungeon::kThemeCount);
    // Edges divides by TileSize, so zero must not get through.
    f.Add("TileSize", &ScrSurroundings::TileSize).Above(0.0f);
    f.Add("Reach", &ScrSurroundings::Reach);
    f.Add("NearRings", &ScrSurroundings::NearRings).Min(0);
    f.Add("PropChance", &ScrSurroundings::PropChance).Range(0.0f, 1.0f);
    f.Add("FogStart", &ScrSurroundings::FogStart).Min(0.0f);
    f.Add("FogEnd", &ScrSurroundings::FogEnd).Min(0.0f);
    f.Add("FogAmount", &ScrSurroundings::FogAmount).Range(0.0f, 1.0f);
}

std::vector<float> ScrSurroundings::Edges(float low, float high, float size, float reachLow, float reachHigh,
                                          int* innerBegin, int* innerEnd) {
    std::vector<float> edges;
    // Rounded up, so the ground reaches at least as far as asked: 8 at size 1.6 gives 5 patches.
    const int before = static_cast<int>(std::ceil(reachLow / size));
    for (int k = before; k >= 1; --k) edges.push_back(low - static_cast<float>(k) * size);
    *innerBegin = static_cast<int>(edges.size());
    // The small slack keeps a rounding error from adding a patch: a span of 7.0001 sizes is cut in
    // 7, not 8. The pieces are then fitted evenly to the span.
    const int across = std::max(1, static_cast<int>(std::ceil((high - low) / size - 1e-3f)));
    for (int k = 0; k < across; ++k) edges.push_back(low + (high - low) * static_cast<float>(k) / static_cast<float>(across));
    *innerEnd = static_cast<int>(edges.size());
    const int after = static_cast<int>(std::ceil(reachHigh / size));
    // Starts at 0 because the loop above stops short of high. Low 0, high 3.2, size 1.6 and a
    // reach of 1.6 both ways give -1.6, 0, 1.6, 3.2, 4.8, with the inner range from 1 up to but
    // not including 3.
    for (int k = 0; k <= after; ++k) edges.push_back(high + static_cast<float>(k) * size);
    return edges;
}

void ScrSurroundings::OnStart() {
    const ScrDungeon* dungeon = Dungeon ? Dungeon->Get<ScrDungeon>() : nullptr;
    if (!dungeon) return;
    const int theme = ScrDungeon::ThemeIndex();
    const float cell = Variable::CellSize;
    // The grid's cells run from 0 to 2 GridSize; the outer walls' faces sit half a cell further out.
    const float x0 = -0.5f * cell, x1 = (2 * dungeon->GridSize.x + 0.5f) * cell;
    const float z0 = -0.5f * cell, z1 = (2 * dungeon->GridSize.y + 0.5f) * cell;

    if (bg::Camera* camera = bg::Camera::Main()) {
        camera->background = SkyColors[static_cast<size_t>(theme)];
        camera->fogStart = FogStart;
        camera->fogEnd = FogEnd;
        camera->fogAmount = FogAmount;
    }
    bg::GetRenderEnvironment().ambientColor = AmbientColors[static_cast<size_t>(theme)];

    int xb = 0, xe = 0, zb = 0, ze = 0;
    const std::vector<float> xs = Edges(x0, x1, TileSize, Reach.x, Reach.y, &xb, &xe);
    const std::vector<float> zs = Edges(z0, z1, TileSize, Reach.z, Reach.w, &zb, &ze);
    bg::Scene* scene = GetObject().GetScene();
    const auto tile = [&](int k) -> const bg::Object& {
        return *Tiles[static_cast<size_t>(theme * kTilesPerTheme + k)].Get();
    };
    const auto prop = [&](int k) -> const bg::Object& {
        return *Props[static_cast<size_t>(theme * kPropsPerTheme + k)].Get();
    };
    for (int j = 0; j + 1 < static_cast<int>(zs.size()); ++j) {
        for (int i = 0; i + 1 < static_cast<int>(xs.size()); ++i) {
            const bool insideX = i >= xb && i < xe, insideZ = j >= zb && j < ze;
            if (insideX && insideZ) continue;
            // Rings counted outward from the walls: 1 for the patches that touch them.
            const int ringX = i < xb ? xb - i : (i >= xe ? i - xe + 1 : 0);
            const int ringZ = j < zb ? zb - j : (j >= ze ? j - ze + 1 : 0);
            // The larger count wins, so a patch diagonal to the grid's corner is still ring 1,
            // while one 3 out in x and level with the grid is ring 3.
            const int ring = std::max(ringX, ringZ);
            const bool near = ring <= NearRings;
            // Indexes count from the grid's corner, not from the start of the lists, so a longer
            // Reach adds patches without changing those already there.
            const uint32_t h = Hash(i - xb, j - zb, static_cast<uint32_t>(theme));
            const float w = xs[static_cast<size_t>(i) + 1] - xs[static_cast<size_t>(i)];
            const float d = zs[static_cast<size_t>(j) + 1] - zs[static_cast<size_t>(j)];
            const bg::Vec3 centre(0.5f * (xs[static_cast<size_t>(i)] + xs[static_cast<size_t>(i) + 1]), 0,
                                  0.5f * (zs[static_cast<size_t>(j)] + zs[static_cast<size_t>(j) + 1]));
            // Quarter turns keep the square patches seamless while their flecks vary.
            const float heading = static_cast<float>((h >> 20) & 3u) * 90.0f;
            bg::Object* patch = scene->Instantiate(tile((near ? 0 : 2) + static_cast<int>((h >> 8) & 1u)), centre,
                                                   bg::Vec3(0, heading, 0), &GetObject());
            // An odd number of quarter turns lays the tile's local x along world z, so width and
            // depth trade places in the scale.
            const bool turned = ((h >> 20) & 1u) != 0;
            patch->GetTransform().localScale =
                bg::Vec3((turned ? d : w) / TileSize, 1, (turned ? w : d) / TileSize);
            // The near side passes under the camera and the joystick: fewer props there, and only small ones, so
            // nothing looms over the play. Elsewhere small props crowd the walls and large ones stand further out.
            const bool nearSide = j < zb;
            // A touch of brightness per patch, so neighbouring patches of one shade still differ.
            if (auto* renderer = patch->Get<bg::MeshRenderer>()) {
                const float tint = 0.92f + 0.08f * Unit(h >> 14);
                renderer->color = bg::Color(tint, tint, tint, 1);
            }
            // At a PropChance of 0.25 the near side gets a prop on about one patch in eight, the
            // other sides on one in four.
            if (Unit(h >> 3) >= (nearSide ? 0.5f * PropChance : PropChance)) continue;
            const int kind = (ring <= 1 || nearSide ? 0 : 2) + static_cast<int>((h >> 24) & 1u);
            const bg::Vec3 jitter((Unit(h >> 11) - 0.5f) * 0.5f * w, 0, (Unit(h >> 17) - 0.5f) * 0.5f * d);
            scene->Instantiate(prop(kind), centre + jitter, bg::Vec3(0, Unit(h >> 5) * 360.0f, 0), &GetObject());
        }
    }
    scene->Instantiate(*Backdrops[static_cast<size_t>(theme)].Get(),
                       bg::Vec3(0.5f * (x0 + x1), 0, z1 + Reach.w), bg::Vec3(0, 0, 0), &GetObject());
}
