/*
 * Builds an engine over a test's assets and its temporary data folder, and steps it by frames;
 * construction and restart share one path.
 */
#include "tests/support/TestEngine.h"

#include <fstream>
#include <sstream>

namespace t2test {

std::string slurp(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TestEngine::TestEngine(const std::filesystem::path& assets, uint32_t seed) : assets_(assets), seed_(seed) { restart(); }

TestEngine::~TestEngine() { engine_.reset(); }

void TestEngine::restart() {
    // The old engine must be gone before the new one opens the same data folder.
    engine_.reset();
    engine::EngineConfig config;
    config.assetsDir = assets_;
    config.dataDir = data_.path();
    config.seed = seed_;
    engine_ = std::make_unique<engine::Engine>(config);
    installForTests(*engine_);
}

void TestEngine::frames(int n, double dt) {
    for (int i = 0; i < n; ++i) engine_->runFrame(dt);
}

} // namespace t2test
