// The benchmarks' engine: the shipped assets, a fresh data folder removed afterwards,
// and the game installed.
#pragma once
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
        config.assetsDir = T2_ASSETS_DIR;
        config.dataDir = dir;
        engine = std::make_unique<engine::Engine>(config);
        installGame(*engine);
    }
    ~BenchEngine() {
        engine.reset();
        std::filesystem::remove_all(dir);
    }
};
