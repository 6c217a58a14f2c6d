#include "app/game_app.h"

#include "app/game_content.h"
#include "app/register.h"
#include "core/game.h"
#include "core/variable.h"
#include "platform/animation.h"
#include "platform/audio_source.h"
#include "platform/content.h"
#include "platform/debug.h"
#include "platform/files.h"
#include "platform/frontend.h"
#include "platform/haptics.h"
#include "platform/dump.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/time.h"
#include "platform/ui.h"

#include <cstdio>
#include <fstream>
#include <memory>
#include <iostream>
#include <sstream>

namespace app {

namespace {

bool ReadText(const std::string& path, std::string* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream s;
    s << in.rdbuf();
    *out = s.str();
    return true;
}

}  // namespace

int Run(const Options& options) {
    bg::LogLevel level = bg::LogLevel::Info;
    bg::ParseLogLevel(options.logLevel.c_str(), &level);
    bg::SetLogLevel(level);

    RegisterGame();

    const std::filesystem::path contentDir =
        options.contentDir ? std::filesystem::path(*options.contentDir) : bg::DefaultContentDir();
    std::string error;
    GameContent game;
    if (!game.Load(contentDir, &error)) {
        std::fprintf(stderr, "content: %s\n", error.c_str());
        return 1;
    }
    const bg::Content& content = game.content;
    if (options.checkContent) return 0;

    const std::filesystem::path dataFolder = bg::DataFolder(options.dataDir);
    if (dataFolder.empty()) {
        std::fprintf(stderr, "files: no data folder for the save file\n");
        return 1;
    }
    Game::SetDataFolder(dataFolder);
    std::unique_ptr<bg::AudioDevice> audio = bg::CreateAudioDevice(options.headless);
    bg::SetCurrentAudioDevice(audio.get());
    std::unique_ptr<bg::Haptics> haptics = bg::CreateHaptics(options.headless);
    bg::SetCurrentHaptics(haptics.get());
    bg::SetDebugEnabled(options.debug);

    std::vector<bg::InputEvent> timeline;
    if (options.inputFile) {
        std::string text;
        if (!ReadText(*options.inputFile, &text)) {
            std::fprintf(stderr, "input: cannot read %s\n", options.inputFile->c_str());
            return 1;
        }
        auto parsed = bg::ParseInputTimeline(text, &error);
        if (!parsed) {
            std::fprintf(stderr, "input: %s: %s\n", options.inputFile->c_str(), error.c_str());
            return 1;
        }
        timeline = std::move(*parsed);
    }

    bg::Input& input = bg::GameInput();
    bg::FrontendOptions view;
    view.headless = options.headless;
    view.width = options.width ? options.width : (options.headless ? 720 : 540);
    view.height = options.height ? options.height : (options.headless ? 1280 : 960);
    std::unique_ptr<bg::Frontend> frontend = bg::Frontend::Create(view, &error);
    if (!frontend) {
        std::fprintf(stderr, "window: %s\n", error.c_str());
        return 1;
    }
    frontend->onPause = [&audio](bool paused) { audio->SetPaused(paused); };

    bg::Scene scene;
    scene.MakeCurrent();
    bg::PhysicsWorld physics(scene, content.CollisionPairs());
    scene.SetPrototype(content.SceneRoots());
    scene.Load();
    frontend->Attach(scene);

    size_t next = 0;
    for (long frame = 0; options.frames < 0 || frame < options.frames; ++frame) {
        input.BeginFrame();
        if (!frontend->PumpEvents(input)) break;
        while (next < timeline.size() && timeline[next].frame <= frame) input.Apply(timeline[next++]);
        bg::ProcessUiInput(scene, input);
        scene.RunFrame(frontend->FrameSeconds(options.fixedDt));
        audio->Update(bg::GameTime().deltaTime);
        frontend->Present();
    }
    if (options.screenshot && !frontend->Screenshot(*options.screenshot)) return 1;
    if (options.stats) frontend->PrintStats(stdout);

    if (options.dumpScene) {
        std::ofstream out(*options.dumpScene, std::ios::binary);
        out << bg::DumpScene(scene).dump(1) << "\n";
        if (!out) {
            std::fprintf(stderr, "dump: cannot write %s\n", options.dumpScene->c_str());
            return 1;
        }
    }
    if (options.printState) std::cout << Variable::ToJson().dump() << std::endl;
    return 0;
}

}  // namespace app
