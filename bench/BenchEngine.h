// The benchmarks' engine: the shipped assets (or those of $T2_ASSETS_DIR, to time another
// version of them), a fresh data folder removed afterwards, and the game installed.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "app/GameSetup.h"
#include "engine/core/Engine.h"

struct BenchEngine {
    std::filesystem::path dir;
    std::unique_ptr<engine::Engine> engine;
    BenchEngine() {
        dir = std::filesystem::temp_directory_path() / ("t2bench-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(dir);
        engine::EngineConfig config;
        const char* assets = std::getenv("T2_ASSETS_DIR");
        config.assetsDir = assets && *assets ? assets : T2_ASSETS_DIR;
        config.dataDir = dir;
        engine = std::make_unique<engine::Engine>(config);
        app::installGame(*engine);
    }
    ~BenchEngine() {
        engine.reset();
        std::filesystem::remove_all(dir);
    }
};
