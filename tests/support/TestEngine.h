// Test fixtures: a fresh temporary data folder, an assets folder of the test's own
// (or the shipped one), and an engine with what the test program installs.
#pragma once
#include <filesystem>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"

namespace t2test {

// The whole text of a file; empty when it cannot be read.
std::string slurp(const std::filesystem::path& p);

// A temporary folder removed with everything in it when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// An assets folder for one test: config/settings.json with a test key, and helpers
// to write scenes and resources into it.
class TestAssets {
public:
    TestAssets();
    const std::filesystem::path& path() const { return dir_.path(); }
    void writeScene(const std::string& name, const nlohmann::json& doc) const;
    void writeResource(const std::string& path, const nlohmann::json& doc) const;
    void writeFile(const std::string& relative, const std::string& text) const;

private:
    TempDir dir_;
};

// The shipped assets folder of the source tree.
std::filesystem::path shippedAssets();

// What every TestEngine gets installed. Each test program links one definition: the
// whole game (t2_test_game), the engine's own parts (t2_test_engine), those and the game
// folders up to one layer (t2_test_presentation...), or one of its own, so a test cannot
// lean on code above the layer it installs.
void installForTests(engine::Engine& engine);

// An engine over an assets folder and a fresh data folder, with installForTests run.
class TestEngine {
public:
    explicit TestEngine(const std::filesystem::path& assets = shippedAssets(), uint32_t seed = 1);
    ~TestEngine();

    engine::Engine& operator*() { return *engine_; }
    engine::Engine* operator->() { return engine_.get(); }
    engine::Engine& get() { return *engine_; }
    const std::filesystem::path& dataDir() const { return data_.path(); }

    // Runs n frames of dt seconds.
    void frames(int n, double dt = 1.0 / 60.0);
    // Saves and closes the engine, then opens a new one on the same folders, as a restart does.
    void restart();

private:
    std::filesystem::path assets_;
    uint32_t seed_;
    TempDir data_;
    std::unique_ptr<engine::Engine> engine_;
};

} // namespace t2test
