// Rendered frames of real stages and of the hub, judged as a player would see them: no stretch of one flat colour.

#include "app/game_run.h"
#include "platform/image_file.h"

namespace {

using namespace game_run;

// A flat plane of one colour (the void around a stage, an unbroken floor) is what a frame must not show:
// lit, shaded and dressed surfaces never share one exact colour over a quarter of the screen.
TEST(StageLookTest, NoExactColourCoversAQuarterOfAStageFrame) {
    struct Case {
        const char* what;
        int level;
    };
    // A save at level 8 starts in the hub, whose lawn is the widest stretch of one ground there is.
    const Case cases[] = {{"boss stage of the meadow", 7}, {"volcano stage", 27}, {"hub", 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path folder = TestFolder("bg_look") / std::to_string(c.level);
        fs::create_directories(folder);
        SaveAt(folder, c.level);
        const fs::path shot = folder / "frame.png";
        const Result r = game_run::Run("--size 720x1280 --fixed-dt 0.0166666667 --frames 30 --log-level error --data-dir " +
                             folder.string() + " --screenshot " + shot.string());
        ASSERT_EQ(r.status, 0) << r.err;
        bg::Picture image;
        std::string error;
        if (!bg::ReadImage(shot, &image, &error)) GTEST_SKIP() << "no rendered frame here: " << r.err;
        uint32_t rgb = 0;
        const float share = bg::LargestColourShare(image, &rgb);
        EXPECT_LE(share, 0.25f) << "colour #" << std::hex << rgb << " covers " << std::dec << share * 100
                                << " % of the frame";
    }
}

}  // namespace
