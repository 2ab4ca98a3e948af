// What a frame costs to draw at 1280x720 off screen (on this machine the software
// renderer): for each scene named, a whole game frame, the drawing alone, and a headless
// frame (the null renderer) the way tests and scripted runs play. Counters: fps, the
// draw calls and triangles of the last frame.
//
// Scenes: --scenes=showroom,polygon,heavyroad (the default). "heavyroad" is built here: the
// test ground with a long road, 30 parked cars and 3,000 plant quads on the vegetation
// layers, the load a highway stage puts on the renderer; any shipped scene name works
// too ("highway1"). --quality=N (0-5, default the shipped setting) sets the quality level;
// --pictures=DIR writes one picture of each scene there; --size=WxH draws at another size
// (a tiny one leaves the cost that does not grow with the pixels).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bench/BenchEngine.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screenshot.h"

namespace {

constexpr const char* kHeavy = "heavyroad";
int gQuality = -1;
int gWidth = 1280, gHeight = 720;
std::string gPictures;

// The stand-in for a highway stage, laid over the test ground.
void buildHeavyRoad(engine::Engine& e) {
    e.loadSceneNow("polygon");
    engine::GameObject& road = e.createObject("BenchRoad");
    road.transform.localPosition = {0.f, 0.01f, 1000.f};
    road.transform.localScale = {1.2f, 1.f, 200.f}; // the plane is 10 x 10
    road.addComponent<engine::MeshFilter>().mesh = "plane";
    auto& roadLook = road.addComponent<engine::MeshRenderer>();
    roadLook.material.color = {0.25f, 0.25f, 0.27f, 1.f};
    static const char* kCars[] = {"Niva",    "Oka",   "Patriot", "Priora",  "Samara2",
                                  "Vaz2101", "Gelik", "Vaz2106", "Vaz2107", "Volga"};
    for (int i = 0; i < 30; ++i) {
        engine::GameObject* car = e.instantiate(kCars[i % 10]);
        if (!car) continue;
        car->setPosition({(i % 2 ? 2.f : -2.f), 0.f, 20.f + 25.f * float(i)});
    }
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> side(7.f, 60.f), along(0.f, 2000.f), size(0.6f, 3.f);
    auto plants = std::make_shared<engine::Material>();
    plants->color = {0.25f, 0.5f, 0.2f, 1.f};
    for (int i = 0; i < 3000; ++i) {
        engine::GameObject& p = e.createObject("Plant");
        p.layer = 17 + i % 3; // grass, trees, under-grass
        const float h = size(rng);
        p.transform.localPosition = {(i % 2 ? 1.f : -1.f) * side(rng), h * 0.5f, along(rng)};
        p.transform.localScale = {h * 0.1f, 1.f, h * 0.1f};
        p.transform.localRotation = glm::angleAxis(glm::radians(-90.f), glm::vec3(1, 0, 0)); // facing the start
        p.addComponent<engine::MeshFilter>().mesh = "plane";
        auto& r = p.addComponent<engine::MeshRenderer>();
        r.shared = plants;
        r.castShadows = false;
    }
}

struct SceneBench {
    BenchEngine b;
    engine::Renderer* renderer;
    SceneBench(const engine::RenderMode& mode, const std::string& scene) {
        engine::setLogEchoLevel(engine::LogLevel::Error);
        b.engine->screen().width = gWidth;
        b.engine->screen().height = gHeight;
        renderer = &engine::installRenderer(*b.engine, mode);
        if (gQuality >= 0) renderer->setQualityLevel(gQuality);
        engine::installAudio(*b.engine, true);
        if (scene == kHeavy) buildHeavyRoad(*b.engine);
        else b.engine->loadSceneNow(scene);
        // Textures and meshes uploaded, and the scene's fade-in from black over: what is
        // timed is the picture the player drives in.
        for (int i = 0; i < 30; ++i) b.engine->runFrame(1.0 / 60.0);
    }
};

void report(benchmark::State& state, const SceneBench& s) {
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["draws"] = s.renderer->lastFrame().drawn;
    state.counters["triangles"] = s.renderer->lastFrame().triangles;
    state.counters["cameras"] = s.renderer->lastFrame().cameras;
    state.counters["casters"] = s.renderer->lastFrame().shadowCasters;
    state.counters["shadowDraws"] = s.renderer->lastFrame().shadowDraws;
    state.counters["shadowKept"] = s.renderer->lastFrame().shadowKept;
    state.counters["effects"] = s.renderer->lastFrame().effects;
    state.counters["instanced"] = s.renderer->lastFrame().instanced;
    state.counters["coarse"] = s.renderer->lastFrame().coarse;
    state.counters["smallCulled"] = s.renderer->lastFrame().smallCulled;
}

void renderedFrame(benchmark::State& state, std::string scene) {
    SceneBench s(engine::RenderMode::offscreen(gWidth, gHeight), scene);
    for (auto _ : state) s.b.engine->runFrame(1.0 / 60.0);
    report(state, s);
}

void drawOnly(benchmark::State& state, std::string scene) {
    SceneBench s(engine::RenderMode::offscreen(gWidth, gHeight), scene);
    for (auto _ : state) s.renderer->render(*s.b.engine);
    report(state, s);
    if (!gPictures.empty()) {
        const std::string q = std::to_string(s.renderer->qualityLevel());
        engine::Screenshot::save(*s.b.engine, gPictures + "/" + scene + "-q" + q + ".png", {1280, 720});
    }
}

void headlessFrame(benchmark::State& state, std::string scene) {
    SceneBench s(engine::RenderMode::null(), scene);
    for (auto _ : state) s.b.engine->runFrame(1.0 / 60.0);
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// Takes --NAME=VALUE out of argv.
std::string takeFlag(int& argc, char** argv, const char* name) {
    const std::string prefix = std::string("--") + name + "=";
    std::string value;
    int out = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], prefix.c_str(), prefix.size()) == 0) value = argv[i] + prefix.size();
        else argv[out++] = argv[i];
    }
    argc = out;
    return value;
}

} // namespace

int main(int argc, char** argv) {
    std::string scenes = takeFlag(argc, argv, "scenes");
    if (scenes.empty()) scenes = std::string("showroom,polygon,") + kHeavy;
    if (std::string q = takeFlag(argc, argv, "quality"); !q.empty()) gQuality = std::stoi(q);
    gPictures = takeFlag(argc, argv, "pictures");
    if (std::string size = takeFlag(argc, argv, "size"); !size.empty()) {
        const std::optional<glm::ivec2> wh = engine::Screenshot::parseSize(size);
        if (!wh) {
            std::fprintf(stderr, "t2_bench_render: --size=%s is not WIDTHxHEIGHT\n", size.c_str());
            return 1;
        }
        gWidth = wh->x, gHeight = wh->y;
    }
    const std::string at = std::to_string(gWidth) + "x" + std::to_string(gHeight) + "/";
    std::stringstream list(scenes);
    for (std::string scene; std::getline(list, scene, ',');) {
        benchmark::RegisterBenchmark(("RenderedFrame" + at + scene).c_str(), renderedFrame, scene)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("DrawOnly" + at + scene).c_str(), drawOnly, scene)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("HeadlessFrame/" + scene).c_str(), headlessFrame, scene)
            ->Unit(benchmark::kMicrosecond)
            ->UseRealTime();
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
