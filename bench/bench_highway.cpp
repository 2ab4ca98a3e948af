// What one frame of a highway stage costs headless (no drawing, null audio) while the
// player's car runs at full throttle and the traffic lives around it: the road segments
// kept ahead, traffic spawned, driven, probing ahead and removed, the labels, the panel
// and the car's own steps; and, in the same run, the test ground's frame to compare.
//
// Each scene is loaded afresh every kFramesPerRun frames and driven for 20 s, outside the
// timed part, so the timed frames see the car under way and the traffic come in.
// Counters: traffic_alive (mean traffic cars on the road over the timed frames),
// plants_drawn (mean roadside plants drawn over the same frames), realtime_x
// (simulated seconds per wall second) and km_per_run.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/BenchEngine.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "highway/Vehicle.h"
#include "modes/GameControl.h"
#include "world/KorVegetable.h"

namespace {

constexpr int kFramesPerRun = 3600; // 60 s at 60 frames a second
constexpr int kWarmUpFrames = 1200; // 20 s of full throttle before them
constexpr double kFrame = 1.0 / 60.0;

int trafficAlive(engine::Engine& e) {
    int n = 0;
    for (const auto& root : e.scene().roots())
        if (!root->destroyPending() && root->getComponent<highway::Vehicle>()) ++n;
    return n;
}

int plantsDrawn(engine::Engine& e) {
    int n = 0;
    for (const auto& root : e.scene().roots())
        for (auto* plant : root->getComponentsInChildren<world::KorVegetable>()) n += plant->visible;
    return n;
}

struct Drive {
    BenchEngine be;
    engine::Input* input = nullptr;
    engine::GameObject* car = nullptr;
    std::string scene;

    explicit Drive(std::string name) : scene(std::move(name)) {
        engine::setLogSink([](engine::LogLevel, std::string_view) {});
        engine::setLogEchoLevel(engine::LogLevel::Error);
        input = &engine::installInput(*be.engine);
    }
    void restart() {
        input->releaseButton("Throttle");
        be.engine->loadSceneNow(scene);
        be.engine->runFrame(kFrame); // the car is created and placed
        car = be.engine->find("GameControl")->getComponent<modes::GameControl>()->car.get();
        input->pressButton("Throttle");
        // Under way, with the traffic come in, before the timed frames.
        for (int i = 0; i < kWarmUpFrames; ++i) be.engine->runFrame(kFrame);
    }
};

void runDrive(benchmark::State& state, const char* scene) {
    Drive d(scene);
    int frame = kFramesPerRun;
    double distance = 0.0, trafficSum = 0.0, plantSum = 0.0;
    long runs = 0, samples = 0;
    for (auto _ : state) {
        if (frame == kFramesPerRun) {
            state.PauseTiming();
            if (d.car) distance += d.car->position().z, ++runs; // from the start, warm-up included
            d.restart();
            frame = 0;
            state.ResumeTiming();
        }
        d.be.engine->runFrame(kFrame);
        if (++frame % 60 == 0) {
            state.PauseTiming();
            trafficSum += trafficAlive(*d.be.engine);
            plantSum += plantsDrawn(*d.be.engine);
            ++samples;
            state.ResumeTiming();
        }
    }
    const double frames = double(state.iterations());
    state.counters["traffic_alive"] = samples ? trafficSum / double(samples) : 0.0;
    state.counters["plants_drawn"] = samples ? plantSum / double(samples) : 0.0;
    state.counters["realtime_x"] = benchmark::Counter(frames * kFrame, benchmark::Counter::kIsRate);
    state.counters["km_per_run"] = runs ? distance / double(runs) / 1000.0 : 0.0;
}

void BM_HighwayFrame(benchmark::State& state) { runDrive(state, "highway8"); }
void BM_PolygonFrame(benchmark::State& state) { runDrive(state, "polygon"); }

BENCHMARK(BM_HighwayFrame)->Unit(benchmark::kMicrosecond)->MinTime(3.0);
BENCHMARK(BM_PolygonFrame)->Unit(benchmark::kMicrosecond)->MinTime(3.0);

} // namespace

BENCHMARK_MAIN();
