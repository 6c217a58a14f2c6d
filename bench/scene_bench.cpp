/*
 * Times four scene operations on a small counting component: running its per-frame callbacks,
 * copying a stored template, finding an object by tag and reloading a whole scene. Each benchmark
 * builds its own scene before its timed loop. Those that use the component register its type
 * first, and the template builder supplies both the copy and the reload runs.
 */
#include "platform/fields.h"
#include "platform/time.h"

#include <benchmark/benchmark.h>

namespace {

struct Ticker : bg::Component {
    static constexpr const char* kTypeName = "Ticker";
    float Value = 0;
    bg::ObjectRef Other;
    // A frame with one physics step adds 1.0 here and 0.5 in OnPhysicsStep, so Value grows by 1.5.
    void OnFrame() override { Value += 1.0f; }
    void OnPhysicsStep() override { Value += 0.5f; }
    static void Describe(bg::FieldList<Ticker>& f) {
        f.Add("Value", &Ticker::Value);
        f.Add("Other", &Ticker::Other);
    }
};

// Per component per frame: one physics step (0.02 s frame) and one frame step, late frame included.
void BM_LifecycleDispatch(benchmark::State& state) {
    bg::ComponentRegistry::Register<Ticker>();
    bg::Scene scene;
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) scene.CreateObject("t")->Add<Ticker>();
    // One untimed frame first, so any first-frame work on the new components stays out of the
    // figures.
    scene.RunFrame(0.02);
    for (auto _ : state) scene.RunFrame(0.02);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_LifecycleDispatch)->Arg(2000);

// Builds a stored root with the given number of direct children, a Ticker on each object: 7
// children make 8 objects. The caller must release the root with DestroyStored.
bg::Object* MakeTemplate(int children) {
    bg::Object* root = bg::Scene::CreateStored("tmpl");
    auto* t = static_cast<Ticker*>(root->AddComponent(bg::TypeOf<Ticker>().Create()));
    for (int i = 0; i < children; ++i) {
        bg::Object* c = bg::Scene::CreateStored("part", root);
        c->AddComponent(bg::TypeOf<Ticker>().Create());
        // Each pass overwrites Other, so the root ends up referring to its last child.
        t->Other = c;
    }
    return root;
}

// Items are objects copied (a template of 8 objects, like a bomb with its parts).
void BM_TemplateCopy(benchmark::State& state) {
    bg::ComponentRegistry::Register<Ticker>();
    bg::Scene scene;
    bg::Object* tmpl = MakeTemplate(7);
    int copies = 0;
    for (auto _ : state) {
        bg::Object* o = scene.Instantiate(*tmpl);
        benchmark::DoNotOptimize(o);
        // Every 256 copies, 2,048 objects, the scene is emptied with the clock paused, which
        // bounds its growth.
        if (++copies == 256) {
            state.PauseTiming();
            // Walks a copy of the root list, so the loop holds even if Destroy changes the
            // original.
            for (bg::Object* r : std::vector<bg::Object*>(scene.Roots())) scene.Destroy(r);
            scene.RunFrame(0);
            copies = 0;
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations() * 8);
    bg::Scene::DestroyStored(tmpl);
}
BENCHMARK(BM_TemplateCopy);

void BM_FindWithTagAmong2000(benchmark::State& state) {
    bg::Scene scene;
    for (int i = 0; i < 2000; ++i) scene.CreateObject("o");
    // Interned before the loop, so only the search is timed.
    const bg::TagId tag = bg::TagTable::Intern("Player");
    scene.Objects().back()->tag = tag;  // the worst case: the last object
    for (auto _ : state) benchmark::DoNotOptimize(scene.FindWithTag(tag));
}
BENCHMARK(BM_FindWithTagAmong2000);

// A reload destroys a 2,000-object scene and builds it again from its stored prototype.
void BM_SceneReload2000(benchmark::State& state) {
    bg::ComponentRegistry::Register<Ticker>();
    std::vector<const bg::Object*> roots;
    // The same pointers as roots, kept non-const for DestroyStored once the last reload is done.
    std::vector<bg::Object*> owned;
    for (int i = 0; i < 250; ++i) {
        bg::Object* t = MakeTemplate(7);
        roots.push_back(t);
        owned.push_back(t);
    }
    bg::Scene scene;
    scene.SetPrototype(roots);
    scene.Load();
    for (auto _ : state) {
        scene.RequestReload();
        scene.RunFrame(0);
    }
    // 250 templates of 8 objects should read 2,000 here.
    state.counters["objects"] = static_cast<double>(scene.Objects().size());
    for (bg::Object* o : owned) bg::Scene::DestroyStored(o);
}
BENCHMARK(BM_SceneReload2000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
