/*
 * Times Write and Read on a record shaped like the game's save, and Read on a short input that
 * claims far more than it holds. SaveSized builds the record in memory, and the read case takes
 * its bytes from Write, so both cases follow any change to it. Results go through DoNotOptimize,
 * which keeps the compiler from dropping a call whose result is unused.
 */
#include "platform/nrbf.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using namespace bg::nrbf;

// The size of the game's save record: 23 members, three bool arrays and nine date-time texts.
ClassObject SaveSized() {
    std::vector<bool> characters(36, false);
    characters[0] = true;
    std::vector<bool> vehicles(12, false);
    vehicles[0] = true;
    ClassObject save{"SaveData", "Blastgrid, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null", {}};
    // The member count adds up as 10 integers, 3 bool arrays, 1 string array and 9 flags: 23.
    const char* ints[] = {"Credit",       "Character", "Vehicle",    "HomeLevel", "DungeonLevel",
                          "DungeonScore", "RaceLevel", "BlastRange", "ExtraBomb", "SpeedShoes"};
    for (const char* name : ints)
        save.Members.push_back({name, std::int32_t{100}});
    save.Members.push_back({"Characters", PrimitiveArray{characters}});
    save.Members.push_back({"Vehicles", PrimitiveArray{vehicles}});
    save.Members.push_back({"TreePlanted", PrimitiveArray{std::vector<bool>(9, false)}});
    // The seconds run from 10 to 18, so the nine texts differ but have the same length.
    StringArray harvest;
    for (int i = 0; i < 9; ++i)
        harvest.push_back("12/23/2026 1:27:" + std::to_string(10 + i) + " AM");
    save.Members.push_back({"TreeHarvestTime", harvest});
    const char* flags[] = {"FireSuit", "PassThrough", "RemoteDetonator",  "GameFinished", "Sound",
                           "Music",    "Vibration",   "TargetVisibility", "Ads"};
    for (const char* name : flags)
        save.Members.push_back({name, true});
    return save;
}

void BM_WriteSave(benchmark::State& state) {
    const ClassObject save = SaveSized();
    for (auto _ : state)
        benchmark::DoNotOptimize(Write(save));
}
BENCHMARK(BM_WriteSave);

void BM_ReadSave(benchmark::State& state) {
    // Encoded once, outside the loop, so only decoding is timed.
    const std::vector<std::uint8_t> bytes = Write(SaveSized());
    std::string error;
    for (auto _ : state)
        benchmark::DoNotOptimize(Read(bytes, &error));
    // Total bytes over all iterations, from which the library reports a throughput.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_ReadSave);

// A rejected input must be cheap to reject, however large the counts it claims.
void BM_RejectHugeArray(benchmark::State& state) {
    // The whole input is 32 bytes, so time spent here can't come from the amount of data.
    const std::vector<std::uint8_t> bytes = {0,    1,    0,    0,    0,    0xFF, 0xFF, 0xFF, 0xFF, 1,   0,
                                             0,    0,    0,    0,    0,    0,    0x11, 1,    0,    0,   0,
                                             0xFF, 0xFF, 0xFF, 0x7F, 0x0E, 0xFF, 0xFF, 0xFF, 0x7F, 0x0B};
    std::string error;
    for (auto _ : state)
        benchmark::DoNotOptimize(Read(bytes, &error));
}
BENCHMARK(BM_RejectHugeArray);

}  // namespace

// Defines main, which makes each bench source a program of its own.
BENCHMARK_MAIN();
