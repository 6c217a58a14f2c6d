// The game as a player starts it: the real executable, rendered offscreen at 720 x 1280, one process per
// iteration. Reports the process's wall time and its peak resident memory (the kernel's own figure for
// the finished child), for each quality preset:
//   BM_RenderedStart/<preset>/<folder>: start to exit after the first presented frame, in a data folder
//     made fresh for each run or kept warm across runs;
//   BM_RenderedStage/<preset>: a saved game on level 13 (a large stage) entered and played for 20
//     frames, by when the peak of a rendered run is reached.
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

// Runs the game with these arguments, its output thrown away.
Run RunGame(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {BLASTGRID_EXE};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> raw;
    for (auto& a : argv)
        raw.push_back(a.data());
    raw.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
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

}  // namespace

BENCHMARK_MAIN();
