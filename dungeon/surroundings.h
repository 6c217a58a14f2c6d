#pragma once

#include "platform/fields.h"

#include <vector>

// Dresses the world past a stage's outer walls in the stage's theme, so no frame shows an empty plane:
// ground patches out to Reach on every side, props scattered over them, a backdrop beyond the far side,
// and the theme's sky (the colour the far ground fades into, through a haze) and ambient light. Runs once at start, after
// the generator has sized the grid. Presentation only: nothing here has a collider or touches the shared
// random generator, so layouts and timelines are the same with or without it.
class ScrSurroundings : public bg::Component {
public:
    static constexpr const char* kTypeName = "ScrSurroundings";
    static constexpr int kTilesPerTheme = 4;  // two near the walls, two further out
    static constexpr int kPropsPerTheme = 4;  // two small, two large

    bg::ObjectRef Dungeon;
    std::vector<bg::TemplateRef> Tiles;  // theme t: Tiles[4t .. 4t + 3]
    std::vector<bg::TemplateRef> Props;  // theme t: Props[4t .. 4t + 3]
    std::vector<bg::TemplateRef> Backdrops;
    std::vector<bg::Color> SkyColors;
    std::vector<bg::Color> AmbientColors;
    float TileSize = 1.6f;
    // World units past the walls: left, right, near (towards the camera) and far.
    bg::Vec4 Reach{8, 8, 6.4f, 16};
    int NearRings = 2;
    float PropChance = 0.25f;
    // The haze toward the sky colour at the far edge: distances from the camera and its full amount.
    float FogStart = 17;
    float FogEnd = 30;
    float FogAmount = 0.55f;

    void OnStart() override;

    // The patches' edges along one axis: outward from the grid's low edge, the grid's span cut into whole
    // patches, outward from its high edge. `inner` receives the index range of the grid's own span.
    static std::vector<float> Edges(float low, float high, float size, float reachLow, float reachHigh,
                                     int* innerBegin, int* innerEnd);

    static void Describe(bg::FieldList<ScrSurroundings>& f);
};
