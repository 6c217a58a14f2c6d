#include "app/game_run.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// The real executable, headless at 720 x 1280 on the shipped content, driven by pointer and key timelines.
class SettingsPlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = game_run::TestFolder("bg_settings_play");
        fs::create_directories(dir / "data");
        game_run::SaveAt(dir / "data", 0);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs `frames` frames with the timeline given as text; returns the printed state.
    json Play(int frames, const std::string& timeline = "", const std::string& flags = "") {
        std::string extra = flags;
        if (!timeline.empty()) {
            const fs::path file = dir / ("timeline" + std::to_string(runs++) + ".txt");
            std::ofstream(file) << timeline;
            extra += " --input " + file.string();
        }
        return game_run::Play(dir / "data", frames, extra);
    }

    // Taps at reference positions on the 720 x 1280 screen (y from the bottom): the gear, a toggle, OK.
    static constexpr const char* kOpen = "10 down 652 1204\n11 up 652 1204\n";
    static constexpr const char* kMusic = "40 down 526 720\n41 up 526 720\n";
    static constexpr const char* kTarget = "50 down 526 480\n51 up 526 480\n";
    static constexpr const char* kClose = "70 down 360 344\n71 up 360 344\n";

    fs::path dir;
    int runs = 0;
};

TEST_F(SettingsPlayTest, TogglesSurviveARestartOnceThePanelIsClosed) {
    const json during = Play(100, std::string(kOpen) + kMusic + kTarget + kClose);
    EXPECT_EQ(during["GameStateIndex"], "Play");
    EXPECT_EQ(during["Music"], false);
    EXPECT_EQ(during["TargetVisibility"], false);
    const json after = Play(2);
    EXPECT_EQ(after["Music"], false);
    EXPECT_EQ(after["TargetVisibility"], false);
    EXPECT_EQ(after["Sound"], true);
    EXPECT_EQ(after["Vibration"], true);
}

TEST_F(SettingsPlayTest, TogglesAreLostWhenTheProcessEndsWithThePanelOpen) {
    const json during = Play(60, std::string(kOpen) + kMusic);
    EXPECT_EQ(during["GameStateIndex"], "Settings");
    EXPECT_EQ(during["Music"], false);
    EXPECT_EQ(Play(2)["Music"], true);
}

TEST_F(SettingsPlayTest, DebugKeysOnlyWithTheDebugFlag) {
    const std::string twiceC = "5 key C\n6 key C\n";
    EXPECT_EQ(Play(10, twiceC, "--debug")["Credit"], 2100);
    // Never saved: a fresh run has the saved credit back.
    EXPECT_EQ(Play(2)["Credit"], 100);
    EXPECT_EQ(Play(10, twiceC)["Credit"], 100);

    const json skipped = Play(10, "5 key L\n", "--debug");
    EXPECT_EQ(skipped["DungeonLevel"], 1);
    EXPECT_EQ(skipped["GameTypeIndex"], "World");

    const json reset = Play(10, "3 key C\n4 key L\n6 key I\n", "--debug");
    EXPECT_EQ(reset["Credit"], 100);
    EXPECT_EQ(reset["DungeonLevel"], 0);
}

TEST_F(SettingsPlayTest, ReloadKeyBuildsTheSceneAgain) {
    // The frame-time label starts over with the new scene: two frames after the reload it holds about a
    // fifth of the frame time, against nearly all of it in a run without the key.
    const fs::path dump = dir / "scene.json";
    auto smoothed = [&](const std::string& timeline) {
        Play(60, timeline, "--debug --dump-scene " + dump.string());
        float value = -1;
        std::function<void(const json&)> walk = [&](const json& o) {
            for (const auto& c : o["components"])
                if (c["type"] == "ScrDEBUG") value = c["DELTATIME"].get<float>();
            for (const auto& child : o["children"])
                walk(child);
        };
        const json scene = json::parse(std::ifstream(dump));
        for (const auto& o : scene["objects"])
            walk(o);
        return value;
    };
    EXPECT_GT(smoothed(""), 0.9f / 60);
    const float reloaded = smoothed("57 key R\n");
    EXPECT_GT(reloaded, 0);
    EXPECT_LT(reloaded, 0.3f / 60);
}

}  // namespace

namespace {

// The HUD's level label and score display as the scene's own load sets them up, from the saved level.
TEST_F(SettingsPlayTest, HudLabelFollowsTheSavedLevel) {
    struct Case {
        int level;
        const char* label;
        bool score;
    };
    for (const Case& c : {Case{0, "Home", false}, Case{9, "Lv.  2 - 2", true}}) {
        SCOPED_TRACE(c.label);
        Variable::ResetToStartValues();
        Game::Initialise();
        Variable::DungeonLevel = c.level;
        ASSERT_TRUE(Game::Save());
        const fs::path dump = dir / "scene.json";
        Play(3, "", "--dump-scene " + dump.string());
        const json scene = json::parse(std::ifstream(dump));
        std::string label;
        bool scoreShown = false;
        std::function<void(const json&, const std::string&)> walk = [&](const json& o,
                                                                        const std::string& path) {
            const std::string here = path + "/" + o["name"].get<std::string>();
            for (const auto& comp : o["components"])
                if (here == "/Canvas/Hud/Level/Text" && comp["type"] == "UiText") label = comp["Text"];
            if (here == "/Canvas/Hud/Score") scoreShown = o["active"].get<bool>();
            for (const auto& child : o["children"])
                walk(child, here);
        };
        for (const auto& o : scene["objects"])
            walk(o, "");
        EXPECT_EQ(label, c.label);
        EXPECT_EQ(scoreShown, c.score);
    }
}

}  // namespace
