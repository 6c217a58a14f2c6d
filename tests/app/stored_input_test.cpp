// What a player's disk, a script or a hostile tester can hand the executable: saves with values the game
// cannot use, special files, odd paths and outputs that cannot be written. None may crash, hang or be
// reported as success.

#include "app/game_run.h"
#include "core/game.h"
#include "core/variable.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using game_run::Result;

// Runs a shell line with the executable in place of "@", under a time limit so a hang fails the test
// (status 124) instead of stalling the suite. Standard output goes where the line says.
Result Shell(const std::string& line, const fs::path& dir) {
    std::string command = line;
    command.replace(command.find('@'), 1, std::string("timeout 60 ") + BLASTGRID_EXE);
    const fs::path out = dir / "out.txt", err = dir / "err.txt";
    const std::string full = "cd " + dir.string() + " && ALSOFT_DRIVERS=null " + command + " 2>" + err.string() +
                             (line.find('>') == std::string::npos ? " >" + out.string() : "") + " </dev/null";
    const int raw = std::system(full.c_str());
    Result r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream o(out), e(err);
    r.out.assign(std::istreambuf_iterator<char>(o), {});
    r.err.assign(std::istreambuf_iterator<char>(e), {});
    return r;
}

class StoredInputTest : public ::testing::Test {
protected:
    void SetUp() override { dir = game_run::TestFolder("bg_stored"); }
    void TearDown() override { fs::remove_all(dir); }
    std::string Args() const { return " --headless --frames 20 --print-state --data-dir " + dir.string(); }
    fs::path dir;
};

TEST_F(StoredInputTest, SavedValuesTheGameCannotUseStillStartAGame) {
    struct Case {
        const char* what;
        void (*set)();
        const char* member;
        int expected;
    };
    const Case cases[] = {
        {"negative level off the world start", [] { Variable::DungeonLevel = -3; }, "DungeonLevel", 0},
        {"level past any world", [] { Variable::DungeonLevel = 2147483647; }, "DungeonLevel", 999'999'999},
        {"character past the array", [] { Variable::Character = 1000; }, "Character", 0},
        {"vehicle below the array", [] { Variable::Vehicle = -7; }, "Vehicle", 0},
        {"negative blast range in a stage", [] {
             Variable::DungeonLevel = 3;
             Variable::BlastRange = -100;
         }, "BlastRange", 0},
    };
    for (const Case& c : cases) {
        game_run::SaveAt(dir, 0, c.set);
        const Result r = Shell("@" + Args(), dir);
        ASSERT_EQ(r.status, 0) << c.what << "\n" << r.err;
        EXPECT_NE(r.err.find("save: "), std::string::npos) << c.what << ": the reading is logged\n" << r.err;
        const nlohmann::json state = nlohmann::json::parse(r.out);
        EXPECT_EQ(state[c.member], c.expected) << c.what;
    }
}

TEST_F(StoredInputTest, HarvestTimesThatAreNotTextPrintReplaced) {
    game_run::SaveAt(dir, 0, [] { Variable::TreeHarvestTime[2] = "12/1/2026 \xff\xfe PM"; });
    const Result r = Shell("@" + Args(), dir);
    ASSERT_EQ(r.status, 0) << r.err;
    const nlohmann::json state = nlohmann::json::parse(r.out);
    EXPECT_EQ(state["TreeHarvestTime"][2], "12/1/2026 \xef\xbf\xbd\xef\xbf\xbd PM");
}

TEST_F(StoredInputTest, APipeAtTheSaveIsSetAsideLikeAnUnreadableFile) {
    ASSERT_EQ(::mkfifo((dir / "Save.dat").c_str(), 0600), 0);
    const Result r = Shell("@" + Args(), dir);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("not a regular file"), std::string::npos) << r.err;
    EXPECT_TRUE(fs::is_regular_file(dir / "Save.dat"));
    EXPECT_EQ(nlohmann::json::parse(r.out)["Credit"], 100);
}

TEST_F(StoredInputTest, OutputAndPathFaultsAreErrors) {
    fs::create_directories(dir / "folder");
    struct Case {
        std::string line;
        int status;
        std::string error;  // the first line on stderr starts with it
    };
    const std::string data = " --data-dir " + dir.string();
    const Case cases[] = {
        {"@ --headless --frames 2 --print-state" + data + " >/dev/full", 1, "output: cannot write to standard output"},
        {"@ --headless --frames 2 --print-state" + data + " >&-", 1,
         "output: cannot write to standard output: it is closed"},
        {"@ --headless --frames 2" + data + " --input " + (dir / "folder").string(), 1,
         "input: cannot read " + (dir / "folder").string() + ": it is a folder"},
        {"@ --headless --frames 2 --data-dir ''", 2, "blastgrid: --data-dir: expected a path, got \"\""},
        {"@ --headless --frames 2" + data + " --dump-scene ''", 2,
         "blastgrid: --dump-scene: expected a path, got \"\""},
    };
    for (const Case& c : cases) {
        const Result r = Shell(c.line, dir);
        EXPECT_EQ(r.status, c.status) << c.line << "\n" << r.err;
        EXPECT_EQ(r.err.substr(0, c.error.size()), c.error) << c.line << "\n" << r.err;
    }
    // A closed standard output never lends its number to the save file.
    std::ifstream save(dir / "Save.dat", std::ios::binary);
    std::string error;
    EXPECT_TRUE(Game::Decode({std::istreambuf_iterator<char>(save), {}}, &error)) << error;
}

}  // namespace
