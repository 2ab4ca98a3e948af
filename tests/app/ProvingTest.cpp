// The proving-ground tools on the shipped cars: stock times near the real cars', parts
// that show on the stopwatch and the dyno, and clear errors for bad names.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>

#include <nlohmann/json.hpp>

#include "app/DynoChart.h"
#include "app/Proving.h"
#include "catalogue/T2.h"
#include "tests/support/TestEngine.h"

namespace {

// Runs the acceleration and dyno tools in-process and checks their figures against three
// references: published data for the real cars, the torque curve in each car's template, and runs
// of the same car with other parts. Each measurement builds its own TestEngine, so nothing fitted
// or loaded for one run carries into the next. Two small asset tricks support this: a patched copy
// of the assets adds a part, and a walk over the template JSON finds the curve's peak. The chart
// scale test needs no engine and only does arithmetic on the axes.
nlohmann::json published() {
    std::ifstream in(std::string(T2_SOURCE_DIR) + "/tools/cars/published.json");
    return nlohmann::json::parse(in);
}

// The parameter is a car name, used both as the key into the published figures and as the name
// given to runAccel, so both must spell it alike. A car without a published entry fails its test,
// since at() throws.
class StockAccel : public ::testing::TestWithParam<std::string> {};

} // namespace

TEST_P(StockAccel, ZeroToHundredAndTopSpeedNearThePublishedFigures) {
    const auto real = published().at(GetParam());
    t2test::TestEngine eng;
    const app::AccelResult r = app::runAccel(*eng, GetParam(), {});
    // Must stop the test here: the optional is dereferenced below, which is undefined when it is
    // empty.
    ASSERT_TRUE(r.t100.has_value()) << "never reached 100 km/h";
    const double t100 = real.at("t100"), vmax = real.at("vmax_kmh");
    // The margin is relative, so a car published at 20 s may measure from 17 to 23 s.
    EXPECT_NEAR(*r.t100, t100, 0.15 * t100) << "0-100 km/h";
    EXPECT_NEAR(r.vmax_kmh, vmax, 0.15 * vmax) << "top speed";
    ASSERT_TRUE(r.t400m.has_value());
    EXPECT_LT(*r.t400m, 30.0);
}

// The begin and end iterators come from two separate calls, so CarNames() has to hand out the same
// underlying range each time.
INSTANTIATE_TEST_SUITE_P(Cars, StockAccel,
                         ::testing::ValuesIn(catalogue::T2::CarNames().begin(), catalogue::T2::CarNames().end()));

TEST(Proving, BadNamesAreClearErrors) {
    t2test::TestEngine eng;
    EXPECT_THROW(app::runAccel(*eng, "Zaporozhets", {}), app::ProvingError);
    // A fresh engine keeps the failed load above out of the second case.
    t2test::TestEngine eng2;
    // A try block instead of EXPECT_THROW, because the message has to be inspected too; any other
    // exception type still escapes and fails the test.
    try {
        app::runAccel(*eng2, "Vaz2107", {"warp_drive"});
        ADD_FAILURE() << "installed a part the car does not have";
    } catch (const app::ProvingError& e) {
        EXPECT_NE(std::string(e.what()).find("no part 'warp_drive'"), std::string::npos) << e.what();
    }
}

namespace {

// A copy of the shipped assets where the Vaz2107 also offers small injectors, so
// that a turbo runs into their limit.
struct InjectorAssets {
    t2test::TempDir dir;
    InjectorAssets() {
        // Without the recursive option the contents of subdirectories, resources among them, would
        // not be copied.
        std::filesystem::copy(t2test::shippedAssets(), dir.path(), std::filesystem::copy_options::recursive);
        const auto file = dir.path() / "resources/Vaz2107.json";
        // The temporary input stream closes at the end of this statement, before the same file is
        // rewritten below.
        nlohmann::json car = nlohmann::json::parse(std::ifstream(file));
        // Iterates by reference so that the part is added to the document itself, not to a copy.
        for (auto& child : car["object"]["children"])
            if (child["name"] == "Upgradable")
                child["children"].push_back(
                    {{"name", "nozzles_small"},
                     {"components",
                      {{{"type", "Upgrade"}, {"kind", "injectors"}},
                       {{"type", "UpgradeNozzles"}, {"nozzle_count", 4}, {"nozzle_perfomance", 100}}}}});
        // The temporary stream flushes and closes here, so the file is complete before an engine
        // loads it.
        std::ofstream(file) << car.dump(1);
    }
};

} // namespace

TEST(Proving, PartsShowOnTheStopwatchAndTheDyno) {
    auto accel = [](const std::vector<std::string>& parts) {
        t2test::TestEngine eng;
        return app::runAccel(*eng, "Vaz2107", parts);
    };
    // Takes the assets directory so that the same measurement runs on the shipped cars and on the
    // patched copy.
    auto dyno = [](const std::vector<std::string>& parts, const std::filesystem::path& assets) {
        t2test::TestEngine eng(assets);
        return app::runDyno(*eng, "Vaz2107", parts);
    };
    const app::AccelResult stock = accel({}), turbo = accel({"injector", "turbo1"}), light = accel({"lightbody"});
    ASSERT_TRUE(stock.t100 && turbo.t100 && light.t100);
    EXPECT_LT(*turbo.t100, *stock.t100 - 2.0) << "a turbo pulls";
    EXPECT_LT(*light.t100, *stock.t100) << "less weight, quicker";
    EXPECT_GT(turbo.vmax_kmh, stock.vmax_kmh);

    const app::DynoResult base = dyno({}, t2test::shippedAssets());
    const app::DynoResult boosted = dyno({"injector", "turbo1"}, t2test::shippedAssets());
    EXPECT_GT(boosted.max_power_hp, base.max_power_hp * 1.25);
    EXPECT_GT(boosted.max_torque_nm, base.max_torque_nm * 1.25);

    // Small injectors (4 x 100 cc/min: 78 hp) hold the boosted engine just under their limit.
    InjectorAssets small;
    const app::DynoResult capped = dyno({"injector", "turbo1", "nozzles_small"}, small.dir.path());
    // The accepted band is 66.3 to 78.5 hp: the lower bound shows that the engine really reaches
    // the limit instead of failing well below it.
    EXPECT_LE(capped.max_power_hp, 78.0 + 0.5);
    EXPECT_GE(capped.max_power_hp, 0.85 * 78.0);
    // Shows that the injectors set the limit, as the same turbo gives more without them.
    EXPECT_LT(capped.max_power_hp, boosted.max_power_hp);
}

TEST(Proving, DynoReadsTheStockCurve) {
    t2test::TestEngine eng;
    const app::DynoResult r = app::runDyno(*eng, "Vaz2107", {});
    // The curve peaks at 104 N m at 3400 rpm and 71.4 hp at 5600 rpm.
    EXPECT_NEAR(r.max_torque_nm, 104.0, 3.0);
    EXPECT_NEAR(r.max_torque_rpm, 3400.0, 400.0);
    EXPECT_NEAR(r.max_power_hp, 71.4, 2.5);
    EXPECT_NEAR(r.max_power_rpm, 5600.0, 300.0);
    // At the 100 rpm spacing that the curve test below requires, 21 points cover 2000 rpm.
    ASSERT_GT(r.curve.size(), 20u);
}

namespace {

// The highest torque of a car template's full-throttle curve, N m.
double templatePeakTorque(const std::string& car) {
    const auto doc = nlohmann::json::parse(std::ifstream(t2test::shippedAssets() / "resources" / (car + ".json")));
    double peak = 0.0;
    // A std::function, because the lambda has to call itself to reach drivetrains at any depth of
    // the object tree.
    std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& o) {
        for (const auto& c : o.value("components", nlohmann::json::array()))
            if (c.value("type", "") == "Drivetrain")
                for (const auto& point : c.at("torqueCurve")) peak = std::max(peak, point[1].get<double>());
        for (const auto& child : o.value("children", nlohmann::json::array())) walk(child);
    };
    walk(doc.at("object"));
    // Stays 0 when no drivetrain curve was found, which the caller asserts against.
    return peak;
}

} // namespace

TEST(Proving, DynoCurvesStartOnTheRealCurveWithoutAHook) {
    // The dyno only reads while the clutch holds the engine to the rollers, so the first
    // revs it shows are as true as the rest.
    for (const std::string& car : catalogue::T2::CarNames()) {
        SCOPED_TRACE(car);
        t2test::TestEngine eng;
        const app::DynoResult r = app::runDyno(*eng, car, {});
        const double peak = templatePeakTorque(car);
        ASSERT_GT(peak, 0.0);
        ASSERT_GT(r.curve.size(), 10u);
        // For a peak of 104 N m the reading must lie between 100.9 and 104.5 N m.
        EXPECT_LE(r.max_torque_nm, peak * 1.005) << "above the engine's own curve";
        EXPECT_GE(r.max_torque_nm, peak * 0.97);
        EXPECT_LE(r.curve.front().y, r.curve[1].y + 0.01 * peak) << "a hook at " << r.curve.front().x << " rpm";
        // Exact comparison works because whole rpm values of this size are held exactly in a
        // float.
        for (size_t i = 1; i < r.curve.size(); ++i) EXPECT_EQ(r.curve[i].x - r.curve[i - 1].x, 100.f) << "a gap";
    }
}

TEST(Proving, DynoChartScalesAreRoundAndShareTheGrid) {
    auto round = [](float step) {
        // The small nudge guards against a logarithm that rounds just below a whole number: 10
        // would then get magnitude 1 and match none of 1, 2 or 5.
        const float mag = std::pow(10.f, std::floor(std::log10(step) + 1e-4f));
        for (float m : {1.f, 2.f, 5.f})
            if (std::abs(step - m * mag) < 1e-3f * mag) return true;
        return false;
    };
    // Maxima of real curves (N m, hp), from the smallest car to a heavily tuned one.
    const std::pair<float, float> cases[] = {{49.9f, 32.9f},   {103.8f, 71.2f}, {209.3f, 127.7f}, {143.f, 102.f},
                                             {455.9f, 295.8f}, {1250.f, 980.f}, {3.f, 0.4f}};
    for (auto [torque, power] : cases) {
        SCOPED_TRACE(testing::Message() << torque << " N m, " << power << " hp");
        const garage::DynoScales s = garage::dynoChartScales(torque, power);
        EXPECT_GE(s.divisions, 4);
        EXPECT_LE(s.divisions, 8);
        EXPECT_TRUE(round(s.torqueStep)) << s.torqueStep;
        EXPECT_TRUE(round(s.powerStep)) << s.powerStep;
        const float tTop = s.torqueStep * float(s.divisions), pTop = s.powerStep * float(s.divisions);
        EXPECT_GT(tTop, torque * 1.04f) << "room above the curve";
        EXPECT_GT(pTop, power * 1.04f);
        // The worse-used axis decides. For 103.8 N m and 71.2 hp, steps of 20 over 6 divisions put
        // both tops at 120, using 0.87 and 0.59 of the height, which passes.
        EXPECT_GT(std::min(torque / tTop, power / pTop), 0.55f) << "both curves use the height";
    }
}
