// What a frame of the sample scene costs: drawn at 1280x720 off screen (on this machine
// the software renderer), drawn alone without the simulation, and headless (the null
// renderer), the way tests and scripted runs play.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/BenchEngine.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/Renderer.h"

namespace {

// The showroom when it ships, else the demo scene.
std::string sampleScene(engine::Engine& e) {
    return e.resources().scenePath("showroom") && std::filesystem::exists(*e.resources().scenePath("showroom"))
               ? "showroom"
               : "demo";
}

struct SceneBench {
    BenchEngine b;
    engine::Renderer* renderer;
    explicit SceneBench(const engine::RenderMode& mode) {
        engine::setLogEchoLevel(engine::LogLevel::Error);
        b.engine->screen().width = 1280;
        b.engine->screen().height = 720;
        renderer = &engine::installRenderer(*b.engine, mode);
        engine::installAudio(*b.engine, true);
        b.engine->loadSceneNow(sampleScene(*b.engine));
        for (int i = 0; i < 5; ++i) b.engine->runFrame(1.0 / 60.0); // textures and meshes uploaded
    }
};

void report(benchmark::State& state, const SceneBench& s) {
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["draws"] = s.renderer->lastFrame().drawn;
    state.SetLabel(sampleScene(*s.b.engine));
}

void BM_RenderedFrame1280x720(benchmark::State& state) {
    SceneBench s(engine::RenderMode::offscreen(1280, 720));
    for (auto _ : state) s.b.engine->runFrame(1.0 / 60.0);
    report(state, s);
}
BENCHMARK(BM_RenderedFrame1280x720)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DrawOnly1280x720(benchmark::State& state) {
    SceneBench s(engine::RenderMode::offscreen(1280, 720));
    for (auto _ : state) s.renderer->render(*s.b.engine);
    report(state, s);
}
BENCHMARK(BM_DrawOnly1280x720)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HeadlessFrame(benchmark::State& state) {
    SceneBench s(engine::RenderMode::null());
    for (auto _ : state) s.b.engine->runFrame(1.0 / 60.0);
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.SetLabel(sampleScene(*s.b.engine));
}
BENCHMARK(BM_HeadlessFrame)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
