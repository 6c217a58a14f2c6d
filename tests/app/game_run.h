#pragma once

// Drives the real executable as a player or a script would, and reads back what it prints and dumps.

#include "core/game.h"
#include "core/variable.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace game_run {

namespace fs = std::filesystem;
using nlohmann::json;

struct Result {
    int status = -1;
    std::string out, err;
};

// Runs blastgrid with these arguments, without a sound device or standard input; captures both outputs.
// `environment` goes before the command, as `env` takes it ("-u NAME", "NAME=value").
inline Result Run(const std::string& args, const std::string& environment = "") {
    const fs::path errFile = fs::temp_directory_path() / ("bg_run_err_" + std::to_string(::getpid()));
    const std::string command = "env " + environment + " ALSOFT_DRIVERS=null " + BLASTGRID_EXE + " " + args + " 2>" +
                                errFile.string() + " </dev/null";
    Result r;
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        r.out.append(buffer, n);
    const int raw = pclose(pipe);
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream err(errFile);
    r.err.assign(std::istreambuf_iterator<char>(err), {});
    fs::remove(errFile);
    return r;
}

// An empty folder of this process and test, for its data and dumps.
inline fs::path TestFolder(const std::string& prefix) {
    const fs::path dir =
        fs::temp_directory_path() / (prefix + "_" + std::to_string(::getpid()) + "_" +
                                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// A fresh save at this level in folder; `prepare` may set more of Variable before it is written.
inline void SaveAt(const fs::path& folder, int level, const std::function<void()>& prepare = {}) {
    Variable::ResetToStartValues();
    Game::SetDataFolder(folder);
    Game::Initialise();
    Variable::DungeonLevel = level;
    if (prepare) prepare();
    ASSERT_TRUE(Game::Save());
}

// A headless run of `frames` frames at 60 a second on the data folder; returns the printed state and, when
// scene is given, the dumped scene.
inline json Play(const fs::path& data, int frames, const std::string& extra = "", json* scene = nullptr) {
    std::string args = "--headless --fixed-dt 0.0166666667 --frames " + std::to_string(frames) +
                       " --data-dir " + data.string() + " --print-state " + extra;
    const fs::path dump = data / "dump.json";
    if (scene) args += " --dump-scene " + dump.string();
    const Result r = Run(args);
    EXPECT_EQ(r.status, 0) << r.err;
    if (scene) {
        std::ifstream in(dump);
        *scene = json::parse(in);
    }
    return json::parse(r.out);
}

// The dumped object at a path of names from a root ("World/Hub/TrainingArea/Gate"), or null.
inline const json* FindObject(const json& scene, const std::string& path) {
    const json* found = nullptr;
    const json* level = &scene["objects"];
    size_t from = 0;
    while (from <= path.size()) {
        const size_t to = std::min(path.find('/', from), path.size());
        const std::string name = path.substr(from, to - from);
        found = nullptr;
        for (const json& o : *level)
            if (o["name"] == name) found = &o;
        if (!found) return nullptr;
        level = &(*found)["children"];
        from = to + 1;
    }
    return found;
}

inline std::string Timeline(const std::string& fixture) {
    return std::string(" --input ") + BLASTGRID_FIXTURES_DIR + "/timelines/" + fixture;
}

}  // namespace game_run
