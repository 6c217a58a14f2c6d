#include "dungeon/surroundings.h"

#include <gtest/gtest.h>

namespace {

// The patches must meet the outer walls exactly on both sides and never reach into the grid, whatever the
// grid's width (an odd number of cells is never a whole number of two-cell patches).
TEST(SurroundingsTest, PatchEdgesMeetTheGridAndReachOutwards) {
    struct Case {
        float low, high, reachLow, reachHigh;
    };
    const Case cases[] = {{-0.4f, 5.2f, 8, 8}, {-0.4f, 11.6f, 6.4f, 16}, {-0.4f, 0.4f, 1, 0}, {2, 3.6f, 0, 3.3f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.low << " to " << c.high);
        int begin = -1, end = -1;
        const std::vector<float> e = ScrSurroundings::Edges(c.low, c.high, 1.6f, c.reachLow, c.reachHigh, &begin, &end);
        ASSERT_GE(begin, 0);
        ASSERT_GT(end, begin);
        ASSERT_LT(end, static_cast<int>(e.size()));
        EXPECT_FLOAT_EQ(e[static_cast<size_t>(begin)], c.low);
        EXPECT_FLOAT_EQ(e[static_cast<size_t>(end)], c.high);
        for (size_t i = 1; i < e.size(); ++i) {
            EXPECT_GT(e[i], e[i - 1]);
            EXPECT_LE(e[i] - e[i - 1], 1.6f + 1e-4f);
        }
        EXPECT_LE(e.front(), c.low - c.reachLow + 1e-4f);
        EXPECT_GE(e.back(), c.high + c.reachHigh - 1e-4f);
    }
}

}  // namespace
