// Rendered frames of the hub, where every run starts, from the shipped content with the HUD, drawn offscreen
// (SDL_VIDEODRIVER=offscreen) with each quality preset at the bench size (720 x 1280) and at a window's
// default size (540 x 960). Three scenes: the hub idle; the player walking round the plaza, steered by a
// finger on the joystick as a player's would be; and the shop open over the hub, its hero carousel drawn
// into the panel by the viewport pass. A frame is the scene's frame plus drawing it, and every frame is
// finished (Renderer::Finish) as a real window's swap waits for it. Run with LP_NUM_THREADS=2 for the
// two-core case. BLASTGRID_BENCH_SHOTS=dir writes the frame before the timed ones to
// dir/hub_<scene>_<preset>_<width>.png.

#include "rendered_game.h"

#include "platform/frontend.h"
#include "platform/input.h"
#include "platform/particles.h"
#include "platform/render.h"
#include "platform/render_quality.h"
#include "platform/time.h"
#include "platform/ui.h"
#include "ui/shop_menu.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

enum class HubScene { Idle = 0, Walking = 1, Shop = 2 };
constexpr const char* kSceneNames[] = {"idle", "walking", "shop"};

struct Hub {
    RenderedGame game;
    HubScene what = HubScene::Idle;
    int width = 0, height = 0;
    int frame = 0;

    // The finger goes down on the joystick's area and circles round where it went down: the player walks
    // round and round the plaza in front of the castle, and the camera follows.
    void Steer(bg::Input& input) const {
        // From the sixth frame, as a player's first touch comes after the hub has appeared.
        const int touch = frame - 5;
        if (what != HubScene::Walking || touch < 0) return;
        const bg::Vec2 centre(0.5f * static_cast<float>(width), 0.25f * static_cast<float>(height));
        bg::InputEvent e;
        e.kind = touch == 0 ? bg::InputEvent::Kind::Down : bg::InputEvent::Kind::Move;
        const float angle = static_cast<float>(touch) * 6.2831853f / 360.0f;  // once round in six seconds
        const float reach = touch == 0 ? 0.0f : 0.06f * static_cast<float>(height);
        e.position = centre + reach * bg::Vec2(std::cos(angle), std::sin(angle));
        input.Apply(e);
    }

    void Frame() {
        bg::Input& input = bg::GameInput();
        input.BeginFrame();
        game.frontend->PumpEvents(input);
        Steer(input);
        bg::ProcessUiInput(game.scene, input);
        game.scene.RunFrame(1.0 / 60.0);
        game.frontend->Present();
        game.frontend->GetRenderer().Finish();
        ++frame;
    }

    bool Build(bg::QualityPreset preset) {
        if (!game.Open(preset, Variable::GameType::World, width, height)) return false;
        // Each scene starts from the same clock and effects (leaves on the wind from the emitters' generators),
        // so pictures of one scene from two builds can be compared.
        bg::GameTime() = bg::Time{};
        bg::ParticleEmitter::RestartSeeds();
        game.scene.Load();
        game.frontend->Attach(game.scene);
        bg::GameTime().targetFrameRate = 0;  // no pacing: measure the work
        // Past the frames after which still casters count as standing and their shadows are baked once.
        for (int i = 0; i < 40; ++i) Frame();
        if (what != HubScene::Shop) return true;
        bg::Object* canvas = game.scene.FindRoot("Canvas");
        bg::Object* shop = canvas ? canvas->FindChild("ShopMenu") : nullptr;
        if (!shop || !shop->Get<ScrShopMenu>()) {
            game.error = "the scene has no shop";
            return false;
        }
        // As the shop's entrance asks and the controller answers.
        Variable::GameStateIndex = Variable::GameState::ShopMenu;
        for (int i = 0; i < 30; ++i) Frame();
        if (shop->Get<ScrShopMenu>()->StateIndex != ScrShopMenu::State::Idle) {
            game.error = "the shop did not open";
            return false;
        }
        return true;
    }

    void Shoot(bg::QualityPreset preset) {
        const char* dir = std::getenv("BLASTGRID_BENCH_SHOTS");
        if (!dir) return;
        game.frontend->GetRenderer().KeepFrames(true);
        Frame();
        game.frontend->Screenshot(std::string(dir) + "/hub_" + kSceneNames[static_cast<int>(what)] + "_" +
                                  bg::QualityPresetName(preset) + "_" + std::to_string(width) + ".png");
        game.frontend->GetRenderer().KeepFrames(false);
    }
};

// Arguments: the preset, the window's width and height, the scene.
void BM_RenderHub(benchmark::State& state) {
    const auto preset = static_cast<bg::QualityPreset>(state.range(0));
    Hub hub;
    hub.width = static_cast<int>(state.range(1));
    hub.height = static_cast<int>(state.range(2));
    hub.what = static_cast<HubScene>(state.range(3));
    state.SetLabel(std::string(bg::QualityPresetName(preset)) + " " + kSceneNames[state.range(3)]);
    if (!hub.Build(preset)) {
        state.SkipWithError(hub.game.error.c_str());
        return;
    }
    hub.Shoot(preset);
    for (auto _ : state) hub.Frame();
    const bg::RenderStats& stats = hub.game.frontend->GetRenderer().Stats();
    state.counters["draws"] = stats.drawCalls;
    state.counters["instances"] = stats.meshInstances;
    state.counters["triangles"] = stats.triangles;
    state.counters["flushes"] = stats.flushes;
    state.counters["hidden_px"] = stats.hiddenPixels;  // behind the open panel, not shaded
}

void HubArgs(benchmark::internal::Benchmark* b) {
    b->ArgNames({"preset", "w", "h", "scene"});
    // The presets a machine without a GPU runs, at both sizes.
    for (const auto preset : {bg::QualityPreset::Software, bg::QualityPreset::Low})
        for (const int width : {720, 540})
            for (const HubScene what : {HubScene::Idle, HubScene::Walking, HubScene::Shop})
                b->Args({static_cast<int>(preset), width, width * 16 / 9, static_cast<int>(what)});
}
BENCHMARK(BM_RenderHub)->Apply(HubArgs)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
