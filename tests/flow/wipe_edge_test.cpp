/*
 * Checks that a strip follows the boundary of a vertically filled cover image. ScrWipeEdge sits on
 * the strip's own object and turns the cover's fill settings into the strip's anchors, flip and
 * visibility. One scene serves all the cases, so a frame must run after each change before the
 * results are read.
 */
#include "flow/wipe_edge.h"

#include "platform/time.h"

#include <gtest/gtest.h>

namespace {

// The bombs ride the cover's edge whichever way it fills, point into the part still uncovered, and vanish
// on a bare or a full screen.
TEST(WipeEdgeTest, TheEdgeRidesTheCoversBoundaryAndPointsAwayFromIt) {
    bg::GameTime() = bg::Time{};
    bg::Scene scene;
    scene.MakeCurrent();
    bg::Object* cover = scene.CreateObject("Cover");
    cover->Add<bg::UiRect>();
    auto* image = cover->Add<bg::UiImage>();
    image->type = bg::ImageType::Filled;
    image->fillMethod = bg::FillMethod::Vertical;
    bg::Object* edge = scene.CreateObject("Edge", cover);
    auto* rect = edge->Add<bg::UiRect>();
    auto* strip = edge->Add<bg::UiImage>();
    auto* wipe = edge->Add<ScrWipeEdge>();
    wipe->Cover = image;
    wipe->Edge = strip;
    struct Case {
        int origin;
        float amount;
        bool shown;
        float at, flip;
    };
    // With origin 0 the edge lies at the fill amount, 0.3; with origin 1 it lies at 1 - 0.3 = 0.7
    // and is flipped. The zeros in the hidden cases are not compared.
    const Case cases[] = {{0, 0.3f, true, 0.3f, 1}, {1, 0.3f, true, 0.7f, -1}, {0, 0, false, 0, 0},
                          {1, 1, false, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "origin " << c.origin << ", amount " << c.amount);
        image->fillOrigin = c.origin;
        image->fillAmount = c.amount;
        scene.RunFrame(1.0 / 60);
        EXPECT_EQ(strip->enabled, c.shown);
        if (!c.shown) continue;
        EXPECT_FLOAT_EQ(rect->anchorMin.y, c.at);
        EXPECT_FLOAT_EQ(rect->anchorMax.y, c.at);
        EXPECT_EQ(rect->scale.y, c.flip);
    }
    image->fillMethod = bg::FillMethod::Horizontal;
    // Half filled, so the amount by itself would show the strip and the fill method is what hides
    // it.
    image->fillAmount = 0.5f;
    scene.RunFrame(1.0 / 60);
    EXPECT_FALSE(strip->enabled) << "a sideways wipe has no bombs to ride its edge";
}

}  // namespace
