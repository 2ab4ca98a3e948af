// What the car's presentation costs each frame: the dashboard's instrument pass (with
// the boost gauge and the second tachometer fitted) and the shadow's two ground rays.
#include <benchmark/benchmark.h>

#include "bench/BenchEngine.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/Colliders.h"
#include "engine/prefs/EncryptedStore.h"
#include "presentation/CarShadow.h"
#include "presentation/DashBoard.h"
#include "vehicle/Drivetrain.h"

namespace {

// The three part settings are written before the car is instantiated and has its first frame, so
// start-up code that reads them finds them set. The car lives in b's engine, so b must outlive the
// returned reference.
engine::GameObject& carOnTheGround(BenchEngine& b) {
    engine::setLogEchoLevel(engine::LogLevel::Error);
    for (const char* p : {"turbo1", "boost_gauge", "tacho10000"})
        b.engine->securePrefs().setInt(std::string("Vaz2107_") + p, 1);
    engine::GameObject& ground = b.engine->createObject("Ground");
    // The box is 1 m thick, so a centre at -0.5 puts its top face at y = 0.
    ground.transform.localPosition = {0.f, -0.5f, 0.f};
    ground.addComponent<engine::BoxCollider>().size = {200.f, 1.f, 200.f};
    engine::GameObject* car = b.engine->instantiate("Vaz2107");
    b.engine->runFrame(1.0 / 60.0);
    return *car;
}

void BM_DashboardPass(benchmark::State& state) {
    BenchEngine b;
    engine::GameObject& car = carOnTheGround(b);
    presentation::DashBoard& dash = *car.child("DashBoard")->getComponent<presentation::DashBoard>();
    vehicle::Drivetrain& d = *car.getComponent<vehicle::Drivetrain>();
    float rpm = 800.f;
    for (auto _ : state) {
        // Sweeps 810, 820 and on to 7010, then drops back to 800, so each pass gets a different
        // engine speed from the one before.
        rpm = rpm > 7000.f ? 800.f : rpm + 10.f;
        d.rpm = rpm;
        dash.UpdateInstruments();
        benchmark::DoNotOptimize(dash.actualtachoMeterNeedleAngle);
    }
}
BENCHMARK(BM_DashboardPass)->Unit(benchmark::kMicrosecond);

void BM_ShadowUpdate(benchmark::State& state) {
    BenchEngine b;
    engine::GameObject& car = carOnTheGround(b);
    presentation::CarShadow& shadow = *car.child("Shadow")->getComponent<presentation::CarShadow>();
    shadow.update();
    // Checked once before timing, since rays that hit nothing would measure another case; after
    // SkipWithError the loop below runs no iterations.
    if (!shadow.onGround()) state.SkipWithError("no ground under the car");
    for (auto _ : state) {
        shadow.update();
        benchmark::DoNotOptimize(shadow.onGround());
    }
}
BENCHMARK(BM_ShadowUpdate)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
