#include "app/game_app.h"

#include "app/autoplay.h"
#include "app/game_content.h"
#include "app/quality_setting.h"
#include "app/record.h"
#include "app/register.h"
#include "core/game.h"
#include "core/variable.h"
#include "platform/animation.h"
#include "platform/audio_source.h"
#include "platform/content.h"
#include "platform/debug.h"
#include "platform/files.h"
#include "platform/frame_loop.h"
#include "platform/frontend.h"
#include "platform/haptics.h"
#include "platform/dump.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/query.h"
#include "platform/sprite.h"
#include "platform/threads.h"
#include "platform/time.h"
#include "platform/ui.h"
#include "platform/wav.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <future>
#include <memory>
#include <iostream>
#include <sstream>

namespace app {

namespace {

// Each save carries one credit more than the last and says so only once it is on disk, so the
// crash-safety harness, which kills the game at random, knows which saves the file may hold.
void SaveForHarness() {
    Variable::Credit += 1;
    if (Game::Save()) BG_LOG_REPORT("save-every", "saved credit %d", Variable::Credit);
}

// False with the reason in *error; a folder or a pipe is not a timeline.
bool ReadText(const std::string& path, std::string* out, std::string* error) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::is_regular_file(status)) {
        *error = ec ? ec.message() : std::filesystem::is_directory(status) ? "it is a folder" : "not a regular file";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    if (!in || !s) {
        *error = "cannot read it";
        return false;
    }
    *out = s.str();
    return true;
}

// Texts read from files (harvest times) are data: bytes that are not UTF-8 print as U+FFFD, never abort.
std::string JsonText(const bg::Json& j, int indent) {
    return j.dump(indent, ' ', false, bg::Json::error_handler_t::replace);
}

// A standard stream closed by the caller would hand its number to the next file opened (the save file
// could receive the printed state); it is pointed at /dev/null instead, and true returned for stdout.
bool GuardStandardStreams() {
    bool stdoutClosed = false;
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        const int opened = ::open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != fd) {
            ::dup2(opened, fd);
            ::close(opened);
        }
        if (fd == 1) stdoutClosed = true;
    }
    return stdoutClosed;
}

// What the browser's test build may ask (platform/query.h): the game's state as --print-state prints it,
// and how many active objects carry a tag.
void RegisterQueries(bg::Scene& scene) {
    bg::SetQuery("state", [](std::string_view) { return JsonText(Variable::ToJson(), -1); });
    bg::SetQuery("count", [&scene](std::string_view tag) {
        std::vector<bg::Object*> found;
        const bg::TagId id = bg::TagTable::Find(tag);
        if (id >= 0) scene.FindAllWithTag(id, found);
        return std::to_string(found.size());
    });
}

}  // namespace

int Run(const Options& options) {
    const bool stdoutClosed = GuardStandardStreams();
    bg::LogLevel level = bg::LogLevel::Info;
    bg::ParseLogLevel(options.logLevel.c_str(), &level);
    bg::SetLogLevel(level);

    RegisterGame();

    const std::filesystem::path contentDir =
        options.contentDir ? std::filesystem::path(*options.contentDir) : bg::DefaultContentDir();
    std::string error;
    GameContent game;
    // The content loads on a worker while the window opens and its shaders compile: the two touch
    // nothing of each other's. Faults are still reported in the old order, the content's first.
    std::string loadError;
    std::future<bool> loading =
        std::async(bg::CanStartThreads() ? std::launch::async : std::launch::deferred,
                   [&] { return game.Load(contentDir, &loadError); });
    const std::filesystem::path dataFolder = bg::DataFolder(options.dataDir);
    std::unique_ptr<bg::Frontend> openedEarly;
    std::string frontendError;
    bg::FrontendOptions view;
    view.headless = options.headless;
    view.width = options.width ? options.width : (options.headless ? 720 : 540);
    view.height = options.height ? options.height : (options.headless ? 1280 : 960);
    if (!options.checkContent && !options.headless && !dataFolder.empty()) {
        ChooseQuality(options.quality, dataFolder, &view);
        openedEarly = bg::Frontend::Create(view, &frontendError);
    }
    if (!loading.get()) {
        BG_LOG_ERROR("content", "%s", loadError.c_str());
        return 1;
    }
    const bg::Content& content = game.content;
    if (options.checkContent) return 0;
    if (options.exportAudio) {
        int written = 0;
        if (!bg::ExportClips(game.clips, *options.exportAudio, &written, &error)) {
            BG_LOG_ERROR("audio", "%s", error.c_str());
            return 1;
        }
        BG_LOG_INFO("audio", "wrote %d sounds and tracks to %s", written, options.exportAudio->c_str());
        return 0;
    }

    if (dataFolder.empty()) {
        BG_LOG_ERROR("files", "no data folder for the save file");
        return 1;
    }
    Game::SetDataFolder(dataFolder);
    bg::Sprites().SetCacheFolder(dataFolder);
    bg::Sprites().SetBakedFolders({bg::ExecutableFolder(), contentDir});
    std::unique_ptr<bg::AudioDevice> audio = bg::CreateAudioDevice(options.headless);
    bg::SetCurrentAudioDevice(audio.get());
    std::unique_ptr<bg::Haptics> haptics = bg::CreateHaptics(options.headless);
    bg::SetCurrentHaptics(haptics.get());
    bg::SetDebugEnabled(options.debug);

    std::vector<bg::InputEvent> timeline;
    if (options.inputFile) {
        std::string text;
        if (!ReadText(*options.inputFile, &text, &error)) {
            BG_LOG_ERROR("input", "cannot read %s: %s", options.inputFile->c_str(), error.c_str());
            return 1;
        }
        auto parsed = bg::ParseInputTimeline(text, &error);
        if (!parsed) {
            BG_LOG_ERROR("input", "%s: %s", options.inputFile->c_str(), error.c_str());
            return 1;
        }
        timeline = std::move(*parsed);
    }

    bg::Input& input = bg::GameInput();
    ChooseQuality(options.quality, dataFolder, &view);
    std::unique_ptr<bg::Frontend> frontend =
        options.headless ? bg::Frontend::Create(view, &frontendError) : std::move(openedEarly);
    if (!frontend) {
        BG_LOG_ERROR("window", "%s", frontendError.c_str());
        return 1;
    }
    frontend->keepStats = options.stats;
    frontend->onPause = [&audio](bool paused) { audio->SetPaused(paused); };

    // A recorded run steps by a fixed frame time even in a window, so its replay runs the same frames.
    std::optional<double> frameStep = options.fixedDt;
    InputRecorder recorder;
    long frame = 0;
    if (options.recordFile) {
        if (!frameStep) frameStep = 1.0 / 60.0;
        if (!recorder.Open(*options.recordFile, *frameStep, dataFolder / "Save.dat", &error)) {
            BG_LOG_ERROR("input", "%s", error.c_str());
            return 1;
        }
        input.onApply = [&recorder, &frame](const bg::InputEvent& e) { recorder.Add(frame, e); };
    }
    Autoplay bot;

    bg::Scene scene;
    scene.MakeCurrent();
    bg::PhysicsWorld physics(scene, content.CollisionPairs());
    scene.SetPrototype(content.SceneRoots());
    scene.Load();
    frontend->Attach(scene);

    RegisterQueries(scene);

    size_t next = 0;
    frame = 0;
    // The screenshot reads the last frame back. Kept from the start only when the last frame is not known:
    // keeping one costs a read of the whole window.
    if (options.screenshot) frontend->GetRenderer().KeepFrames(options.frames < 0);
    bg::RunFrames([&] {
        if (options.frames >= 0 && frame >= options.frames) return false;
        if (options.screenshot && frame + 1 == options.frames) frontend->GetRenderer().KeepFrames(true);
        input.BeginFrame();
        if (!frontend->PumpEvents(input)) return false;
        // A paused game does not step at all: its window only redraws the frozen frame. Recorded timelines
        // and replays count only the frames the game moved in, so a focus loss while recording or replaying
        // shifts no later event against the game's time.
        const bool paused = frontend->Paused();
        if (paused) {
            scene.Redraw();
        } else {
            while (next < timeline.size() && timeline[next].frame <= frame) input.Apply(timeline[next++]);
            if (options.autoplay) bot.Frame(scene, input);
            bg::ProcessUiInput(scene, input);
            scene.RunFrame(frontend->FrameSeconds(frameStep));
            if (options.saveEvery > 0 && frame % options.saveEvery == 0) SaveForHarness();
            bg::StartReadyAudioSources();
            audio->Update(bg::GameTime().deltaTime);
        }
        frontend->Present();
        if (!paused) ++frame;
        return true;
    });
    input.onApply = nullptr;
    if (options.recordFile && !recorder.Close()) {
        BG_LOG_ERROR("input", "cannot write %s", options.recordFile->c_str());
        return 1;
    }
    if (options.autoplay) bot.Report();
    if (options.screenshot && !frontend->Screenshot(*options.screenshot)) return 1;
    if (options.stats) frontend->PrintStats(stdout);

    if (options.dumpScene) {
        std::ofstream out(*options.dumpScene, std::ios::binary);
        out << JsonText(bg::DumpScene(scene), 1) << "\n";
        if (!out) {
            BG_LOG_ERROR("dump", "cannot write %s", options.dumpScene->c_str());
            return 1;
        }
    }
    errno = 0;
    if (options.printState) std::cout << JsonText(Variable::ToJson(), -1) << std::endl;
    // What an option asked to print must have arrived: a full disk or a closed pipe is a failure.
    if (options.printState || options.stats) {
        if (stdoutClosed || !std::cout || std::fflush(stdout) != 0 || std::ferror(stdout)) {
            BG_LOG_ERROR("output", "cannot write to standard output: %s",
                         stdoutClosed ? "it is closed" : errno ? std::strerror(errno) : "write failed");
            return 1;
        }
    }
    return 0;
}

}  // namespace app
