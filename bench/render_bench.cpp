// Frames of a dungeon-sized scene drawn offscreen (SDL_VIDEODRIVER=offscreen): a 17 x 19 floor, about
// 300 stone blocks and crates, the player's six parts, a light with shadows and a HUD. A frame is the
// scene's frame plus drawing and showing it; the swap waits for the rasteriser, so GPU time is included.

#include "rendered_game.h"

#include "platform/frontend.h"
#include "platform/input.h"
#include "platform/particles.h"
#include "platform/render.h"
#include "platform/time.h"
#include "platform/ui.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Setup {
    std::unique_ptr<bg::Frontend> frontend;
    bg::Scene scene;
    std::string error;
};

bg::Object* Show(bg::Scene& scene, const char* model, bg::Vec3 at, bg::Object* parent = nullptr) {
    bg::Object* o = scene.CreateObject(model, parent);
    o->GetTransform().localPosition = at;
    o->Add<bg::MeshRenderer>()->SetModel(model);
    return o;
}

bool Build(Setup& s, int width, int height, const bg::RenderQuality& quality) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    bg::FrontendOptions options;
    options.width = width;
    options.height = height;
    options.quality = quality;
    s.frontend = bg::Frontend::Create(options, &s.error);
    if (!s.frontend) return false;
    if (!bg::LoadRenderContent(BLASTGRID_CONTENT_DIR, &s.error)) return false;
    bg::Scene& scene = s.scene;
    scene.MakeCurrent();
    bg::Object* cam = scene.CreateObject("Camera");
    cam->GetTransform().localPosition = {0, 12.5f, -2.8f};
    cam->GetTransform().localEulerAngles = {62, 0, 0};
    cam->Add<bg::Camera>()->fieldOfView = 50;
    bg::Object* sun = scene.CreateObject("Sun");
    sun->GetTransform().localEulerAngles = {50, 135, 0};
    sun->Add<bg::Light>();
    int blocks = 0;
    for (int x = -8; x <= 8; ++x) {
        for (int z = -4; z <= 14; ++z) {
            const bg::Vec3 at(static_cast<float>(x) * 0.8f, 0, static_cast<float>(z) * 0.8f);
            // Floors receive shadows but cast none, as in the game's content.
            Show(scene, (x + z) % 2 ? "GroundTileAlt" : "GroundTile", at)
                ->Get<bg::MeshRenderer>()
                ->castShadows = false;
            const bool border = x == -8 || x == 8 || z == -4 || z == 14;
            const bool pillar = x % 2 == 0 && z % 2 == 0;
            const bool crate = !pillar && (x * 7 + z * 3) % 4 == 0;
            if (border || pillar || crate) {
                Show(scene, border || pillar ? "StoneBlock" : "Crate", at);
                ++blocks;
            }
        }
    }
    bg::Object* player = scene.CreateObject("Player");
    player->GetTransform().localPosition = {0.8f, 0, 3.2f};
    bg::Object* body = Show(scene, "HeroBody", {0, 0.14f, 0}, player);
    Show(scene, "HeroHead", {0, 0.2f, 0}, body);
    Show(scene, "HeroArmLeft", {-0.155f, 0.17f, 0}, body);
    Show(scene, "HeroArmRight", {0.155f, 0.17f, 0}, body);
    Show(scene, "HeroLegLeft", {-0.065f, 0, 0}, body);
    Show(scene, "HeroLegRight", {0.065f, 0, 0}, body);
    bg::Object* canvas = scene.CreateObject("Canvas");
    canvas->Add<bg::UiCanvas>();
    bg::Object* bar = scene.CreateObject("Bar", canvas);
    auto* rect = bar->Add<bg::UiRect>();
    rect->anchorMin = {0, 1};
    rect->anchorMax = {1, 1};
    rect->pivot = {0.5f, 1};
    rect->sizeDelta = {-48, 112};
    auto* image = bar->Add<bg::UiImage>();
    image->sprite.sprite = bg::Sprites().Find("PanelDark");
    image->type = bg::ImageType::Sliced;
    auto* text = bar->Add<bg::UiText>();
    text->text = "12,345";
    text->fontSize = 48;
    text->bold = true;
    text->outline = 4;
    s.frontend->Attach(scene);
    (void)blocks;
    return true;
}

template <typename AnySetup>
void Frame(AnySetup& s) {
    bg::GameInput().BeginFrame();
    s.frontend->PumpEvents(bg::GameInput());
    s.scene.RunFrame(1.0 / 60.0);
    s.frontend->Present();
    s.frontend->GetRenderer().Finish();
}

void BM_RenderDungeonFrame(benchmark::State& state) {
    bg::RenderQuality quality;
    quality.samples = static_cast<int>(state.range(2));
    quality.shadowMapSize = static_cast<int>(state.range(3));
    Setup s;
    if (!Build(s, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)), quality)) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    bg::GameTime().targetFrameRate = 0;  // no pacing: measure the work
    for (int i = 0; i < 3; ++i)
        Frame(s);
    for (auto _ : state)
        Frame(s);
    const bg::RenderStats& stats = s.frontend->GetRenderer().Stats();
    state.counters["draws"] = stats.drawCalls;
    state.counters["instances"] = stats.meshInstances;
    state.counters["triangles"] = stats.triangles;
}
BENCHMARK(BM_RenderDungeonFrame)
    ->ArgNames({"w", "h", "msaa", "shadow"})
    ->Args({540, 960, 4, 2048})
    ->Args({540, 960, 4, 1024})
    ->Args({540, 960, 0, 1024})
    ->Args({540, 960, 0, 0})
    ->Args({720, 1280, 4, 2048})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The game's own scene on the largest stage (7 x 7, world 1 stage 7) with the HUD, drawn at 720 x 1280
// with each quality preset. After 32 frames of play the frame is read back and, for the cheaper presets,
// compared with the full preset's (psnr_db, PSNR over RGB); the figure needs the full preset to run first,
// as it does in the listed order. Run with LP_NUM_THREADS=2 for the two-core case.
bool BuildStage(RenderedGame& s, bg::QualityPreset preset) {
    if (!s.Open(preset, Variable::GameType::Dungeon)) return false;
    Variable::DungeonLevel = 6;
    // Every preset's stage starts from the same clock and effects, so the compared frames show the same
    // moment (water bobbing with the game time, dust from the emitters' generators).
    bg::GameTime() = bg::Time{};
    bg::ParticleEmitter::RestartSeeds();
    s.scene.Load();
    bg::Object* dungeon = s.scene.FindRoot("Dungeon");
    if (!dungeon || !dungeon->Get<ScrDungeon>()) {
        s.error = "the scene has no dungeon";
        return false;
    }
    dungeon->Get<ScrDungeon>()->MinSize = dungeon->Get<ScrDungeon>()->MaxSize = 7;
    s.frontend->Attach(s.scene);
    return true;
}

double Psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    double sum = 0;
    size_t n = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        if (i % 4 == 3) continue;
        const double d = static_cast<double>(a[i]) - static_cast<double>(b[i]);
        sum += d * d;
        ++n;
    }
    if (sum == 0) return 99;
    return 10 * std::log10(255.0 * 255.0 / (sum / static_cast<double>(n)));
}

void BM_RenderLargestStage(benchmark::State& state) {
    const auto preset = static_cast<bg::QualityPreset>(state.range(0));
    state.SetLabel(bg::QualityPresetName(preset));
    RenderedGame s;
    if (!BuildStage(s, preset)) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    bg::GameTime().targetFrameRate = 0;
    // Long enough for the standing casters' shadows to be baked (they stand after 30 frames), so the
    // compared frame uses them, and no longer: the smoke run draws these frames for every preset.
    s.frontend->GetRenderer().KeepFrames(true);
    for (int i = 0; i < 32; ++i) {
        // The compared frame also counts the fragments each pass lets through (no timed frame does).
        s.frontend->GetRenderer().CountFragments(i == 31);
        Frame(s);
    }
    const bg::RenderStats::Fragments fragments = s.frontend->GetRenderer().Stats().fragments;
    s.frontend->GetRenderer().CountFragments(false);
    static std::vector<uint8_t> fullFrame;
    std::vector<uint8_t> pixels;
    int w = 0, h = 0;
    if (s.frontend->GetRenderer().ReadPixels(&pixels, &w, &h)) {
        if (preset == bg::QualityPreset::Full)
            fullFrame = pixels;
        else if (fullFrame.size() == pixels.size())
            state.counters["psnr_db"] = Psnr(fullFrame, pixels);
        if (const char* dir = std::getenv("BLASTGRID_BENCH_SHOTS"))
            s.frontend->Screenshot(std::string(dir) + "/stage_" + bg::QualityPresetName(preset) + ".png");
    }
    s.frontend->GetRenderer().KeepFrames(false);  // the timed frames are shown, as a player's are
    int bakes = 0;
    double uiUploads = 0;
    for (auto _ : state) {
        Frame(s);
        bakes += s.frontend->GetRenderer().Stats().shadowBakes;
        uiUploads += s.frontend->GetRenderer().Stats().uiUploadBytes;
    }
    const bg::RenderStats& stats = s.frontend->GetRenderer().Stats();
    state.counters["draws"] = stats.drawCalls;
    state.counters["triangles"] = stats.triangles;
    state.counters["shadow_bakes"] = bakes;
    state.counters["flushes"] = stats.flushes;
    state.counters["shadow_fragments"] = static_cast<double>(fragments.shadow);
    state.counters["opaque_fragments"] = static_cast<double>(fragments.opaque);
    state.counters["other_fragments"] = static_cast<double>(fragments.other);
    // UI bytes uploaded per frame: none while the HUD shows the same.
    state.counters["ui_upload_bytes"] = benchmark::Counter(uiUploads, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RenderLargestStage)
    ->ArgName("preset")
    ->DenseRange(0, bg::kQualityPresetCount - 1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The frame in which a block of the largest stage breaks, with the software preset: the standing casters'
// shadow map is drawn again where the block's shadow was. Between timed frames the block is put back and
// left to stand (31 untimed frames) so that each timed frame breaks a baked block.
void BM_RenderStageBlockBreaks(benchmark::State& state) {
    RenderedGame s;
    if (!BuildStage(s, bg::QualityPreset::Software)) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    bg::GameTime().targetFrameRate = 0;
    Frame(s);
    bg::MeshRenderer* block = nullptr;
    std::vector<bg::MeshRenderer*> renderers;
    s.scene.FindComponents<bg::MeshRenderer>(renderers);
    for (bg::MeshRenderer* r : renderers)
        if (r->model && r->model.Get()->name.rfind("Block", 0) == 0 && r->castShadows && r->enabled) block = r;
    if (!block) {
        state.SkipWithError("the stage has no block");
        return;
    }
    double texels = 0;
    for (auto _ : state) {
        state.PauseTiming();
        block->enabled = true;
        for (int i = 0; i < 31; ++i)
            Frame(s);
        block->enabled = false;
        state.ResumeTiming();
        Frame(s);
        texels += s.frontend->GetRenderer().Stats().shadowBakeTexels;
    }
    state.counters["bake_texels"] = benchmark::Counter(texels, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RenderStageBlockBreaks)->Unit(benchmark::kMillisecond)->UseRealTime();

// The CPU side alone: gathering renderers, culling, sorting and laying out the UI, without a GL context.
void BM_UiLayoutAndBatch(benchmark::State& state) {
    std::string error;
    if (!bg::LoadRenderContent(BLASTGRID_CONTENT_DIR, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    bg::Scene scene;
    scene.MakeCurrent();
    bg::Object* canvas = scene.CreateObject("Canvas");
    canvas->Add<bg::UiCanvas>();
    for (int i = 0; i < 40; ++i) {
        bg::Object* o = scene.CreateObject("Item", canvas);
        auto* r = o->Add<bg::UiRect>();
        r->anchoredPosition = {static_cast<float>(i % 5) * 120 - 240, static_cast<float>(i / 5) * 120 - 480};
        auto* img = o->Add<bg::UiImage>();
        img->sprite.sprite = bg::Sprites().Find("ButtonGreen");
        img->type = bg::ImageType::Sliced;
        bg::Object* label = scene.CreateObject("Label", o);
        label->Add<bg::UiRect>()->anchorMax = {1, 1};
        label->Get<bg::UiRect>()->anchorMin = {0, 0};
        label->Get<bg::UiRect>()->sizeDelta = {0, 0};
        label->Add<bg::UiText>()->text = "Buy 1,200";
    }
    bg::GameInput().screenSize = {720, 1280};
    bg::UiBatch batch;
    for (auto _ : state) {
        batch.Clear();
        bg::BuildUiBatch(scene, batch);
        benchmark::DoNotOptimize(batch.vertices.data());
    }
    state.counters["vertices"] = static_cast<double>(batch.vertices.size());
}
BENCHMARK(BM_UiLayoutAndBatch)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
