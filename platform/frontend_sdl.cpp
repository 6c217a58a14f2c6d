// The windowed frontend: SDL2 window and events, an OpenGL 3.3 core context (GLX, or EGL under the
// offscreen video driver), the GL renderer and frame pacing.

#include "platform/frame_loop.h"
#include "platform/frontend.h"
#include "platform/gamepad.h"
#include "platform/gl.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/overlay.h"
#include "platform/query.h"
#include "platform/time.h"

#include <SDL.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

namespace bg {

namespace {

// SDL moves on to its offscreen driver when no display answers (DISPLAY names a server that is gone, or
// none is running): the game would then play on with no window to see or close. Drawing without a window
// is for tests and tools, which ask for it by name.
bool WindowDriverReached(std::string* error) {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || (SDL_strcasecmp(driver, "offscreen") != 0 && SDL_strcasecmp(driver, "dummy") != 0))
        return true;
    const char* hint = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    std::string asked = hint ? hint : "";
    std::transform(asked.begin(), asked.end(), asked.begin(), [](unsigned char c) { return std::tolower(c); });
    if (asked.find(driver) != std::string::npos) return true;
    const char* display = SDL_getenv("DISPLAY");
    *error = std::string("cannot open a window: no display answered (DISPLAY is \"") + (display ? display : "") +
             "\"); use --headless, or SDL_VIDEODRIVER=offscreen to draw without a window";
    return false;
}

class SdlFrontend final : public Frontend {
public:
    ~SdlFrontend() override {
        GameInput().requestResolution = nullptr;
        SetQuery("quality", nullptr);
        pads_.reset();
        renderer_.reset();
        if (context_) SDL_GL_DeleteContext(context_);
        if (window_) SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    bool Open(const FrontendOptions& options, std::string* error) {
        // One physical press must reach the game once: mice and touch screens each report only their own
        // events, and both are merged into the primary pointer below.
        SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            *error = std::string("cannot start the video system: ") + SDL_GetError();
            return false;
        }
        if (!WindowDriverReached(error)) return false;
        RequestGlContext();
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        // Multisampled and reduced frames are drawn into targets of their own and copied into the window;
        // the others are drawn straight into it, so it needs a depth buffer and the frame's 8-bit colour
        // (SDL's smallest default sizes could give a 16-bit window). A named preset kept for the whole run
        // that never draws into the window leaves its depth out: a software rasteriser would hold those
        // 3.75 MiB all the same. Any other quality may be changed at run time, into one that does.
        bool intoWindow = true;
        if (options.preset && !options.adaptiveQuality) {
            const RenderQuality fixed = PresetQuality(*options.preset);
            intoWindow = fixed.samples == 0 && fixed.resolutionScale >= 1;
        }
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, intoWindow ? 24 : 0);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   options.width, options.height,
                                   SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!window_) {
            *error = std::string("cannot open a window: ") + SDL_GetError();
            return false;
        }
        context_ = SDL_GL_CreateContext(window_);
        if (!context_) {
            *error = std::string("cannot create an OpenGL 3.3 core context: ") + SDL_GetError();
            return false;
        }
        SDL_GL_MakeCurrent(window_, context_);
        // Where the host paces frames, its own loop sets the swap timing.
        const bool swapOk = !HostPacesFrames() && SDL_GL_SetSwapInterval(1) == 0;
        SDL_DisplayMode mode;
        const int display = SDL_GetWindowDisplayIndex(window_);
        refreshRate_ = SDL_GetCurrentDisplayMode(display, &mode) == 0 ? mode.refresh_rate : 0;
        vsync_ = swapOk && refreshRate_ > 0;
        float dpi = 0;
        if (SDL_GetDisplayDPI(display, &dpi, nullptr, nullptr) == 0 && dpi > 0) GameInput().dpi = dpi;
        renderer_ = CreateGlRenderer(options.quality, error);
        if (!renderer_) return false;
        pads_ = std::make_unique<Gamepads>();
        if (options.preset || options.adaptiveQuality) {
            const QualityPreset natural =
                renderer_->SoftwareRasteriser() ? QualityPreset::Software : QualityPreset::Full;
            const QualityPreset start = options.preset.value_or(natural);
            renderer_->SetQuality(PresetQuality(start));
            preset_ = start;
            // Never dearer than the renderer's own preset: a software rasteriser draws full's multisampled,
            // per-pixel-lit frame at several times the software preset's cost, and keeps its multisampled
            // targets in the game's own memory.
            if (options.adaptiveQuality) adaptive_.emplace(start, std::min(start, natural));
            BG_LOG_INFO("render", "quality %s%s", QualityPresetName(start),
                        options.adaptiveQuality ? ", adapting to the frame rate" : "");
        }
        UpdateSize(GameInput());
        GameInput().requestResolution = [this](int w, int h) { RequestResolution(w, h); };
        SetQuery("quality", [this](std::string_view) {
            return std::string(preset_ ? QualityPresetName(*preset_) : "custom");
        });
        lastStart_ = SDL_GetPerformanceCounter();
        return true;
    }

    bool PumpEvents(Input& input) override {
        const Uint64 now = SDL_GetPerformanceCounter();
        measured_ =
            static_cast<double>(now - lastStart_) / static_cast<double>(SDL_GetPerformanceFrequency());
        lastStart_ = now;
        frameStart_ = now;
        pointer_.Flush(input);
        bool open = true;
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (pads_ && pads_->Handle(e, input)) continue;
            switch (e.type) {
                case SDL_QUIT:
                    open = false;
                    break;
                case SDL_WINDOWEVENT:
                    switch (e.window.event) {
                        case SDL_WINDOWEVENT_CLOSE:
                            open = false;
                            break;
                        case SDL_WINDOWEVENT_FOCUS_LOST:
                            focusLost_ = true;
                            break;
                        case SDL_WINDOWEVENT_FOCUS_GAINED:
                            focusLost_ = false;
                            break;
                        case SDL_WINDOWEVENT_MINIMIZED:
                        case SDL_WINDOWEVENT_HIDDEN:
                            minimised_ = true;
                            break;
                        case SDL_WINDOWEVENT_RESTORED:
                        case SDL_WINDOWEVENT_MAXIMIZED:
                        case SDL_WINDOWEVENT_SHOWN:
                            minimised_ = false;
                            break;
                        default:
                            break;
                    }
                    break;
                case SDL_KEYDOWN: {
                    if (e.key.repeat) break;
                    const SDL_Keycode key = e.key.keysym.sym;
                    if (key == SDLK_F11 ||
                        ((key == SDLK_RETURN || key == SDLK_KP_ENTER) && (e.key.keysym.mod & KMOD_ALT))) {
                        ToggleFullscreen();
                        break;
                    }
                    KeyEvent(input, InputEvent::Kind::Key, key);
                    break;
                }
                case SDL_KEYUP:
                    if (e.key.repeat) break;
                    KeyEvent(input, InputEvent::Kind::KeyUp, e.key.keysym.sym);
                    break;
                case SDL_MOUSEBUTTONDOWN:
                case SDL_MOUSEBUTTONUP:
                    if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT ||
                        fingerDown_)
                        break;
                    Pointer(input,
                            e.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Kind::Down : InputEvent::Kind::Up,
                            MousePixels(e.button.x, e.button.y));
                    break;
                case SDL_MOUSEMOTION:
                    if (e.motion.which == SDL_TOUCH_MOUSEID || fingerDown_) break;
                    Pointer(input, InputEvent::Kind::Move, MousePixels(e.motion.x, e.motion.y));
                    break;
                case SDL_FINGERDOWN:
                    if (e.tfinger.touchId == SDL_MOUSE_TOUCHID || fingerDown_) break;
                    finger_ = e.tfinger.fingerId;
                    fingerDown_ = true;
                    Pointer(input, InputEvent::Kind::Down, FingerPixels(e.tfinger.x, e.tfinger.y));
                    break;
                case SDL_FINGERMOTION:
                    if (!fingerDown_ || e.tfinger.fingerId != finger_) break;
                    Pointer(input, InputEvent::Kind::Move, FingerPixels(e.tfinger.x, e.tfinger.y));
                    break;
                case SDL_FINGERUP:
                    if (!fingerDown_ || e.tfinger.fingerId != finger_) break;
                    fingerDown_ = false;
                    Pointer(input, InputEvent::Kind::Up, FingerPixels(e.tfinger.x, e.tfinger.y));
                    break;
                default:
                    break;
            }
        }
        UpdateSize(input);
        const bool paused = focusLost_ || minimised_;
        if (paused != paused_) {
            paused_ = paused;
            BG_LOG_INFO("window", "%s", paused ? "paused: the window lost its focus or was minimised" : "resumed");
            if (onPause) onPause(paused);
        }
        return open;
    }

    double FrameSeconds(std::optional<double> fixedSeconds) override {
        if (paused_) return 0;
        return fixedSeconds.value_or(measured_);
    }

    void Attach(Scene& scene) override {
        scene.render = [this, &scene] { renderer_->Render(scene, width_, height_); };
    }

    void Present() override {
        renderer_->Overlay(width_, height_);
        Overlay::Clear();
        const Uint64 swapStart = SDL_GetPerformanceCounter();
        SDL_GL_SwapWindow(window_);
        const Uint64 freq = SDL_GetPerformanceFrequency();
        const double work =
            static_cast<double>(SDL_GetPerformanceCounter() - frameStart_) / static_cast<double>(freq);
        const double toSwap = static_cast<double>(swapStart - frameStart_) / static_cast<double>(freq);
        RecordFrame(static_cast<float>(work), renderer_->Stats().drawCalls);
        const double now = static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(freq);
        // In the browser the GPU draws after the frame has returned to the page, so the time between
        // animation frames is what a frame really costs.
        const double cost = HostPacesFrames() ? measured_
                                              : FrameCost(work, toSwap, renderer_->GpuFrameSeconds(), vsync_);
        if (adaptive_ && !paused_ && adaptive_->AddFrame(cost, now)) {
            renderer_->SetQuality(PresetQuality(adaptive_->Current()));
            preset_ = adaptive_->Current();
            BG_LOG_INFO("render", "quality %s (frames took %.1f ms)", QualityPresetName(adaptive_->Current()),
                        cost * 1000.0);
        }
        Pace(work);
    }

    bool Screenshot(const std::string& path) override {
        std::vector<uint8_t> pixels;
        int w = 0, h = 0;
        if (!renderer_->ReadPixels(&pixels, &w, &h)) {
            BG_LOG_ERROR("screenshot", "%s: no frame has been drawn yet", path.c_str());
            return false;
        }
        if (!stbi_write_png(path.c_str(), w, h, 4, pixels.data(), w * 4)) {
            BG_LOG_ERROR("screenshot", "cannot write %s", path.c_str());
            return false;
        }
        return true;
    }

    bool Paused() const override { return paused_; }
    Renderer& GetRenderer() override { return *renderer_; }

private:
    Vec2 MousePixels(int x, int y) const {
        int ww = 1, wh = 1;
        SDL_GetWindowSize(window_, &ww, &wh);
        const float sx = static_cast<float>(width_) / static_cast<float>(std::max(ww, 1));
        const float sy = static_cast<float>(height_) / static_cast<float>(std::max(wh, 1));
        return {static_cast<float>(x) * sx, static_cast<float>(height_) - static_cast<float>(y) * sy};
    }
    Vec2 FingerPixels(float x, float y) const {
        return {x * static_cast<float>(width_), (1 - y) * static_cast<float>(height_)};
    }
    // Key names as timelines write them: one word, spaces as '_' ("Left_Shift").
    static void KeyEvent(Input& input, InputEvent::Kind kind, SDL_Keycode key) {
        InputEvent ev;
        ev.kind = kind;
        ev.key = SDL_GetKeyName(key);
        std::replace(ev.key.begin(), ev.key.end(), ' ', '_');
        if (!ev.key.empty()) input.Apply(ev);
    }
    void Pointer(Input& input, InputEvent::Kind kind, Vec2 position) {
        InputEvent ev;
        ev.kind = kind;
        ev.position = position;
        pointer_.Feed(input, ev);
    }

    void UpdateSize(Input& input) {
        SDL_GL_GetDrawableSize(window_, &width_, &height_);
        input.screenSize = Vec2(static_cast<float>(width_), static_cast<float>(height_));
    }

    void ToggleFullscreen() {
        const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
        if (SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
            BG_LOG_WARN("window", "cannot switch full screen: %s", SDL_GetError());
    }

    void RequestResolution(int w, int h) {
        if (w <= 0 || h <= 0) return;
        SDL_DisplayMode mode{};
        mode.w = w;
        mode.h = h;
        SDL_DisplayMode closest{};
        const int display = SDL_GetWindowDisplayIndex(window_);
        if (SDL_GetClosestDisplayMode(display, &mode, &closest)) SDL_SetWindowDisplayMode(window_, &closest);
        SDL_SetWindowSize(window_, w, h);
        if (SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN) != 0)
            BG_LOG_WARN("window", "cannot switch to a %dx%d full screen: %s", w, h, SDL_GetError());
    }

    // Waits out the frame at the target rate. A swap that really waits for the display already paced it;
    // one that returns at once (no vsync, Xvfb, the offscreen driver) is caught by the frame being short.
    void Pace(double work) {
        const int fps = GameTime().targetFrameRate;
        if (fps <= 0 || HostPacesFrames()) return;
        const double period = 1.0 / fps;
        if (vsync_ && refreshRate_ > 0 && std::abs(refreshRate_ - fps) <= 1 && work > period * 0.5) return;
        const Uint64 freq = SDL_GetPerformanceFrequency();
        const Uint64 deadline = frameStart_ + static_cast<Uint64>(period * static_cast<double>(freq));
        while (true) {
            const Uint64 now = SDL_GetPerformanceCounter();
            if (now >= deadline) break;
            const double left = static_cast<double>(deadline - now) / static_cast<double>(freq);
            if (left > 0.002)
                SDL_Delay(static_cast<Uint32>((left - 0.001) * 1000.0));
            else
                SDL_Delay(0);
        }
    }

    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    std::unique_ptr<Renderer> renderer_;
    std::unique_ptr<Gamepads> pads_;
    std::optional<AdaptiveQuality> adaptive_;
    std::optional<QualityPreset> preset_;
    int width_ = 0, height_ = 0;
    Uint64 lastStart_ = 0, frameStart_ = 0;
    double measured_ = 0;
    bool vsync_ = false;
    int refreshRate_ = 0;
    bool focusLost_ = false, minimised_ = false, paused_ = false;
    // The finger that is the primary pointer while it touches.
    SDL_FingerID finger_ = 0;
    bool fingerDown_ = false;
    PointerEvents pointer_;
};

}  // namespace

std::unique_ptr<Frontend> CreateSdlFrontend(const FrontendOptions& options, std::string* error) {
    auto f = std::make_unique<SdlFrontend>();
    if (!f->Open(options, error)) return nullptr;
    return f;
}

}  // namespace bg
