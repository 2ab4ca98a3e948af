// Costs that a player feels: loading the ten cars (the showroom's start), building a car
// from its template and restoring its saved parts (every scene start), and saving the
// encrypted store (every part change).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>

#include "app/GameSetup.h"
#include "bench/BenchEngine.h"
#include "catalogue/T2.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/data/ObjectLoader.h"
#include "engine/prefs/EncryptedStore.h"
#include "engine/render/RenderComponents.h"
#include "tuning/KorCarDescription.h"

namespace {

void BM_SpawnCarWithSavedParts(benchmark::State& state) {
    engine::setLogEchoLevel(engine::LogLevel::Error);
    BenchEngine b;
    // A car with a dozen saved parts, as a keen player's would be.
    for (const char* p : {"cone_air_filter", "camshaft2", "muffler2", "lpack", "race_ecu", "nozzles3", "turbo1",
                          "boost_gauge", "shifter", "suspension1", "xenon1", "tacho10000"})
        b.engine->securePrefs().setInt(std::string("Vaz2107_") + p, 1);
    for (auto _ : state) {
        engine::GameObject* car = b.engine->instantiate("Vaz2107");
        b.engine->runFrame(1.0 / 60.0); // starts the car: restores and saves its parts
        b.engine->destroy(car);
        b.engine->runFrame(1.0 / 60.0);
    }
}
BENCHMARK(BM_SpawnCarWithSavedParts)->Unit(benchmark::kMillisecond);

// The ten car templates and their four wheels each read from disk into a fresh engine,
// and every mesh they draw made ready for the GPU, as the showroom's first frame needs.
void BM_LoadTenCars(benchmark::State& state) {
    engine::setLogEchoLevel(engine::LogLevel::Error);
    size_t vertices = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto b = std::make_unique<BenchEngine>();
        state.ResumeTiming();
        std::vector<std::unique_ptr<engine::GameObject>> cars;
        std::vector<std::shared_ptr<const engine::MeshData>> meshes;
        std::function<void(const engine::GameObject&)> walk = [&](const engine::GameObject& o) {
            if (auto* f = o.getComponent<engine::MeshFilter>()) {
                if (auto m = engine::meshOf(*f)) vertices += m->positions.size(), meshes.push_back(std::move(m));
            }
            for (auto& c : o.children()) walk(*c);
        };
        for (const std::string& name : catalogue::T2::CarNames()) {
            cars.push_back(engine::buildTemplate(*b->engine, name));
            walk(*cars.back());
            const std::string wheels =
                "Wheels/" + cars.back()->getComponent<tuning::KorCarDescription>()->default_wheels;
            for (int w = 0; w < 4; ++w) {
                cars.push_back(engine::buildTemplate(*b->engine, wheels));
                walk(*cars.back());
            }
        }
        benchmark::DoNotOptimize(meshes.data());
        state.PauseTiming();
        meshes.clear();
        cars.clear();
        b.reset();
        state.ResumeTiming();
    }
    state.counters["vertices"] = double(vertices) / double(state.iterations());
}
BENCHMARK(BM_LoadTenCars)->Unit(benchmark::kMillisecond);

void BM_SaveEncryptedStore(benchmark::State& state) {
    BenchEngine b;
    auto& store = b.engine->securePrefs();
    for (int i = 0; i < state.range(0); ++i) store.setInt("Vaz2107_part" + std::to_string(i), i);
    for (auto _ : state) {
        store.setInt("tick", int(state.iterations()));
        benchmark::DoNotOptimize(store.save());
    }
}
BENCHMARK(BM_SaveEncryptedStore)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
