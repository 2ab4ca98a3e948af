// What one frame of the test ground costs headless (no drawing, null audio) while the
// player's car accelerates down the track at full throttle: input, the car's physics
// steps (100 Hz, so one or two per 60 Hz frame), the measurement's start detection,
// milestones and labels, the panel and every other component of the scene.
//
// The scene is loaded afresh every kFramesPerRun frames, outside the timed part, so
// every timed frame is a car somewhere between standstill and 40 s of full throttle.
#include <benchmark/benchmark.h>

#include "bench/BenchEngine.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"
#include "modes/GameControl.h"

namespace {

constexpr int kFramesPerRun = 2400; // 40 s at 60 frames a second
constexpr double kFrame = 1.0 / 60.0;

struct Polygon {
    BenchEngine be;
    engine::Input* input = nullptr;
    engine::GameObject* car = nullptr;

    Polygon() {
        engine::setLogSink([](engine::LogLevel, std::string_view) {});
        engine::setLogEchoLevel(engine::LogLevel::Error);
        input = &engine::installInput(*be.engine);
    }
    void restart() {
        input->releaseButton("Throttle");
        be.engine->loadSceneNow("polygon");
        be.engine->runFrame(kFrame); // the car is created and placed
        auto* gc = be.engine->find("GameControl")->getComponent<modes::GameControl>();
        car = gc->car.get();
        input->pressButton("Throttle");
    }
};

void BM_PolygonFrame(benchmark::State& state) {
    Polygon p;
    int frame = kFramesPerRun;
    double distance = 0.0, speed = 0.0;
    long runs = 0;
    for (auto _ : state) {
        if (frame == kFramesPerRun) {
            state.PauseTiming();
            if (p.car) distance += p.car->position().z, ++runs;
            p.restart();
            frame = 0;
            state.ResumeTiming();
        }
        p.be.engine->runFrame(kFrame);
        ++frame;
    }
    if (p.car) speed = p.car->getComponent<engine::Rigidbody>()->velocity().z * 3.6;
    state.counters["m_per_run"] = runs ? distance / double(runs) : 0.0;
    state.counters["last_kmh"] = speed;
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PolygonFrame)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
