#include "platform/render.h"
#include "platform/frontend.h"
#include "platform/input.h"
#include "platform/overlay.h"
#include "platform/particles.h"
#include "platform/render_quality.h"
#include "platform/time.h"
#include "platform/ui.h"

#include <SDL.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

using bg::Json;

// ---- Without a window ----------------------------------------------------------------------------

TEST(ParticleEmitter, BurstsStreamsAndTheFixedPool) {
    bg::Scene scene;
    scene.MakeCurrent();
    bg::Object* o = scene.CreateObject("Fx");
    auto* e = o->Add<bg::ParticleEmitter>();
    EXPECT_TRUE(e->IsPlaying()) << "plays on activation by default";
    EXPECT_EQ(e->Count(), 10);
    e->Stop(true);
    e->burst = 0;
    e->rate = 20;
    e->duration = 1;
    e->lifetime = {10, 10};
    e->Play();
    for (int i = 0; i < 60; ++i)
        e->Simulate(0.02f);
    EXPECT_FALSE(e->IsPlaying()) << "a cycle ends after its duration";
    EXPECT_NEAR(e->Count(), 20, 1);
    e->Emit(1000);
    EXPECT_EQ(e->Count(), e->maxParticles) << "the pool never grows";
    e->Stop(true);
    e->burst = 5;
    e->rate = 0;
    e->lifetime = {0.5f, 0.5f};
    e->gravity = 10;
    e->speed = {0, 0};
    e->Play();
    e->Simulate(0.25f);
    EXPECT_LT(e->Particles()[0].position.y, -0.5f) << "gravity pulls down";
    EXPECT_NEAR(e->ColorOf(e->Particles()[0]).a, 0.5f, 1e-4f) << "fades from start to end colour";
    e->Simulate(0.3f);
    EXPECT_EQ(e->Count(), 0);
}

TEST(ParticleEmitter, StopActionSwitchesTheObjectOffOnceTheEffectHasPlayed) {
    bg::Scene scene;
    scene.MakeCurrent();
    bg::Object* o = scene.CreateObject("Dust");
    o->SetActive(false);
    auto* e = o->Add<bg::ParticleEmitter>();
    e->stopAction = bg::ParticleStopAction::Disable;
    e->lifetime = {0.1f, 0.1f};
    e->duration = 0.2f;
    o->SetActive(true);
    scene.RunFrame(0.1);
    EXPECT_TRUE(o->ActiveSelf());
    for (int i = 0; i < 5; ++i)
        scene.RunFrame(0.1);
    EXPECT_FALSE(o->ActiveSelf());
    // A copy carries the settings, not the particles.
    e->Emit(3);
    bg::Object* copy = scene.Instantiate(*o);
    EXPECT_EQ(copy->Get<bg::ParticleEmitter>()->Count(), 0);
    EXPECT_EQ(copy->Get<bg::ParticleEmitter>()->stopAction, bg::ParticleStopAction::Disable);
}

TEST(Camera, ProjectsWithPlusXRightAndPlusZUpFromAbove) {
    bg::Scene scene;
    scene.MakeCurrent();
    bg::GameInput().screenSize = {720, 1280};
    bg::Object* o = scene.CreateObject("Camera");
    o->GetTransform().localPosition = {0, 10, 0};
    o->GetTransform().localEulerAngles = {90, 0, 0};
    auto* cam = o->Add<bg::Camera>();
    const bg::Vec3 centre = cam->WorldToScreenPoint({0, 0, 0});
    EXPECT_NEAR(centre.x, 360, 1e-2f);
    EXPECT_NEAR(centre.y, 640, 1e-2f);
    EXPECT_NEAR(centre.z, 10, 1e-4f);
    EXPECT_GT(cam->WorldToScreenPoint({1, 0, 0}).x, 360);
    EXPECT_GT(cam->WorldToScreenPoint({0, 0, 1}).y, 640);
    EXPECT_NEAR(cam->Aspect(), 720.0f / 1280.0f, 1e-6f);
    cam->SetAspect(2);
    EXPECT_EQ(cam->Aspect(), 2);
    EXPECT_EQ(bg::Camera::Main(), cam);
}

// ---- Drawn ---------------------------------------------------------------------------------------

// A window through the offscreen video driver (test_main asks for it); the tests skip when no GL context can be had.
class RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        bg::FrontendOptions options;
        options.width = 240;
        options.height = 320;
        std::string error;
        frontend = bg::Frontend::Create(options, &error);
        if (!frontend) GTEST_SKIP() << "no OpenGL context: " << error;
        frontend->GetRenderer().KeepFrames(true);
        bg::Models().Clear();
        Add("Ground",
            R"({"parts":[{"shape":"box","size":[14,0.2,14],"position":[0,-0.1,0],"color":"#a0c080"}]})");
        Add("Block", R"({"parts":[{"shape":"roundbox","size":[1,1,1],"radius":0.05,"position":[0,0.5,0],
                          "color":"#e03020"}]})");
        scene.MakeCurrent();
        Object* cam = scene.CreateObject("Camera");
        cam->GetTransform().localPosition = {0, 8, -4.6f};
        cam->GetTransform().localEulerAngles = {60, 0, 0};
        camera = cam->Add<bg::Camera>();
        camera->fieldOfView = 40;
        Object* sun = scene.CreateObject("Sun");
        // From the upper left of the screen: the shadow falls towards +x and -z.
        sun->GetTransform().localEulerAngles = {50, 135, 0};
        light = sun->Add<bg::Light>();
        light->shadowStrength = 1;
        Show("Ground", {0, 0, 0});
        block = Show("Block", {0, 0, 0});
        frontend->Attach(scene);
    }
    void TearDown() override { bg::Models().Clear(); }

    using Object = bg::Object;
    void Add(const std::string& name, const std::string& json) {
        std::string error;
        ASSERT_TRUE(bg::Models().Add(name, Json::parse(json), &error)) << error;
    }
    // The red block with a blue cap on top and a dark outline round it.
    void AddCapped() {
        Add("Capped", R"({"parts":[
            {"shape":"roundbox","size":[1,1,1],"radius":0.05,"position":[0,0.5,0],"color":"#e03020"},
            {"shape":"box","size":[0.5,0.1,0.5],"position":[0,1.05,0],"color":"#2040e0"}],
            "outline":{"width":0.04,"color":"#101010"}})");
    }
    bg::MeshRenderer* Show(const std::string& model, bg::Vec3 at) {
        Object* o = scene.CreateObject(model);
        o->GetTransform().localPosition = at;
        auto* r = o->Add<bg::MeshRenderer>();
        EXPECT_TRUE(r->SetModel(model));
        return r;
    }
    void Frame() {
        bg::GameInput().BeginFrame();
        ASSERT_TRUE(frontend->PumpEvents(bg::GameInput()));
        scene.RunFrame(1.0 / 60.0);
        frontend->Present();
        ASSERT_TRUE(frontend->GetRenderer().ReadPixels(&pixels, &width, &height));
        if (const char* dump = std::getenv("BLASTGRID_RENDER_TEST_PNG")) frontend->Screenshot(dump);
    }
    // The colour at a world point as drawn, 0 to 1.
    bg::Vec3 At(bg::Vec3 world) const {
        const bg::Vec3 s = camera->WorldToScreenPoint(world);
        const int x = static_cast<int>(s.x), y = height - 1 - static_cast<int>(s.y);
        EXPECT_TRUE(x >= 0 && y >= 0 && x < width && y < height) << "off screen: " << x << ", " << y;
        const size_t i =
            static_cast<size_t>((std::clamp(y, 0, height - 1) * width + std::clamp(x, 0, width - 1)) * 4);
        return bg::Vec3(pixels[i], pixels[i + 1], pixels[i + 2]) / 255.0f;
    }
    static float Luma(bg::Vec3 c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }

    std::unique_ptr<bg::Frontend> frontend;
    bg::Scene scene;
    bg::Camera* camera = nullptr;
    bg::Light* light = nullptr;
    bg::MeshRenderer* block = nullptr;
    std::vector<uint8_t> pixels;
    int width = 0, height = 0;
};

// A mouse click whose press and release reach the window in one frame is still a tap: the game sees the
// press in that frame and the release in the next.
TEST_F(RenderTest, AClickWithinOneFrameReachesTheGameAsPressThenRelease) {
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = 120;
        e.button.y = 300;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    Frame();
    EXPECT_TRUE(bg::GameInput().PointerDown());
    EXPECT_TRUE(bg::GameInput().PointerHeld());
    Frame();
    EXPECT_TRUE(bg::GameInput().PointerReleased());
    EXPECT_FALSE(bg::GameInput().PointerHeld());
    EXPECT_EQ(bg::GameInput().PointerPosition(), bg::Vec2(120, 20));
}

TEST_F(RenderTest, BlockShowsItsColourAndCastsAShadowAwayFromTheLight) {
    Frame();
    EXPECT_EQ(width, 240);
    EXPECT_EQ(height, 320);
    const bg::Vec3 top = At({0, 1, 0});
    EXPECT_GT(top.r, 0.6f);
    EXPECT_LT(top.g, 0.4f);
    EXPECT_LT(top.b, 0.4f);
    const bg::Vec3 shadowed = At({0.8f, 0, -0.8f});
    const bg::Vec3 lit = At({-1.2f, 0, 1.2f});
    const bg::Vec3 litOtherSide = At({1.6f, 0, 1.2f});
    EXPECT_LT(Luma(shadowed), Luma(lit) * 0.8f);
    EXPECT_NEAR(Luma(lit), Luma(litOtherSide), 0.03f);
    // The ground's own colour family survives the lighting.
    EXPECT_GT(lit.g, lit.r);
    EXPECT_GT(frontend->GetRenderer().Stats().drawCalls, 0);
}

TEST_F(RenderTest, HiddenAndFadedRenderersAndSwappedModels) {
    const bg::Vec3 ground = [&] {
        block->enabled = false;
        Frame();
        return At({0, 0, 0});
    }();
    EXPECT_GT(ground.g, ground.r) << "a disabled renderer draws nothing";

    block->enabled = true;
    block->color = {1, 1, 1, 0.5f};
    Frame();
    const bg::Vec3 half = At({0, 1, 0});
    EXPECT_GT(half.r, ground.r + 0.1f) << "a faded block still shows";
    EXPECT_GT(half.g, 0.35f) << "and the ground shows through it";

    Add("Blue", R"({"parts":[{"shape":"box","size":[1,1,1],"position":[0,0.5,0],"color":"#2040e0"}]})");
    block->color = {1, 1, 1, 1};
    EXPECT_FALSE(block->SetModel("NoSuchModel"));
    ASSERT_TRUE(block->SetModel("Blue"));
    Frame();
    const bg::Vec3 blue = At({0, 1, 0});
    EXPECT_GT(blue.b, blue.r + 0.3f);
}

TEST_F(RenderTest, UiAndOverlayDrawOverTheSceneAndAmbientTintsTheShadows) {
    Frame();
    const float before = Luma(At({0.8f, 0, -0.8f}));
    bg::GetRenderEnvironment().ambientColor = {0.2f, 0.2f, 0.2f, 1};
    Object* canvas = scene.CreateObject("Canvas");
    canvas->Add<bg::UiCanvas>();
    Object* panel = scene.CreateObject("Panel", canvas);
    auto* rect = panel->Add<bg::UiRect>();
    rect->anchorMin = {0, 0};
    rect->anchorMax = {1, 0};
    rect->pivot = {0.5f, 0};
    rect->sizeDelta = {0, 200};
    panel->Add<bg::UiImage>()->color = {0, 0, 1, 1};
    Frame();
    EXPECT_LT(Luma(At({0.8f, 0, -0.8f})), before - 0.05f) << "less ambient, darker shadow";
    // The bottom 200 of 1280 reference pixels is blue.
    const size_t bottom = static_cast<size_t>(((height - 5) * width + width / 2) * 4);
    EXPECT_EQ(pixels[bottom + 2], 255);
    EXPECT_EQ(pixels[bottom + 0], 0);
    bg::GetRenderEnvironment() = bg::RenderEnvironment{};

    // Overlay labels queued during the frame land on top, counted from the top-left corner.
    auto countDark = [&] {
        int dark = 0;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 120; ++x)
                dark += pixels[static_cast<size_t>((y * width + x) * 4)] < 40;
        return dark;
    };
    const int darkBefore = countDark();
    bg::Overlay::Label({2, 2}, {200, 20}, "16.7 ms (60 FPS)", 18, {0, 0, 0.5f, 1});
    Frame();
    EXPECT_GT(countDark(), darkBefore + 50);
    EXPECT_TRUE(bg::Overlay::Labels().empty()) << "the queue empties once the frame is shown";
}

// The UI's buffers are uploaded again only when its batch changed: a frame like the last uploads nothing, a
// changed label uploads again and shows. The overlay keeps buffers of its own, so its labels do not make the
// HUD upload again either.
TEST_F(RenderTest, AnUnchangedUiUploadsNothingAndAChangedLabelUploadsAgain) {
    Object* canvas = scene.CreateObject("Canvas");
    canvas->Add<bg::UiCanvas>();
    Object* o = scene.CreateObject("Label", canvas);
    o->Add<bg::UiRect>()->sizeDelta = {400, 120};
    auto* label = o->Add<bg::UiText>();
    label->text = "12";
    label->fontSize = 80;
    auto uploaded = [&] { return frontend->GetRenderer().Stats().uiUploadBytes; };
    Frame();
    EXPECT_GT(uploaded(), 0) << "the first frame uploads";
    Frame();
    EXPECT_EQ(uploaded(), 0) << "nothing changed";
    const std::vector<uint8_t> twelve = pixels;
    label->text = "13";
    Frame();
    EXPECT_GT(uploaded(), 0) << "the label changed";
    EXPECT_NE(pixels, twelve) << "and the new one shows";
    bg::Overlay::Label({2, 2}, {200, 20}, "16.7 ms", 18, {0, 0, 0.5f, 1});
    Frame();
    EXPECT_GT(uploaded(), 0) << "the overlay's label";
    Frame();
    EXPECT_EQ(uploaded(), 0) << "the HUD's buffers still hold the HUD";
}

// Where a HUD button shows is where a tap presses it, in every preset: the low one draws the UI into its
// reduced target, laid out for the window all the same.
TEST_F(RenderTest, ATapWhereAButtonShowsPressesItInEveryPreset) {
    Object* canvas = scene.CreateObject("Canvas");
    canvas->Add<bg::UiCanvas>();
    Object* o = scene.CreateObject("Button", canvas);
    auto* rect = o->Add<bg::UiRect>();
    rect->anchorMin = rect->anchorMax = {0.75f, 0.8f};  // off centre: a picture scaled about a corner misses
    rect->sizeDelta = {150, 150};
    o->Add<bg::UiImage>()->color = {1, 0, 1, 1};  // nothing else on screen is magenta
    auto* button = o->Add<bg::UiButton>();
    auto tap = [&](Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x;
        e.button.y = y;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
        bg::GameInput().BeginFrame();
        ASSERT_TRUE(frontend->PumpEvents(bg::GameInput()));
        bg::ProcessUiInput(scene, bg::GameInput());
    };
    glm::ivec4 fullBox{0};
    for (int p = 0; p < bg::kQualityPresetCount; ++p) {
        const char* name = bg::QualityPresetName(static_cast<bg::QualityPreset>(p));
        frontend->GetRenderer().SetQuality(bg::PresetQuality(static_cast<bg::QualityPreset>(p)));
        Frame();
        // The button's pixels as shown, top row first like the window's mouse coordinates.
        glm::ivec4 box{width, height, -1, -1};
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const uint8_t* c = &pixels[static_cast<size_t>((y * width + x) * 4)];
                if (c[0] > 200 && c[1] < 60 && c[2] > 200)
                    box = glm::ivec4(std::min(box.x, x), std::min(box.y, y), std::max(box.z, x), std::max(box.w, y));
            }
        ASSERT_LE(box.x, box.z) << name << ": the button shows";
        if (p == 0) fullBox = box;
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(box[k], fullBox[k], 2) << name << ": where the full preset shows it, edge " << k;
        tap(SDL_MOUSEBUTTONDOWN, box.x - 6, (box.y + box.w) / 2);
        EXPECT_FALSE(button->IsPressed()) << name << ": beside it";
        tap(SDL_MOUSEBUTTONUP, box.x - 6, (box.y + box.w) / 2);
        tap(SDL_MOUSEBUTTONDOWN, (box.x + box.z) / 2, (box.y + box.w) / 2);
        EXPECT_TRUE(button->IsPressed()) << name << ": on it";
        tap(SDL_MOUSEBUTTONUP, box.x - 6, (box.y + box.w) / 2);  // let go beside it: no operation to call
    }
}

// What is read back is the frame just drawn, whichever target its preset draws into (the window itself, or
// a frame of the renderer's own) and however the presets change at run time: the block moves every frame,
// so a stale target shows it where it was. Unkept, a frame is readable until it is shown, and a shown one
// is either still held by the renderer or not readable at all.
TEST_F(RenderTest, TheFrameReadBackIsTheOneJustDrawnInEveryPreset) {
    using Preset = bg::QualityPreset;
    bg::Transform& t = block->GetObject().GetTransform();
    float x = 2;
    auto showsBlockAtX = [&](const char* name, const char* when) {
        EXPECT_GT(At({x, 1, 0}).r, 0.6f) << name << ", " << when << ": the block where it is";
        EXPECT_GT(At({-x, 1, 0}).g, At({-x, 1, 0}).r) << name << ", " << when << ": no block where it was";
    };
    for (const Preset preset : {Preset::Full, Preset::Software, Preset::Low, Preset::Software, Preset::Full,
                                Preset::Software}) {
        frontend->GetRenderer().SetQuality(bg::PresetQuality(preset));
        x = -x;
        t.localPosition = {x, 0, 0};
        Frame();
        showsBlockAtX(bg::QualityPresetName(preset), "kept");
    }
    frontend->GetRenderer().KeepFrames(false);
    for (const Preset preset : {Preset::Software, Preset::Full, Preset::Low}) {
        const char* name = bg::QualityPresetName(preset);
        frontend->GetRenderer().SetQuality(bg::PresetQuality(preset));
        x = -x;
        t.localPosition = {x, 0, 0};
        bg::GameInput().BeginFrame();
        ASSERT_TRUE(frontend->PumpEvents(bg::GameInput()));
        scene.RunFrame(1.0 / 60.0);
        ASSERT_TRUE(frontend->GetRenderer().ReadPixels(&pixels, &width, &height)) << name;
        showsBlockAtX(name, "drawn, not yet shown");
        frontend->Present();
        if (frontend->GetRenderer().ReadPixels(&pixels, &width, &height)) showsBlockAtX(name, "shown, unkept");
    }
}

// A window opened for one preset kept for the whole run holds only what that preset draws with (no depth
// buffer where the frame is drawn into a target of its own), and shows the frame any window shows in that
// preset. Each preset is drawn first in the window opened before: the fixture's, which can take any preset,
// then the one opened for the preset before it (so software is drawn once in a window without depth, into a
// frame of the renderer's own).
TEST_F(RenderTest, AWindowOpenedForOnePresetShowsWhatAnyWindowShowsInIt) {
    using Preset = bg::QualityPreset;
    for (const Preset preset : {Preset::Full, Preset::Software, Preset::Low}) {
        const char* name = bg::QualityPresetName(preset);
        bg::FrontendOptions options;
        options.width = 240;
        options.height = 320;
        options.preset = preset;
        frontend->GetRenderer().SetQuality(bg::PresetQuality(preset));
        Frame();
        const std::vector<uint8_t> anyWindow = pixels;
        std::string error;
        frontend.reset();
        frontend = bg::Frontend::Create(options, &error);
        ASSERT_TRUE(frontend) << name << ": " << error;
        frontend->GetRenderer().KeepFrames(true);
        frontend->Attach(scene);
        Frame();
        ASSERT_EQ(pixels.size(), anyWindow.size()) << name;
        size_t differ = 0;
        for (size_t i = 0; i < pixels.size(); ++i)
            differ += pixels[i] != anyWindow[i];
        EXPECT_EQ(differ, 0u) << name;
        EXPECT_GT(At({0, 0.5f, 0}).r, 0.6f) << name << ": the block shows";
    }
}

TEST_F(RenderTest, ParticlesDrawAndCountAsOneCall) {
    Frame();
    const int before = frontend->GetRenderer().Stats().drawCalls;
    Object* fx = scene.CreateObject("Sparks");
    fx->GetTransform().localPosition = {-2, 1, 1};
    auto* e = fx->Add<bg::ParticleEmitter>();
    e->Stop(true);  // it played its default burst on activation
    e->burst = 20;
    e->speed = {0, 0};
    e->lifetime = {5, 5};
    e->startColor = e->endColor = {1, 1, 0, 1};
    e->size = {0.6f, 0.6f};
    e->Play();
    Frame();
    EXPECT_EQ(frontend->GetRenderer().Stats().drawCalls, before + 1);
    EXPECT_EQ(frontend->GetRenderer().Stats().particles, 20);
    const bg::Vec3 c = At({-2, 1, 1});
    EXPECT_GT(c.r, 0.8f);
    EXPECT_LT(c.b, 0.5f);
}

// Every preset keeps the picture: the block's colour, its shadow on the lit ground, and an image close to
// the full preset's. Switching back and forth at run time, as the adaptive quality does, rebuilds the
// targets each time.
TEST_F(RenderTest, EveryPresetKeepsTheColoursAndTheShadow) {
    Frame();
    const std::vector<uint8_t> full = pixels;
    for (const auto preset : {bg::QualityPreset::Software, bg::QualityPreset::Low, bg::QualityPreset::Full}) {
        frontend->GetRenderer().SetQuality(bg::PresetQuality(preset));
        Frame();
        const char* name = bg::QualityPresetName(preset);
        ASSERT_EQ(pixels.size(), full.size()) << name;
        EXPECT_EQ(width, 240) << "the frame keeps its size: " << name;
        const bg::Vec3 top = At({0, 1, 0});
        EXPECT_GT(top.r, 0.6f) << name;
        EXPECT_LT(top.g, 0.4f) << name;
        EXPECT_LT(Luma(At({0.8f, 0, -0.8f})), Luma(At({-1.2f, 0, 1.2f})) * 0.8f) << name;
        double sum = 0;
        for (size_t i = 0; i < full.size(); ++i) {
            const double d = static_cast<double>(full[i]) - static_cast<double>(pixels[i]);
            sum += d * d;
        }
        const double psnr = 10 * std::log10(255.0 * 255.0 / (sum / static_cast<double>(full.size()) + 1e-9));
        EXPECT_GT(psnr, preset == bg::QualityPreset::Full ? 60 : 24) << name;
    }
}

// Many instances of one model are handed to a software rasteriser in pieces, a run of instances cut where a
// piece fills up: every block still stands in its own place with its own colour, in every preset.
TEST_F(RenderTest, EveryInstanceOfALongRunShowsInItsPlaceAndColour) {
    Add("Small", R"({"parts":[{"shape":"roundbox","size":[0.5,0.5,0.5],"radius":0.05,"position":[0,0.25,0],
                     "color":"#ffffff"}]})");
    block->enabled = false;
    const bg::Color tints[] = {{1, 0.15f, 0.15f, 1}, {0.15f, 1, 0.15f, 1}, {0.15f, 0.15f, 1, 1}};
    struct Placed {
        bg::Vec3 at;
        int tint;
    };
    std::vector<Placed> placed;
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) {
            const bg::Vec3 at(0.9f * static_cast<float>(i - 2), 0, 0.9f * static_cast<float>(j - 2));
            const int tint = (i * 5 + j) % 3;
            Show("Small", at)->color = tints[tint];
            placed.push_back({at, tint});
        }
    for (const auto preset : {bg::QualityPreset::Full, bg::QualityPreset::Software, bg::QualityPreset::Low}) {
        SCOPED_TRACE(bg::QualityPresetName(preset));
        frontend->GetRenderer().SetQuality(bg::PresetQuality(preset));
        Frame();
        EXPECT_GT(frontend->GetRenderer().Stats().flushes, 1) << "the run went over in more than one piece";
        for (const Placed& p : placed) {
            const bg::Vec3 top = At(p.at + bg::Vec3(0, 0.5f, 0));
            for (int k = 0; k < 3; ++k) {
                if (k != p.tint) {
                    EXPECT_GT(top[p.tint], top[k] + 0.2f) << "the block at " << p.at.x << ", " << p.at.z;
                }
            }
        }
    }
}

// A panel that hides the scene behind it leaves every pixel of the frame as it was, in every preset (the
// low one's reduced frame scaled up included), and neither the scene nor the backdrop under the panel is
// drawn where it covers. The panel is off
// the middle, so a rectangle misplaced or flipped would show the clear colour beside it.
TEST_F(RenderTest, AnOpaquePanelHidesTheSceneBehindItWithoutChangingAPixel) {
    camera->background = {1, 0, 1, 1};
    Object* canvas = scene.CreateObject("Canvas");
    canvas->Add<bg::UiCanvas>();
    // A dimming backdrop under the panel, as the game's panels pop up over: cut round the panel's middle.
    auto* backdrop = scene.CreateObject("Backdrop", canvas)->Add<bg::UiRect>();
    backdrop->anchorMin = {0, 0};
    backdrop->anchorMax = {1, 1};
    backdrop->sizeDelta = {0, 0};
    backdrop->GetObject().Add<bg::UiImage>()->color = {0.1f, 0.05f, 0.2f, 0.6f};
    auto* rect = scene.CreateObject("Panel", canvas)->Add<bg::UiRect>();
    rect->anchorMin = {0.1f, 0.45f};
    rect->anchorMax = {0.55f, 0.9f};
    rect->sizeDelta = {0, 0};
    auto* panel = rect->GetObject().Add<bg::UiImage>();
    panel->color = {0.9f, 0.85f, 0.7f, 1};
    // A second block on the ground where the panel's middle will be: wholly behind it, it is not drawn.
    bg::Vec3 behind(0);
    float nearest = 1e9f;
    for (float x = -4; x <= 4; x += 0.25f)
        for (float z = -4; z <= 6; z += 0.25f) {
            const bg::Vec3 s = camera->WorldToScreenPoint({x, 0.5f, z});
            const float d = glm::distance(bg::Vec2(s), bg::Vec2(0.325f * 240, 0.675f * 320));
            if (d < nearest) {
                nearest = d;
                behind = {x, 0, z};
            }
        }
    Show("Block", behind)->GetTransform().localScale = bg::Vec3(0.4f);
    for (const auto preset : {bg::QualityPreset::Full, bg::QualityPreset::Software, bg::QualityPreset::Low}) {
        SCOPED_TRACE(bg::QualityPresetName(preset));
        frontend->GetRenderer().SetQuality(bg::PresetQuality(preset));
        panel->hidesScene = false;
        Frame();
        const std::vector<uint8_t> drawn = pixels;
        const bg::RenderStats all = frontend->GetRenderer().Stats();
        EXPECT_EQ(all.hiddenPixels, 0);
        panel->hidesScene = true;
        Frame();
        EXPECT_GT(frontend->GetRenderer().Stats().hiddenPixels, 0);
        EXPECT_EQ(frontend->GetRenderer().Stats().meshInstances, all.meshInstances - 1)
            << "the block behind the panel is left out, the one across its edge is not";
        EXPECT_TRUE(pixels == drawn) << "the frame changed";
    }
}

// A picture in a panel (the shop's turning models) shows what its own camera sees while the panel scales
// open and shut, and again once the panel was closed and opened: its target is made larger than asked and
// is given back while nothing shows it. A blue-capped block stands aside; the picture's camera looks down
// on it while the main camera looks at the red one in the middle of the screen.
TEST_F(RenderTest, APanelsPictureShowsWhileItScalesAndAfterItWasClosedInEveryPreset) {
    AddCapped();
    Show("Capped", {4.5f, 0, 4.5f});
    Object* eye = scene.CreateObject("Eye");
    eye->GetTransform().localPosition = {4.5f, 6, 4.5f};
    eye->GetTransform().localEulerAngles = {90, 0, 0};
    auto* pictureCamera = eye->Add<bg::Camera>();
    pictureCamera->fieldOfView = 20;
    Object* canvas = scene.CreateObject("Canvas");
    canvas->Add<bg::UiCanvas>();
    Object* panel = scene.CreateObject("Picture", canvas);
    auto* rect = panel->Add<bg::UiRect>();
    panel->Add<bg::UiViewport>()->camera = pictureCamera;
    const float scale = bg::UiCanvas::ScaleFor({240, 320});
    auto rgb = [&](float dx, float dy) {
        const size_t i = static_cast<size_t>(((160 - static_cast<int>(dy)) * width + 120 + static_cast<int>(dx)) * 4);
        return bg::Vec3(pixels[i], pixels[i + 1], pixels[i + 2]) / 255.0f;
    };
    auto expectPicture = [&](float side) {
        SCOPED_TRACE(side);
        Frame();
        const bg::Vec3 cap = rgb(0, 0);
        EXPECT_GT(cap.b, cap.r + 0.3f) << "the blue cap in the picture's middle";
        // Off the block, on the ground, near the picture's corners.
        const float off = 0.4f * side * scale;
        for (const bg::Vec2 d : {bg::Vec2(-off, -off), bg::Vec2(off, off), bg::Vec2(-off, off), bg::Vec2(off, -off)}) {
            const bg::Vec3 ground = rgb(d.x, d.y);
            EXPECT_TRUE(ground.g > ground.r && ground.g > ground.b) << d.x << ", " << d.y;
        }
    };
    for (const auto preset : {bg::QualityPreset::Full, bg::QualityPreset::Software, bg::QualityPreset::Low}) {
        SCOPED_TRACE(bg::QualityPresetName(preset));
        frontend->GetRenderer().SetQuality(bg::PresetQuality(preset));
        for (const float side : {300.0f, 360.0f, 420.0f, 480.0f, 540.0f, 360.0f}) {
            rect->sizeDelta = {side, side};
            expectPicture(side);
        }
        panel->SetActive(false);
        Frame();
        const bg::Vec3 closed = rgb(0, 0);
        EXPECT_GT(closed.r, closed.b + 0.3f) << "closed, the red block in the middle of the screen shows";
        panel->SetActive(true);
        expectPicture(360);
    }
}

// Counting fragments: every pixel of the frame passes at least once in the opaque pass, the moving block
// draws into the shadow map, a faded one counts among the others; off again, nothing is counted.
TEST_F(RenderTest, FragmentCountsCoverThePassesThatDrewAndStopWhenOff) {
    frontend->GetRenderer().SetQuality(bg::PresetQuality(bg::QualityPreset::Software));
    frontend->GetRenderer().CountFragments(true);
    Frame();
    bg::RenderStats::Fragments counted = frontend->GetRenderer().Stats().fragments;
    EXPECT_GE(counted.opaque, static_cast<long long>(width) * height);
    EXPECT_GT(counted.shadow, 0);
    EXPECT_EQ(counted.other, 0) << "nothing fades, no particles, no UI";
    Frame();
    EXPECT_EQ(frontend->GetRenderer().Stats().fragments.opaque, counted.opaque) << "each frame counts its own";
    block->color.a = 0.5f;
    Frame();
    counted = frontend->GetRenderer().Stats().fragments;
    EXPECT_GT(counted.other, 0) << "the faded block";
    frontend->GetRenderer().CountFragments(false);
    Frame();
    counted = frontend->GetRenderer().Stats().fragments;
    EXPECT_EQ(counted.opaque, -1);
    EXPECT_EQ(counted.shadow, -1);
    EXPECT_EQ(counted.other, -1);
}

// A model of parts keeps every face and its outline whatever order the renderer draws its triangles in:
// the cap on top shows its colour, the body its own beside and below it, the dark rim around the outside.
TEST_F(RenderTest, AModelsCapBodyAndOutlineAllShowInEveryPreset) {
    AddCapped();
    ASSERT_TRUE(block->SetModel("Capped"));
    for (const auto preset : {bg::QualityPreset::Full, bg::QualityPreset::Software, bg::QualityPreset::Low}) {
        SCOPED_TRACE(bg::QualityPresetName(preset));
        frontend->GetRenderer().SetQuality(bg::PresetQuality(preset));
        Frame();
        const bg::Vec3 cap = At({0, 1.1f, 0}), top = At({-0.4f, 1, 0.4f}), front = At({-0.2f, 0.5f, -0.5f});
        EXPECT_GT(cap.b, cap.r + 0.2f) << "the cap";
        EXPECT_GT(top.r, top.b + 0.2f) << "the body's top beside the cap";
        EXPECT_GT(front.r, front.b + 0.2f) << "the body's front";
        // Two outline widths left of the body's left edge, halfway up: the rim, darker than body and ground.
        EXPECT_LT(Luma(At({-0.53f, 0.5f, -0.3f})), 0.15f) << "the outline";
    }
}

// A mirrored object (a left wing's copy scaled by -1 for the right) winds its faces the other way on screen:
// drawn as it is, back-face culling would keep its inside. The block is symmetric, so mirrored it must
// look as it does unmirrored.
TEST_F(RenderTest, AMirroredModelShowsItsOutsideInEveryPreset) {
    AddCapped();
    ASSERT_TRUE(block->SetModel("Capped"));
    const bg::Vec3 points[] = {{0, 1.1f, 0}, {-0.35f, 1, 0.35f}, {-0.2f, 0.5f, -0.5f}, {0.2f, 0.5f, -0.5f},
                               {-0.53f, 0.5f, -0.3f}};
    for (const auto preset : {bg::QualityPreset::Full, bg::QualityPreset::Software, bg::QualityPreset::Low}) {
        SCOPED_TRACE(bg::QualityPresetName(preset));
        frontend->GetRenderer().SetQuality(bg::PresetQuality(preset));
        block->GetObject().GetTransform().localScale = {1, 1, 1};
        Frame();
        std::vector<bg::Vec3> plain;
        for (const bg::Vec3& p : points)
            plain.push_back(At(p));
        block->GetObject().GetTransform().localScale = {-1, 1, 1};
        Frame();
        for (size_t i = 0; i < plain.size(); ++i) {
            const bg::Vec3 mirrored = At(points[i]);
            EXPECT_LT(glm::length(mirrored - plain[i]), 0.03f) << "point " << i;
        }
    }
}

// A renderer lit per vertex in the full preset (the surroundings' ground) keeps its colour and the shadows
// cast on it, looks as it does in the software preset, and still draws in front of what it hides.
TEST_F(RenderTest, VertexLitRenderersKeepColourAndShadowInTheFullPreset) {
    const bg::Vec3 shadowSpot{0.8f, 0, -0.8f}, litSpot{-1.2f, 0, 1.2f};
    Frame();
    const bg::Vec3 perPixel = At(litSpot);
    const bg::RenderStats before = frontend->GetRenderer().Stats();
    auto* ground = scene.FindRoot("Ground")->Get<bg::MeshRenderer>();
    ground->vertexLighting = true;
    Frame();
    const bg::Vec3 lit = At(litSpot);
    EXPECT_NEAR(Luma(lit), Luma(perPixel), 0.03f);
    EXPECT_GT(lit.g, lit.r);
    EXPECT_LT(Luma(At(shadowSpot)), Luma(lit) * 0.8f) << "the block's shadow falls on it";
    EXPECT_GT(At({0, 1, 0}).r, 0.6f) << "the block on it still shows";
    EXPECT_EQ(frontend->GetRenderer().Stats().meshInstances, before.meshInstances);
    EXPECT_EQ(frontend->GetRenderer().Stats().drawCalls, before.drawCalls);

    frontend->GetRenderer().SetQuality(bg::PresetQuality(bg::QualityPreset::Software));
    Frame();
    const bg::Vec3 software = At(litSpot);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(software[k], lit[k], 1.5f / 255) << "channel " << k;

    // Hidden behind a block drawn per pixel, it stays hidden whichever list draws first.
    Show("Ground", {0, 1.5f, 0})->vertexLighting = true;
    frontend->GetRenderer().SetQuality(bg::PresetQuality(bg::QualityPreset::Full));
    Frame();
    EXPECT_GT(At({0, 1.6f, 0}).g, At({0, 1.6f, 0}).r) << "the raised ground covers the block";
}

// Ground drawn without multisampling under a multisampled scene keeps its colour and the shadow on it, and
// the smoothed edges of what stands on it blend into the ground, never into the clear colour behind it.
TEST_F(RenderTest, SingleSampleGroundKeepsItsLookAndTheSmoothEdgesOverIt) {
    camera->background = {1, 0, 1, 1};
    const bg::Vec3 shadowSpot{0.8f, 0, -0.8f}, litSpot{-1.2f, 0, 1.2f};
    auto* ground = scene.FindRoot("Ground")->Get<bg::MeshRenderer>();
    for (const bool perVertex : {false, true}) {
        SCOPED_TRACE(perVertex ? "lit per vertex" : "lit per pixel");
        ground->vertexLighting = perVertex;
        ground->multisample = true;
        Frame();
        const bg::Vec3 smooth = At(litSpot);
        const bg::RenderStats before = frontend->GetRenderer().Stats();
        ground->multisample = false;
        Frame();
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(At(litSpot)[k], smooth[k], 1.5f / 255) << "channel " << k;
        EXPECT_LT(Luma(At(shadowSpot)), Luma(At(litSpot)) * 0.8f) << "the block's shadow falls on it";
        EXPECT_GT(At({0, 1, 0}).r, 0.6f) << "the block on it still shows";
        EXPECT_EQ(frontend->GetRenderer().Stats().meshInstances, before.meshInstances);
        EXPECT_EQ(frontend->GetRenderer().Stats().drawCalls, before.drawCalls);
        // Around the block: the ground is green over blue and the block red, so a pixel bluer than it is
        // green took some of the magenta clear colour along the block's edge.
        const bg::Vec3 a = camera->WorldToScreenPoint({-0.8f, 1.2f, -0.8f}),
                       b = camera->WorldToScreenPoint({0.8f, -0.2f, 0.8f});
        int fringe = 0;
        for (int y = static_cast<int>(std::min(a.y, b.y)); y <= static_cast<int>(std::max(a.y, b.y)); ++y)
            for (int x = static_cast<int>(std::min(a.x, b.x)); x <= static_cast<int>(std::max(a.x, b.x)); ++x) {
                const size_t i = static_cast<size_t>(((height - 1 - y) * width + x) * 4);
                if (pixels[i + 2] > pixels[i + 1] + 8) ++fringe;
            }
        EXPECT_EQ(fringe, 0) << "pixels of the clear colour along the block's edge";
    }
}

// Ground laid as tiles looks the same as one piece, though the tiles no shadow reaches skip the lookup:
// the block's shadow and its soft edge still fall across the neighbouring tiles, in every preset.
TEST_F(RenderTest, TiledGroundLooksLikeOnePieceWhereTheShadowLookupIsSkipped) {
    Add("Tile", R"({"parts":[{"shape":"box","size":[1,0.2,1],"position":[0,-0.1,0],"color":"#a0c080"}]})");
    auto* ground = scene.FindRoot("Ground")->Get<bg::MeshRenderer>();
    ground->castShadows = false;
    // A tall block: its shadow runs on over tiles that do not touch it.
    block->GetTransform().localScale = {1, 2.5f, 1};
    std::vector<bg::MeshRenderer*> tiles;
    for (int x = -5; x <= 5; ++x)
        for (int z = -4; z <= 6; ++z) {
            tiles.push_back(Show("Tile", {static_cast<float>(x), 0, static_cast<float>(z)}));
            tiles.back()->castShadows = false;
        }
    Frame();
    // Points on screen a quarter of a tile in from the tiles' corners, clear of their seams.
    std::vector<bg::Vec3> spots;
    for (float x = -3.75f; x < 4; x += 0.5f)
        for (float z = -3.75f; z < 5; z += 0.5f) {
            const bg::Vec3 s = camera->WorldToScreenPoint({x, 0, z});
            if (s.x > 2 && s.y > 2 && s.x < width - 3 && s.y < height - 3) spots.push_back({x, 0, z});
        }
    ASSERT_GT(spots.size(), 100u);
    for (const auto preset : {bg::QualityPreset::Full, bg::QualityPreset::Software}) {
        SCOPED_TRACE(bg::QualityPresetName(preset));
        frontend->GetRenderer().SetQuality(bg::PresetQuality(preset));
        const auto show = [&](bool tiled) {
            ground->enabled = !tiled;
            for (bg::MeshRenderer* t : tiles) t->enabled = tiled;
            Frame();
            std::vector<bg::Vec3> seen;
            for (const bg::Vec3& s : spots) seen.push_back(At(s));
            return seen;
        };
        const std::vector<bg::Vec3> whole = show(false);
        const std::vector<bg::Vec3> tiled = show(true);
        EXPECT_GT(frontend->GetRenderer().Stats().unshadowed, 0) << "the far tiles skip the lookup";
        EXPECT_LT(Luma(At({1.75f, 0, -1.75f})), Luma(At({-1.2f, 0, 1.2f})) * 0.8f) << "the shadow falls on a tile";
        int differ = 0;
        for (size_t i = 0; i < spots.size(); ++i)
            if (glm::distance(whole[i], tiled[i]) > 2.5f / 255) {
                if (differ++ < 5)
                    ADD_FAILURE() << "at " << spots[i].x << ", " << spots[i].z << ": " << whole[i].g * 255
                                  << " in one piece, " << tiled[i].g * 255 << " in tiles";
            }
        EXPECT_EQ(differ, 0);
    }
}

// The camera's haze turns what is far into the background colour and leaves what is near, in every preset,
// and a partial haze looks the same whether the light is worked out per pixel or per vertex.
TEST_F(RenderTest, FogFadesFarSurfacesIntoTheBackground) {
    camera->background = {0.9f, 0.3f, 0.8f, 1};
    const bg::Vec3 nearSpot{0, 1, 0}, farSpot{-1.2f, 0, 3.5f};
    const bg::Vec3 eye = camera->GetTransform().Position();
    std::vector<bg::Vec3> halfHaze;
    for (const auto preset : {bg::QualityPreset::Full, bg::QualityPreset::Software}) {
        const char* name = bg::QualityPresetName(preset);
        frontend->GetRenderer().SetQuality(bg::PresetQuality(preset));
        camera->fogEnd = 0;
        Frame();
        const bg::Vec3 nearBefore = At(nearSpot), farBefore = At(farSpot);
        camera->fogStart = glm::distance(eye, nearSpot) + 1;  // clear of the block top's far corners too
        camera->fogEnd = glm::distance(eye, farSpot) - 0.5f;
        camera->fogAmount = 1;
        Frame();
        const bg::Vec3 nearNow = At(nearSpot), farNow = At(farSpot);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(nearNow[k], nearBefore[k], 0.02f) << name << " channel " << k;
            EXPECT_NEAR(farNow[k], camera->background[k], 0.02f) << name << " channel " << k;
        }
        EXPECT_GT(glm::distance(farNow, farBefore), 0.2f) << name;
        camera->fogAmount = 0.5f;
        Frame();
        halfHaze.push_back(At(farSpot));
    }
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(halfHaze[1][k], halfHaze[0][k], 2.5f / 255) << "half haze, channel " << k;
}

// The software preset bakes the shadows of casters that stand still; one that moves or goes must take its
// shadow with it at once, and only the texels around what changed are baked again, keeping the shadows of
// the casters that stood still elsewhere.
TEST_F(RenderTest, StandingShadowsFollowAMovedOrRemovedCaster) {
    Add("Post", R"({"parts":[{"shape":"box","size":[0.4,1,0.4],"position":[0,0.5,0],"color":"#3060e0"}]})");
    Show("Post", {1.6f, 0, 2.4f});
    const bg::Vec3 postShadow{2.1f, 0, 1.9f};
    frontend->GetRenderer().SetQuality(bg::PresetQuality(bg::QualityPreset::Software));
    int bakes = 0, wholeMap = 0;
    for (int i = 0; i < 40; ++i) {
        Frame();
        bakes += frontend->GetRenderer().Stats().shadowBakes;
        wholeMap = std::max(wholeMap, frontend->GetRenderer().Stats().shadowBakeTexels);
    }
    const bg::Vec3 shadowSpot{0.8f, 0, -0.8f}, litSpot{-1.2f, 0, 1.2f};
    EXPECT_LT(Luma(At(shadowSpot)), Luma(At(litSpot)) * 0.8f) << "the baked shadow shows";
    EXPECT_LT(Luma(At(postShadow)), Luma(At(litSpot)) * 0.8f);
    const int bakedSoFar = bakes;
    for (int i = 0; i < 5; ++i) {
        Frame();
        bakes += frontend->GetRenderer().Stats().shadowBakes;
    }
    EXPECT_EQ(bakes, bakedSoFar) << "nothing changed, nothing is baked";

    block->GetTransform().localPosition = {-3, 0, 2};
    Frame();
    EXPECT_GT(frontend->GetRenderer().Stats().shadowBakes, 0) << "the block's old shadow leaves the map";
    EXPECT_LT(frontend->GetRenderer().Stats().shadowBakeTexels, wholeMap / 8) << "only around the block";
    EXPECT_NEAR(Luma(At(shadowSpot)), Luma(At(litSpot)), 0.05f) << "the moved block's old shadow is gone";
    EXPECT_LT(Luma(At({-3 + 0.8f, 0, 2 - 0.8f})), Luma(At(litSpot)) * 0.8f) << "and it casts where it is";
    EXPECT_LT(Luma(At(postShadow)), Luma(At(litSpot)) * 0.8f) << "the post's baked shadow stays";

    for (int i = 0; i < 40; ++i) {
        Frame();
        EXPECT_LT(Luma(At({-3 + 0.8f, 0, 2 - 0.8f})), Luma(At(litSpot)) * 0.8f) << "standing again, frame " << i;
    }
    block->enabled = false;
    Frame();
    EXPECT_GT(frontend->GetRenderer().Stats().shadowBakes, 0) << "a caster that goes bakes its texels again";
    EXPECT_LT(frontend->GetRenderer().Stats().shadowBakeTexels, wholeMap / 8);
    EXPECT_NEAR(Luma(At({-3 + 0.8f, 0, 2 - 0.8f})), Luma(At(litSpot)), 0.05f);
    EXPECT_LT(Luma(At(postShadow)), Luma(At(litSpot)) * 0.8f) << "the post's baked shadow stays";
}

// A caster moving every frame is drawn over the standing map's texels, copied back only where something
// changed: where it stood a frame ago the ground is lit again, and the standing shadows keep theirs.
TEST_F(RenderTest, AMovingCastersShadowLeavesNoTrail) {
    Add("Post", R"({"parts":[{"shape":"box","size":[0.4,1,0.4],"position":[0,0.5,0],"color":"#3060e0"}]})");
    Show("Post", {1.6f, 0, 2.4f});
    const bg::Vec3 postShadow{2.1f, 0, 1.9f}, litSpot{-1.2f, 0, 1.2f}, toShadow{0.8f, 0, -0.8f};
    frontend->GetRenderer().SetQuality(bg::PresetQuality(bg::QualityPreset::Software));
    for (int i = 0; i < 40; ++i)
        Frame();
    const float lit = Luma(At(litSpot));
    // From where it stood baked, then from one moving place to the next.
    bg::Vec3 was{0, 0, 0};
    for (float x : {-2.0f, -0.5f, 1.0f, -0.5f}) {
        const bg::Vec3 at{x, 0, -0.6f};
        block->GetTransform().localPosition = at;
        Frame();
        EXPECT_LT(Luma(At(at + toShadow)), lit * 0.8f) << "at x " << x << ": it casts where it is";
        EXPECT_NEAR(Luma(At(was + toShadow)), lit, 0.05f) << "at x " << x << ": where it was is lit again";
        EXPECT_LT(Luma(At(postShadow)), lit * 0.8f) << "at x " << x << ": the post's baked shadow stays";
        was = at;
    }
}

}  // namespace

// The low preset draws a moving caster's shadow flat onto the floor instead of into the shadow map: it must
// fall where and as dark as the same caster's shadow once it stands (baked), darken each pixel once however
// often the flattened mesh covers it, and add nothing where a standing caster's shadow already lies.
TEST_F(RenderTest, AMovingCastersFlatShadowMatchesItsBakedOneAndShadesOnce) {
    Add("Post", R"({"parts":[{"shape":"box","size":[0.4,1,0.4],"position":[0,0.5,0],"color":"#3060e0"}]})");
    // Both on the line towards the light: the mover's shadow runs over the ground (moverOnly) into the
    // standing post's (both), and the lit ground is clear of either.
    bg::MeshRenderer* post = Show("Post", {-1.6f, 0, 1.6f});
    post->GetTransform().localScale = {1, 2, 1};
    bg::MeshRenderer* mover = Show("Post", {-2.4f, 0, 2.4f});
    mover->GetTransform().localScale = {1, 2.5f, 1};
    const bg::Vec3 moverOnly{-2.0f, 0, 2.0f}, both{-1.0f, 0, 1.0f}, litSpot{2.0f, 0, 2.0f};
    frontend->GetRenderer().SetQuality(bg::PresetQuality(bg::QualityPreset::Low));
    for (int i = 0; i < 40; ++i)
        Frame();
    const float lit = Luma(At(litSpot)), bakedMover = Luma(At(moverOnly)), bakedBoth = Luma(At(both));
    ASSERT_LT(bakedMover, lit * 0.8f) << "the standing mover's baked shadow";
    ASSERT_LT(bakedBoth, lit * 0.8f);
    for (int i = 0; i < 4; ++i) {
        // A hair's move each frame keeps it from counting as standing.
        mover->GetTransform().localPosition.x = -2.4f + (i % 2 ? 0.001f : 0.0f);
        Frame();
        EXPECT_NEAR(Luma(At(moverOnly)), bakedMover, 0.04f) << "frame " << i << ": shaded once, as when baked";
        EXPECT_NEAR(Luma(At(both)), bakedBoth, 0.03f) << "frame " << i << ": no darker under both shadows";
        EXPECT_NEAR(Luma(At(litSpot)), lit, 0.01f) << "frame " << i;
    }
}

// A moving caster outside the view still darkens the ground in it, whether its shadow goes into the map or
// flat onto the floor: a box flying high beyond the left edge casts onto the middle of the stage.
TEST_F(RenderTest, AMovingCasterOutOfViewStillCastsItsShadowIntoItInEveryPreset) {
    Add("Flyer", R"({"parts":[{"shape":"box","size":[0.5,0.5,0.5],"position":[0,0,0],"color":"#3060e0"}]})");
    bg::MeshRenderer* flyer = Show("Flyer", {-4.0f, 4.0f, 1.6f});
    // Where the light through the box's centre meets the ground (the light falls 0.84 across per unit down,
    // towards +x and -z).
    const bg::Vec3 shadow{-4.0f + 4.0f * 0.593f, 0, 1.6f - 4.0f * 0.593f}, litSpot{2.0f, 0, 2.0f};
    const bg::Vec3 onScreen = camera->WorldToScreenPoint(flyer->GetTransform().localPosition);
    ASSERT_LT(onScreen.x, -40.0f) << "the box itself is well out of view";
    for (int p = 0; p < bg::kQualityPresetCount; ++p) {
        const auto preset = static_cast<bg::QualityPreset>(p);
        frontend->GetRenderer().SetQuality(bg::PresetQuality(preset));
        for (int i = 0; i < 4; ++i) {
            flyer->GetTransform().localPosition.x = -4.0f + (i % 2 ? 0.001f : 0.0f);
            Frame();
            EXPECT_LT(Luma(At(shadow)), Luma(At(litSpot)) * 0.8f) << bg::QualityPresetName(preset) << ", frame " << i;
        }
    }
}
