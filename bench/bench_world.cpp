// What the roadside plants cost a headless frame (no drawing): a kilometre of highway
// verges, ten road segments of the shipped verge layout (3000 billboards), with the sky,
// while the camera drives along at 100 km/h. Each plant counts its frames and looks at
// the camera every 3 to 7 of them, turning to it and switching its drawing by distance.
#include <benchmark/benchmark.h>

#include "bench/BenchEngine.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/Renderer.h"
#include "world/KorVegetable.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

void BM_VergeFrame(benchmark::State& state) {
    engine::setLogSink([](engine::LogLevel, std::string_view) {});
    engine::setLogEchoLevel(engine::LogLevel::Error);
    BenchEngine be;
    engine::Engine& e = *be.engine;
    engine::installRenderer(e, engine::RenderMode::null());
    engine::GameObject& cam = e.createObject("Cam");
    cam.addComponent<engine::Camera>();
    e.instantiate("World/Sky");
    for (int i = 0; i < 10; ++i) e.instantiate("World/Scenery/Verge100")->transform.localPosition = {0, 0, 100.f * i};
    e.runFrame(kFrame);
    float z = 0.f;
    for (auto _ : state) {
        z = z > 1000.f ? 0.f : z + float(100.0 / 3.6 * kFrame);
        cam.transform.localPosition = {0, 1.2f, z};
        e.runFrame(kFrame);
    }
    long drawn = 0;
    for (auto* v : e.find("Verge")->getComponentsInChildren<world::KorVegetable>()) drawn += v->visible;
    state.counters["plants_drawn_one_segment"] = double(drawn);
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_VergeFrame)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

} // namespace

BENCHMARK_MAIN();
