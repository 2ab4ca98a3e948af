// The shipped example run on a fresh data folder: the Vaz2107 chosen in the menu, the
// test ground reached from the menu, into the paddock, and the injector and the small
// turbo fitted through the shop's buttons; the dyno then reads the fitted car on the
// same data folder, well above the stock one.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "app/Proving.h"
#include "tests/support/TestEngine.h"

namespace {

TEST(ShopScript, FitsTheInjectorAndTheTurboAndTheDynoReadsThem) {
    t2test::TempDir data;
    const auto out = data.path() / "dump.txt";
    const std::string cmd = std::string(T2_BINARY) + " --headless --scene menu --script " +
                            (t2test::shippedAssets() / "scripts" / "menu-shop-injector-turbo.t2play").string() +
                            " --dump-ui --data-dir " + data.path().string() + " >" + out.string() + " 2>/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::stringstream dump;
    dump << std::ifstream(out).rdbuf();
    EXPECT_NE(dump.str().find("{\"scene\":\"polygon\"}"), std::string::npos);

    t2test::TestEngine stock;
    const app::DynoResult before = app::runDyno(*stock, "Vaz2107", {});
    // A game engine on the script's folder, as `t2 dyno --data-dir` opens it.
    engine::EngineConfig config;
    config.assetsDir = t2test::shippedAssets();
    config.dataDir = data.path();
    engine::Engine fitted(config);
    t2test::installForTests(fitted);
    const app::DynoResult after = app::runDyno(fitted, "Vaz2107", {});
    EXPECT_GT(after.max_power_hp, before.max_power_hp * 1.2) << before.max_power_hp << " -> " << after.max_power_hp;
}

} // namespace
