#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

// The hub played through the real executable, driven only by a pointer: from a fresh save the player
// starts in the hub and walks straight ahead into the dungeon entrance.

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

class HubWalkTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("bg_hub_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
        MakeContent();
    }
    void TearDown() override { fs::remove_all(dir); }

    // The game's content with the hub laid out in the world, whether or not scene.json places it yet.
    void MakeContent() {
        const fs::path content = dir / "content";
        fs::create_directories(content);
        for (const auto& entry : fs::directory_iterator(BLASTGRID_CONTENT_DIR))
            if (entry.path().filename() != "scene.json")
                fs::create_directory_symlink(entry.path(), content / entry.path().filename());
        std::ifstream in(fs::path(BLASTGRID_CONTENT_DIR) / "scene.json");
        json scene = json::parse(in);
        for (json& root : scene["roots"]) {
            if (root["name"] != "World") continue;
            json children = json::array();
            bool placed = false;
            for (const json& c : root["children"]) {
                if (c.value("template", "") == "Hub") placed = true;
                if (c["name"] != "Ground") children.push_back(c);
            }
            if (!placed) children.push_back({{"template", "Hub"}, {"name", "Hub"}});
            root["children"] = children;
        }
        std::ofstream(content / "scene.json") << scene.dump();
    }
    json Play(int frames, const std::string& timeline) {
        std::string command = std::string("ALSOFT_DRIVERS=null ") + BLASTGRID_EXE +
                              " --headless --fixed-dt 0.0166666667 --frames " + std::to_string(frames) +
                              " --content " + (dir / "content").string() + " --data-dir " +
                              (dir / "data").string() + " --print-state";
        if (!timeline.empty()) {
            const fs::path file = dir / "timeline.txt";
            std::ofstream(file) << timeline;
            command += " --input " + file.string();
        }
        command += " 2>/dev/null";
        FILE* pipe = popen(command.c_str(), "r");
        std::string out;
        char buffer[4096];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            out.append(buffer, n);
        EXPECT_EQ(WEXITSTATUS(pclose(pipe)), 0);
        return json::parse(out);
    }

    fs::path dir;
};

// Pressed in the joystick area at the bottom of the 720 x 1280 screen and dragged up: walk towards +z.
const char* const kWalkAhead =
    "5 down 360 300\n"
    "6 move 360 340\n"
    "7 move 360 420\n"
    "300 up 360 420\n";

TEST_F(HubWalkTest, WalkingStraightAheadFromTheStartEntersTheDungeon) {
    const json idle = Play(240, "");
    EXPECT_EQ(idle["GameTypeIndex"], "World");
    EXPECT_EQ(idle["GameStateIndex"], "Play");

    const json walked = Play(240, kWalkAhead);
    EXPECT_EQ(walked["GameTypeIndex"], "Dungeon");
    EXPECT_EQ(walked["World"], 1);
}

}  // namespace
