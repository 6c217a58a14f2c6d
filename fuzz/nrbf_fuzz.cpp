// Any bytes go to the stream reader and to the save decoder. Besides not crashing, whatever reads must
// write back to a stream that reads to the same thing, so a value mangled on the way through shows.
// Bytes that decode as a SaveData then start the game from them as Save.dat, the way a player's disk
// would: the controller loads and mends the save and the dungeon generator or the hub lays out the
// place it names, so a value the game cannot use is found here and not by players.

#include "app/game_content.h"
#include "app/register.h"
#include "core/game.h"
#include "core/variable.h"
#include "platform/audio.h"
#include "platform/audio_source.h"
#include "platform/haptics.h"
#include "platform/log.h"
#include "platform/nrbf.h"
#include "platform/physics.h"
#include "platform/scene.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace {

void CheckStream(std::span<const uint8_t> bytes) {
    std::string error;
    const auto document = bg::nrbf::Read(bytes, &error);
    if (!document) {
        if (error.empty()) __builtin_trap();
        return;
    }
    const auto* root = document->Root.As<bg::nrbf::ClassObject>();
    if (!root) return;
    const std::vector<uint8_t> written = bg::nrbf::Write(*root);
    // Compared as bytes, since a NaN read from the stream never equals itself.
    const auto again = bg::nrbf::Read(written, &error);
    const auto* rereadRoot = again ? again->Root.As<bg::nrbf::ClassObject>() : nullptr;
    if (!rereadRoot || bg::nrbf::Write(*rereadRoot) != written) __builtin_trap();
}

bool CheckSave(std::span<const uint8_t> bytes) {
    std::string error;
    const auto save = Game::Decode({bytes.begin(), bytes.end()}, &error);
    if (!save) return false;
    const std::vector<uint8_t> encoded = Game::Encode(*save);
    const auto again = Game::Decode(encoded, &error);
    if (!again || Game::Encode(*again) != encoded) __builtin_trap();
    return true;
}

struct GameStart {
    app::GameContent content;
    std::unique_ptr<bg::AudioDevice> audio = bg::CreateAudioDevice(true);
    std::unique_ptr<bg::Haptics> haptics = bg::CreateHaptics(true);
    std::filesystem::path folder;

    GameStart() {
        bg::SetLogLevel(bg::LogLevel::Off);
        app::RegisterGame();
        std::string error;
        if (!content.Load(BLASTGRID_CONTENT_DIR, &error)) {
            std::fprintf(stderr, "content: %s\n", error.c_str());
            std::abort();
        }
        bg::SetCurrentAudioDevice(audio.get());
        bg::SetCurrentHaptics(haptics.get());
        const std::filesystem::path shm = "/dev/shm";
        folder = (std::filesystem::is_directory(shm) ? shm : std::filesystem::temp_directory_path()) /
                 ("bg_fuzz_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        Game::SetDataFolder(folder);
    }

    // The first frames of a process whose Save.dat holds these bytes.
    void Run(std::span<const uint8_t> bytes) {
        {
            std::ofstream out(Game::SavePath(), std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
        Variable::ResetToStartValues();
        bg::Scene scene;
        scene.MakeCurrent();
        bg::PhysicsWorld physics(scene, content.content.CollisionPairs());
        scene.SetPrototype(content.content.SceneRoots());
        scene.Load();
        for (int frame = 0; frame < 3; ++frame) scene.RunFrame(1.0 / 60);
        // A save must still be possible from whatever the start made of the values.
        std::string error;
        if (!Game::Decode(Game::Encode(Game::FromVariable()), &error)) __builtin_trap();
    }
};

GameStart* start = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    start = new GameStart();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> bytes(data, size);
    CheckStream(bytes);
    if (CheckSave(bytes)) start->Run(bytes);
    return 0;
}
