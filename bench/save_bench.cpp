#include "core/game.h"
#include "core/variable.h"
#include "platform/audio.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A private data folder holding a mid-game save, for the length of one benchmark.
class SaveFolder {
public:
    SaveFolder() {
        std::error_code error;
        fs::remove_all(dir_, error);
        fs::create_directories(dir_);
        Game::SetDataFolder(dir_);
        Game::Initialise();
        for (int i : {3, 4, 17, 35})
            Variable::Characters[i] = true;
        Variable::Vehicles[2] = true;
        Variable::Credit = 48213;
        Variable::DungeonLevel = 42;
        Variable::DungeonScore = 90817;
        for (int i : {0, 1, 3, 6})
            Variable::TreePlanted[i] = true;
        Variable::TreeHarvestTime[0] = "12/24/2026 8:15:00 AM";
        Variable::TreeHarvestTime[3] = "12/25/2026 11:59:59 PM";
        Game::Save();
    }
    ~SaveFolder() {
        std::error_code error;
        fs::remove_all(dir_, error);
    }
    SaveFolder(const SaveFolder&) = delete;
    SaveFolder& operator=(const SaveFolder&) = delete;

private:
    fs::path dir_ = fs::temp_directory_path() / ("bg_save_bench_" + std::to_string(::getpid()));
};

// What every save from a menu costs on the frame thread: encode, write a temporary, fsync it, rename, fsync
// the folder.
void BM_SaveDurable(benchmark::State& state) {
    SaveFolder folder;
    for (auto _ : state) {
        if (!Game::Save()) state.SkipWithError("save failed");
    }
}
BENCHMARK(BM_SaveDurable)->Unit(benchmark::kMicrosecond);

// The same bytes through a plain truncating write, without the syncs. Truncating a file that holds
// allocated blocks is a journalled change on ext4, so on a disk this is mostly kernel time.
void BM_SaveWithoutSync(benchmark::State& state) {
    SaveFolder folder;
    const fs::path path = Game::SavePath();
    for (auto _ : state) {
        const std::vector<uint8_t> bytes = Game::Encode(Game::FromVariable());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) state.SkipWithError("write failed");
    }
}
BENCHMARK(BM_SaveWithoutSync)->Unit(benchmark::kMicrosecond);

// The game's own share of a save: the record built from Variable and encoded.
void BM_EncodeSave(benchmark::State& state) {
    SaveFolder folder;
    for (auto _ : state)
        benchmark::DoNotOptimize(Game::Encode(Game::FromVariable()));
}
BENCHMARK(BM_EncodeSave)->Unit(benchmark::kMicrosecond);

// The start-up read: the file, the decode and the copy into Variable.
void BM_Load(benchmark::State& state) {
    SaveFolder folder;
    for (auto _ : state) {
        Game::Load();
        benchmark::DoNotOptimize(Variable::Credit);
    }
    if (Variable::Credit != 48213) state.SkipWithError("the save did not load");
}
BENCHMARK(BM_Load)->Unit(benchmark::kMicrosecond);

// Every sound and music loop synthesised on this one thread; reading the recipes is left out.
void BM_SynthesiseAll(benchmark::State& state) {
    const fs::path sounds = fs::path(BLASTGRID_CONTENT_DIR) / "sounds";
    std::optional<bg::ClipLibrary> library;
    for (auto _ : state) {
        state.PauseTiming();
        library.reset();
        library.emplace();
        std::string error;
        if (!library->LoadFolder(sounds, &error)) state.SkipWithError(error.c_str());
        state.ResumeTiming();
        library->SynthesiseAll();
        benchmark::DoNotOptimize(library->Find("World"));
    }
}
BENCHMARK(BM_SynthesiseAll)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
