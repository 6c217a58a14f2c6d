// One rendered frame of the hub at 720 x 1280 on the software preset, with the shop open and its hero
// carousel turning (the viewport pass drawing the models into the panel), against the same frame with the
// shop closed. A frame is the scene's frame plus drawing and showing it (SDL_VIDEODRIVER=offscreen).

#include "rendered_game.h"

#include "platform/frontend.h"
#include "platform/input.h"
#include "platform/render.h"
#include "platform/render_quality.h"
#include "platform/time.h"
#include "ui/items_list.h"
#include "ui/shop_menu.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

void Frame(RenderedGame& s) {
    bg::GameInput().BeginFrame();
    s.frontend->PumpEvents(bg::GameInput());
    s.scene.RunFrame(1.0 / 60.0);
    s.frontend->Present();
    s.frontend->GetRenderer().Finish();
}

bool BuildHub(RenderedGame& s, bool shopOpen) {
    if (!s.Open(bg::QualityPreset::Software, Variable::GameType::World)) return false;
    s.scene.Load();
    s.frontend->Attach(s.scene);
    bg::GameTime().targetFrameRate = 0;  // no pacing: measure the work
    for (int i = 0; i < 3; ++i) Frame(s);
    if (shopOpen) {
        bg::Object* canvas = s.scene.FindRoot("Canvas");
        bg::Object* shop = canvas ? canvas->FindChild("ShopMenu") : nullptr;
        if (!shop || !shop->Get<ScrShopMenu>()) {
            s.error = "the scene has no shop";
            return false;
        }
        // As the shop's entrance asks and the controller answers.
        Variable::GameStateIndex = Variable::GameState::ShopMenu;
        for (int i = 0; i < 30; ++i) Frame(s);
        if (shop->Get<ScrShopMenu>()->StateIndex != ScrShopMenu::State::Idle) {
            s.error = "the shop did not open";
            return false;
        }
    }
    return true;
}

void BM_HubFrame(benchmark::State& state) {
    const bool shopOpen = state.range(0) != 0;
    RenderedGame s;
    if (!BuildHub(s, shopOpen)) {
        state.SkipWithError(s.error.c_str());
        return;
    }
    for (auto _ : state) Frame(s);
    const bg::RenderStats& stats = s.frontend->GetRenderer().Stats();
    state.counters["draws"] = stats.drawCalls;
    state.counters["instances"] = stats.meshInstances;
    state.counters["triangles"] = stats.triangles;
}
BENCHMARK(BM_HubFrame)->ArgName("shop")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
