// Shipped cars with real parts, measured as the player measures them (the proving
// ground's stopwatch and dyno) and looked at as data: the gearbox parts keep each
// other's effects, a fitted car is the car it reloads as, wheel parts mount their
// wheels, and a ride height leaves the car's pace alone.
#include <gtest/gtest.h>

#include <functional>

#include "app/Proving.h"
#include "engine/prefs/EncryptedStore.h"
#include "tests/support/TestEngine.h"
#include "tests/tuning/CarSnapshot.h"
#include "tests/tuning/ShippedCar.h"
#include "tuning/KorCarDescription.h"
#include "tuning/UpgradeWheels.h"
#include "vehicle/Axles.h"
#include "vehicle/Drivetrain.h"
#include "vehicle/Wheel.h"

using Parts = std::vector<std::string>;

namespace {

// 0-100 km/h of the Vaz2107 with these parts fitted on a fresh data folder.
double t100(const Parts& parts, const std::function<void(engine::Engine&)>& before = {}) {
    t2test::TestEngine eng;
    if (before) before(*eng);
    const app::AccelResult r = app::runAccel(*eng, "Vaz2107", parts, 40.0);
    return r.t100.value_or(1e9);
}

} // namespace

TEST(FittedCar, ShortGearAndShifterKeepEachOthersEffectInEitherOrder) {
    const double shortgear = t100({"shortgear"});
    const double both = t100({"shortgear", "shifter"}), reversed = t100({"shifter", "shortgear"});
    EXPECT_NEAR(both, reversed, 0.011);
    EXPECT_LT(both, shortgear - 0.3) << "the quicker shifter still counts";

    t2test::ShippedCar car("Vaz2107");
    vehicle::Drivetrain& d = *car.car().drivetrain();
    const float stockShift = d.shiftTime, stockFinal = d.finalDriveRatio;
    car.fit("shifter");
    car.fit("shortgear");
    car.reload();
    EXPECT_FLOAT_EQ(car.car().drivetrain()->shiftTime, stockShift / 5.f) << "the shifter works after a reload";
    car.remove("shortgear");
    EXPECT_FLOAT_EQ(car.car().drivetrain()->shiftTime, stockShift / 5.f);
    EXPECT_FLOAT_EQ(car.car().drivetrain()->finalDriveRatio, stockFinal);
    car.fit("shortgear");
    car.remove("shifter");
    EXPECT_FLOAT_EQ(car.car().drivetrain()->shiftTime, stockShift);
    EXPECT_GT(car.car().drivetrain()->finalDriveRatio, stockFinal);
}

// The whole build fitted on the proving ground, then the same car restored from its
// saved parts by a restart: the same figures on the dyno and the stopwatch.
TEST(FittedCar, AFullBuildMeasuresTheSameFittedAndReloaded) {
    struct Case {
        const char* car;
        Parts parts; // in the order a player might fit them, not the car's own
    };
    const Case cases[] = {
        {"Vaz2107",
         {"injector", "intercooler", "nozzles3", "turbo2", "race_ecu", "camshaft3", "cone_air_filter", "pauk",
          "muffler3", "lpack", "shortgear", "shifter", "lightbody", "spoiler"}},
        {"Volga",
         {"intercooler", "nozzles3", "turbo2", "race_ecu", "camshaft3", "downpipe", "cold_air_intake", "pauk",
          "muffler3", "flywheel", "shifter", "lightbody"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.car);
        t2test::TestEngine eng;
        const app::DynoResult fitted = app::runDyno(*eng, c.car, c.parts);
        eng.restart();
        const app::DynoResult reloaded = app::runDyno(*eng, c.car, {});
        EXPECT_NEAR(fitted.max_power_hp, reloaded.max_power_hp, 0.2);
        EXPECT_NEAR(fitted.max_power_rpm, reloaded.max_power_rpm, 50.0);
        EXPECT_NEAR(fitted.max_torque_nm, reloaded.max_torque_nm, 0.2);

        t2test::ShippedCar fresh(c.car);
        for (const auto& p : c.parts) fresh.fit(p);
        const nlohmann::json fittedCar = fresh.snapshot();
        fresh.reload();
        const auto diffs = t2test::snapshotDifferences(fittedCar, fresh.snapshot());
        EXPECT_TRUE(diffs.empty()) << diffs.size() << " differences, first: " << diffs.front();
        EXPECT_FLOAT_EQ(fresh.car().drivetrain()->revLimit, fresh.car().drivetrain()->curveEndRpm() - 50.f);
    }
}

TEST(FittedCar, WheelPartsMountTheirWheelsAndRemovalMountsTheStockOnes) {
    t2test::ShippedCar car("Vaz2107");
    const std::string stock = car.car().description()->default_wheels;
    auto wheel = [&] { return car.car().axles()->frontAxle.leftWheel.get(); };
    const float stockWidth = wheel()->width;
    const vehicle::TyreType stockTyres = wheel()->tyreType;
    const nlohmann::json stockCar = car.snapshot();

    car.fit("wheel2");
    EXPECT_EQ(car.car().installed_wheel_name, "sport14");
    EXPECT_EQ(car.eng->securePrefs().getString("Vaz2107_wheels", ""), "sport14");
    EXPECT_NEAR(wheel()->width, 0.185f, 1e-6) << "the model's own width";
    EXPECT_NE(wheel()->tyreType, stockTyres) << "sports tyres";
    EXPECT_GT(wheel()->sidewaysGripFactor, 1.f);
    // The looks: the wheel shows a copy of the sports model, not the stock one.
    ASSERT_NE(wheel()->model.get(), nullptr);
    engine::GameObject* sport = car.eng->instantiate("Wheels/sport14");
    ASSERT_NE(sport, nullptr);
    EXPECT_EQ(wheel()->model->getComponent<tuning::UpgradeWheels>()->radius,
              sport->getComponent<tuning::UpgradeWheels>()->radius);
    car.eng->destroy(sport);

    car.reload();
    EXPECT_EQ(car.car().installed_wheel_name, "sport14") << "mounted again after a reload";
    car.remove("wheel2");
    EXPECT_EQ(car.car().installed_wheel_name, stock);
    EXPECT_EQ(car.eng->securePrefs().getString("Vaz2107_wheels", ""), stock);
    EXPECT_FLOAT_EQ(wheel()->width, stockWidth);
    const auto diffs = t2test::snapshotDifferences(stockCar, car.snapshot());
    EXPECT_TRUE(diffs.empty()) << diffs.size() << " differences, first: " << diffs.front();

    // And the stopwatch sees them: grippier, lighter wheels.
    EXPECT_NE(t100({"wheel2"}), t100({}));
}

TEST(FittedCar, ARideHeightLeavesTheSprintTimeAlone) {
    const double level = t100({});
    for (const auto& [front, rear] : {std::pair{5.f, 5.f}, {-5.f, -5.f}, {5.f, -5.f}, {-5.f, 5.f}}) {
        SCOPED_TRACE(testing::Message() << "front " << front << ", rear " << rear);
        EXPECT_NEAR(t100({},
                         [&](engine::Engine& e) {
                             e.securePrefs().setFloat("Vaz2107_front_sh", front);
                             e.securePrefs().setFloat("Vaz2107_rear_sh", rear);
                         }),
                    level, 0.3);
    }
}
