/*
 * Gives tests a throwaway folder to work in: a freshly created, randomly named directory under the
 * system's temporary path, removed with its contents on destruction. Settings, scenes and
 * resources are written below it as files, creating parent folders as needed.
 */
#include "tests/support/TestEngine.h"

#include <fstream>
#include <random>

namespace t2test {

TempDir::TempDir() {
    std::random_device rd;
    for (;;) {
        path_ = std::filesystem::temp_directory_path() / ("t2test-" + std::to_string(rd()) + std::to_string(rd()));
        // create_directory returns false if the name already exists, so a clash draws new numbers.
        if (std::filesystem::create_directory(path_)) break;
    }
}

TempDir::~TempDir() {
    // With an error code, a failed removal does not throw out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

TestAssets::TestAssets() {
    writeFile("config/settings.json",
              R"({"prefs": {"encryption_key": "test-key"}, "physics": {"step": 0.01, "max_steps_per_frame": 10}})");
}

void TestAssets::writeFile(const std::string& relative, const std::string& text) const {
    const auto file = path() / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

void TestAssets::writeScene(const std::string& name, const nlohmann::json& doc) const {
    writeFile("scenes/" + name + ".json", doc.dump(2));
}

void TestAssets::writeResource(const std::string& p, const nlohmann::json& doc) const {
    writeFile("resources/" + p + ".json", doc.dump(2));
}

std::filesystem::path shippedAssets() { return T2_ASSETS_DIR; }

} // namespace t2test
