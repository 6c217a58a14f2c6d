#pragma once

// The frame loop's view of the machine: a window (SDL2 with an OpenGL 3.3 core context, also under
// SDL_VIDEODRIVER=offscreen through EGL) or nothing at all for headless runs, the renderer that draws into
// it, frame pacing, pause on focus loss, and the screenshot and frame-time statistics the options ask for.
//
// One frame of the loop:
//     input.BeginFrame();
//     if (!frontend->PumpEvents(input)) break;      // the window was closed
//     ... apply scripted input ...
//     ProcessUiInput(scene, input);
//     scene.RunFrame(frontend->FrameSeconds(fixedDt));
//     frontend->Present();

#include "platform/render.h"
#include "platform/render_quality.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace bg {

class Input;

struct FrontendOptions {
    bool headless = false;
    int width = 540;  // window size in pixels; headless runs report this as the screen size
    int height = 960;
    std::string title = "Blastgrid";
    RenderQuality quality;
    // A named preset replaces `quality`. With adaptiveQuality the frontend starts from it (without one: the
    // software preset on a software rasteriser, full elsewhere) and steps between presets at run time to
    // hold the target frame rate.
    std::optional<QualityPreset> preset;
    bool adaptiveQuality = false;
};

class Frontend {
public:
    // Headless never touches SDL or GL. A windowed frontend that cannot open its window or context returns
    // null with *error set.
    static std::unique_ptr<Frontend> Create(const FrontendOptions& options, std::string* error);
    virtual ~Frontend() = default;

    // Takes the window's events into input (pointer, keys, screen size); false once the window was closed.
    // F11 and Alt+Enter toggle full screen and do not reach the game.
    virtual bool PumpEvents(Input& input) = 0;
    // The frame time to run the next frame with: fixedSeconds when given, else the measured time since the
    // previous frame; 0 while paused (focus lost or minimised).
    virtual double FrameSeconds(std::optional<double> fixedSeconds) = 0;
    // Sets the scene's render hook to draw it.
    virtual void Attach(Scene& scene) = 0;
    // Draws the overlay, shows the frame and waits out the rest of the frame at the target frame rate.
    virtual void Present() = 0;
    // Writes the last shown frame as a PNG; false (with a "screenshot: ..." line on stderr) when impossible.
    virtual bool Screenshot(const std::string& path) = 0;
    // "frames N, frame time median/p95/max ms, draw calls per frame median/max", one line on out.
    void PrintStats(std::FILE* out) const;

    virtual bool Paused() const = 0;
    virtual Renderer& GetRenderer() = 0;

    // Called with true when the game should pause (focus lost, minimised) and false when it resumes; the
    // app pauses the audio device here.
    std::function<void(bool paused)> onPause;

    // Frame statistics are kept only when asked for (--stats): a long run must not grow with every frame.
    bool keepStats = false;

protected:
    void RecordFrame(float seconds, int drawCalls);
    // Work time of each frame (excluding the pacing wait), seconds, and the draw calls it made.
    std::vector<float> frameTimes_;
    std::vector<int> drawCalls_;
};

}  // namespace bg
