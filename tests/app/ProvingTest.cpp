// The proving-ground tools on the shipped cars: stock times near the real cars', parts
// that show on the stopwatch and the dyno, and clear errors for bad names.
#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "app/Proving.h"
#include "catalogue/T2.h"
#include "tests/support/TestEngine.h"

namespace {

nlohmann::json published() {
    std::ifstream in(std::string(T2_SOURCE_DIR) + "/tools/cars/published.json");
    return nlohmann::json::parse(in);
}

class StockAccel : public ::testing::TestWithParam<std::string> {};

} // namespace

TEST_P(StockAccel, ZeroToHundredAndTopSpeedNearThePublishedFigures) {
    const auto real = published().at(GetParam());
    t2test::TestEngine eng;
    const AccelResult r = runAccel(*eng, GetParam(), {});
    ASSERT_TRUE(r.t100.has_value()) << "never reached 100 km/h";
    const double t100 = real.at("t100"), vmax = real.at("vmax_kmh");
    EXPECT_NEAR(*r.t100, t100, 0.15 * t100) << "0-100 km/h";
    EXPECT_NEAR(r.vmax_kmh, vmax, 0.15 * vmax) << "top speed";
    ASSERT_TRUE(r.t400m.has_value());
    EXPECT_LT(*r.t400m, 30.0);
}

INSTANTIATE_TEST_SUITE_P(Cars, StockAccel, ::testing::ValuesIn(T2::CarNames().begin(), T2::CarNames().end()));

TEST(Proving, BadNamesAreClearErrors) {
    t2test::TestEngine eng;
    EXPECT_THROW(runAccel(*eng, "Zaporozhets", {}), ProvingError);
    t2test::TestEngine eng2;
    try {
        runAccel(*eng2, "Vaz2107", {"warp_drive"});
        ADD_FAILURE() << "installed a part the car does not have";
    } catch (const ProvingError& e) {
        EXPECT_NE(std::string(e.what()).find("no part 'warp_drive'"), std::string::npos) << e.what();
    }
}

namespace {

// A copy of the shipped assets where the Vaz2107 also offers small injectors, so
// that a turbo runs into their limit.
struct InjectorAssets {
    t2test::TempDir dir;
    InjectorAssets() {
        std::filesystem::copy(t2test::shippedAssets(), dir.path(), std::filesystem::copy_options::recursive);
        const auto file = dir.path() / "resources/Vaz2107.json";
        nlohmann::json car = nlohmann::json::parse(std::ifstream(file));
        for (auto& child : car["object"]["children"])
            if (child["name"] == "Upgradable")
                child["children"].push_back({{"name", "nozzles_small"},
                                             {"components",
                                              {{{"type", "Upgrade"}, {"kind", "injectors"}},
                                               {{"type", "UpgradeNozzles"}, {"nozzle_count", 4}, {"nozzle_perfomance", 100}}}}});
        std::ofstream(file) << car.dump(1);
    }
};

} // namespace

TEST(Proving, PartsShowOnTheStopwatchAndTheDyno) {
    auto accel = [](const std::vector<std::string>& parts) {
        t2test::TestEngine eng;
        return runAccel(*eng, "Vaz2107", parts);
    };
    auto dyno = [](const std::vector<std::string>& parts, const std::filesystem::path& assets) {
        t2test::TestEngine eng(assets);
        return runDyno(*eng, "Vaz2107", parts);
    };
    const AccelResult stock = accel({}), turbo = accel({"injector", "turbo1"}), light = accel({"lightbody"});
    ASSERT_TRUE(stock.t100 && turbo.t100 && light.t100);
    EXPECT_LT(*turbo.t100, *stock.t100 - 2.0) << "a turbo pulls";
    EXPECT_LT(*light.t100, *stock.t100) << "less weight, quicker";
    EXPECT_GT(turbo.vmax_kmh, stock.vmax_kmh);

    const DynoResult base = dyno({}, t2test::shippedAssets());
    const DynoResult boosted = dyno({"injector", "turbo1"}, t2test::shippedAssets());
    EXPECT_GT(boosted.max_power_hp, base.max_power_hp * 1.25);
    EXPECT_GT(boosted.max_torque_nm, base.max_torque_nm * 1.25);

    // Small injectors (4 x 100 cc/min: 78 hp) hold the boosted engine just under their limit.
    InjectorAssets small;
    const DynoResult capped = dyno({"injector", "turbo1", "nozzles_small"}, small.dir.path());
    EXPECT_LE(capped.max_power_hp, 78.0 + 0.5);
    EXPECT_GE(capped.max_power_hp, 0.85 * 78.0);
    EXPECT_LT(capped.max_power_hp, boosted.max_power_hp);
}

TEST(Proving, DynoReadsTheStockCurve) {
    t2test::TestEngine eng;
    const DynoResult r = runDyno(*eng, "Vaz2107", {});
    // The curve peaks at 104 N m at 3400 rpm and 71.4 hp at 5600 rpm.
    EXPECT_NEAR(r.max_torque_nm, 104.0, 3.0);
    EXPECT_NEAR(r.max_torque_rpm, 3400.0, 400.0);
    EXPECT_NEAR(r.max_power_hp, 71.4, 2.5);
    EXPECT_NEAR(r.max_power_rpm, 5600.0, 300.0);
    ASSERT_GT(r.curve.size(), 20u);
}
