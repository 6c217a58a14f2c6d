// The game as a player starts it: the real executable, rendered offscreen at 720 x 1280, one process per
// iteration. Reports the process's wall time and its peak resident memory (the kernel's own figure for
// the finished child), for each quality preset:
//   BM_RenderedStart/<preset>/<folder>: start to exit after the first presented frame, in a data folder
//     made fresh for each run or kept warm across runs;
//   BM_RenderedStage/<preset>: a saved game on level 13 (a large stage) entered and played for 20
//     frames;
//   BM_RenderedSession/<preset>: a player's session from a fresh start: the bot (--autoplay) visits the shop,
//     then plays world 1's first two stages and the wipes between them, 2,400 frames of a fixed 1/60 s
//     (BLASTGRID_SESSION_FRAMES sets fewer, as the suite's smoke run does). Memory a session gathers —
//     what the driver keeps for frames queued, buffers freed out of order — shows only here. Also reports
//     the stages the bot cleared, so a session that went wrong is seen.
// Software GL (llvmpipe) is what this measures on a machine without a GPU; LP_NUM_THREADS=2 unless set.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

const fs::path kFixtures = fs::path(BLASTGRID_CONTENT_DIR).parent_path() / "tests" / "fixtures";

struct Run {
    bool ok = false;
    double seconds = 0;
    double peakMiB = 0;
};

// Runs the game with these arguments, its output thrown away (its log written to errors when given).
Run RunGame(const std::vector<std::string>& args, const fs::path& errors = {}) {
    std::vector<std::string> argv = {BLASTGRID_EXE};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> raw;
    for (auto& a : argv)
        raw.push_back(a.data());
    raw.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, errors.empty() ? "/dev/null" : errors.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    Run run;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, raw[0], &files, nullptr, raw.data(), environ);
    posix_spawn_file_actions_destroy(&files);
    if (spawned != 0) return run;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return run;
    run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    run.peakMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

// Unless set: OpenAL's null device, so a machine without a sound card still counts the AL context (a
// failed device would fall back to the silent one and peak ~8 MB lower).
void Environment() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("LP_NUM_THREADS", "2", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
}

fs::path MakeFolder() {
    std::string pattern = (fs::temp_directory_path() / "bg_start_XXXXXX").string();
    if (!mkdtemp(pattern.data())) return {};
    return pattern;
}

std::vector<std::string> Common(const fs::path& data, const char* preset, int frames) {
    return {"--data-dir", data.string(), "--size", "720x1280", "--quality", preset,
            "--frames", std::to_string(frames), "--fixed-dt", "0.0166666667"};
}

// The program's first run is untimed (it fills the driver's shader cache and the page cache); then one
// process an iteration.
template <typename MakeArgs>
void Measure(benchmark::State& state, MakeArgs makeArgs) {
    Environment();
    static const bool started = RunGame(makeArgs()).ok;
    if (!started) {
        state.SkipWithError("the game did not run (is a GL driver there?)");
        return;
    }
    double peak = 0;
    for (auto _ : state) {
        const Run run = RunGame(makeArgs());
        if (!run.ok) {
            state.SkipWithError("the game failed");
            return;
        }
        state.SetIterationTime(run.seconds);
        peak = std::max(peak, run.peakMiB);
    }
    state.counters["peak_rss_MiB"] = peak;
}

void BM_RenderedStart(benchmark::State& state, const char* preset, bool fresh) {
    const fs::path warm = MakeFolder();
    std::vector<fs::path> made;
    Measure(state, [&] {
        fs::path data = warm;
        if (fresh) made.push_back(data = MakeFolder());
        return Common(data, preset, 1);
    });
    std::error_code ec;
    fs::remove_all(warm, ec);
    for (const auto& f : made)
        fs::remove_all(f, ec);
}

void BM_RenderedStage(benchmark::State& state, const char* preset) {
    const fs::path data = MakeFolder();
    Measure(state, [&] {
        std::error_code ec;
        fs::copy_file(kFixtures / "save" / "level13.dat", data / "Save.dat", fs::copy_options::overwrite_existing,
                      ec);
        auto args = Common(data, preset, 20);
        args.push_back("--input");
        args.push_back((kFixtures / "timelines" / "tap_start_cell.txt").string());
        return args;
    });
    std::error_code ec;
    fs::remove_all(data, ec);
}

// The bot's "N stages cleared" line in the game's log; -1 when there is none.
int StagesCleared(const fs::path& log) {
    std::ifstream in(log);
    std::string line;
    int cleared = -1;
    while (std::getline(in, line))
        if (const size_t at = line.find(" stages cleared"); line.rfind("autoplay: ", 0) == 0 && at != std::string::npos)
            cleared = std::atoi(line.c_str() + 10);
    return cleared;
}

void BM_RenderedSession(benchmark::State& state, const char* preset) {
    const char* framesSet = std::getenv("BLASTGRID_SESSION_FRAMES");
    const int frames = framesSet ? std::max(1, std::atoi(framesSet)) : 2400;
    Environment();
    const fs::path scratch = MakeFolder();
    const fs::path log = scratch / "game.log";
    int run = 0;
    const auto args = [&] {
        // A fresh folder each run: no save, so the game starts in the hub as a new player's does.
        const fs::path data = scratch / std::to_string(run++);
        fs::create_directory(data);
        auto a = Common(data, preset, frames);
        a.push_back("--autoplay");
        return a;
    };
    if (!RunGame(args()).ok) {
        state.SkipWithError("the game did not run (is a GL driver there?)");
        return;
    }
    double peak = 0;
    int cleared = 0;
    for (auto _ : state) {
        const Run r = RunGame(args(), log);
        if (!r.ok) {
            state.SkipWithError("the game failed");
            break;
        }
        state.SetIterationTime(r.seconds);
        peak = std::max(peak, r.peakMiB);
        cleared = StagesCleared(log);
    }
    state.counters["peak_rss_MiB"] = peak;
    state.counters["stages_cleared"] = cleared;
    std::error_code ec;
    fs::remove_all(scratch, ec);
}

#define START_BENCH(preset)                                                    \
    BENCHMARK_CAPTURE(BM_RenderedStart, preset##_fresh, #preset, true)         \
        ->UseManualTime()                                                      \
        ->Unit(benchmark::kMillisecond);                                       \
    BENCHMARK_CAPTURE(BM_RenderedStart, preset##_warm, #preset, false)         \
        ->UseManualTime()                                                      \
        ->Unit(benchmark::kMillisecond);                                       \
    BENCHMARK_CAPTURE(BM_RenderedStage, preset, #preset)->UseManualTime()->Unit(benchmark::kMillisecond)

START_BENCH(full);
START_BENCH(software);
START_BENCH(low);

// The presets a machine without a GPU plays in; full's session is a minute and a half for each run.
BENCHMARK_CAPTURE(BM_RenderedSession, software, "software")->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(BM_RenderedSession, low, "low")->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
