#include "tests/support/TestEngine.h"

namespace t2test {

TestEngine::TestEngine(const std::filesystem::path& assets, uint32_t seed) : assets_(assets), seed_(seed) { restart(); }

TestEngine::~TestEngine() { engine_.reset(); }

void TestEngine::restart() {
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
