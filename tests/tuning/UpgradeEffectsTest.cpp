// The effects of engine, drivetrain, body and chassis parts: what each apply changes
// and that each removal gives back exactly what was there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "engine/physics/Rigidbody.h"
#include "tests/tuning/CarFixture.h"
#include "tests/tuning/CarSnapshot.h"
#include "tuning/KorCarDescription.h"
#include "tuning/UpgradeEffects.h"
#include "vehicle/AeroDrag.h"
#include "vehicle/Axles.h"
#include "vehicle/CarController.h"
#include "vehicle/CarSound.h"
#include "vehicle/Drivetrain.h"

using nlohmann::json;
using t2test::CarFixture;
using t2test::Parts;
using t2test::PartSpec;

namespace {

// The whole car as data (every reflected field of every component), so that a removal
// is compared with the car as it was before the apply, field by field.
using CarState = json;

// The snapshot is returned by value, so a state taken before an install stays as it was while the
// live car changes.
CarState stateOf(tuning::Upgradable& car) { return t2test::carSnapshot(car.engine(), car.carRoot()); }

// A number of the snapshot: the object's path under the car ("" for the root), a
// component type and field, and indices into a list field.
float valueOf(const CarState& s, const std::string& object, const std::string& component, const std::string& field,
              std::initializer_list<int> index = {}) {
    // Paths start at the car's own name: "WheelFL" is looked up as "Car1/WheelFL" and an empty
    // object as "Car1". at() throws on a missing key, so a misspelled object or field fails the
    // test instead of reading as zero.
    const json& entry = s.at(object.empty() ? "Car1" : "Car1/" + object);
    // With no component named, the field is read from the object itself, as the wheels' "position"
    // is; otherwise it is looked up under the object's "components".
    const json* v = component.empty() ? &entry.at(field) : &entry.at("components").at(component).at(field);
    // The indices go one level deeper each: {2, 0} on torqueCurve takes the third point and then
    // its revs. Without indices the field itself has to be a number.
    for (int i : index) v = &v->at(size_t(i));
    return v->get<float>();
}

// Equal within float rounding of a multiply and a divide, but for the places (any
// difference whose text holds one of these) the removal leaves changed on purpose.
void expectSameState(const CarState& before, const CarState& after, const std::vector<std::string>& changedOnPurpose) {
    // The two-argument call uses the default tolerance, which absorbs the rounding; the exact
    // comparison of the drivetrain passes 0.0 instead.
    for (const std::string& d : t2test::snapshotDifferences(before, after)) {
        // The match is by substring, so "Wheel.drop" covers that field on each wheel. An empty
        // list excuses nothing, while an empty string in the list would excuse every difference.
        const bool meant = std::any_of(changedOnPurpose.begin(), changedOnPurpose.end(),
                                       [&](const std::string& m) { return d.find(m) != std::string::npos; });
        // ADD_FAILURE does not end the test, so one run reports each unexpected difference and not
        // just the first.
        if (!meant) ADD_FAILURE() << d;
    }
}

// A part object with one effect component; its kind is its name unless told.
PartSpec partWith(const std::string& name, json component, std::string kind = "",
                  std::vector<std::string> requireList = {}) {
    // Parts left without a kind get their own name as kind, so differently named parts do not
    // share one. Parts meant to displace each other, like the mufflers below, have to be given a
    // common kind.
    return PartSpec{.name = name,
                    .kind = kind.empty() ? name : kind,
                    .requireList = std::move(requireList),
                    .components = {std::move(component)}};
}

} // namespace

// Each part on its own: apply, look at what it changed, remove, and find the car as it was.
TEST(UpgradeEffects, EachRemovalRestoresTheCarExactly) {
    // One row of the table. The loop at the end of the test builds a fresh car for it, installs a
    // part holding only this component, calls applied, removes the part and compares.
    struct Case {
        const char* what;
        json component;
        // Runs while the part is installed. It also gets the state from before the install, so
        // expectations can be written relative to the car's own values.
        std::function<void(tuning::Upgradable&, const CarState& before)> applied;
        std::vector<std::string> keptAfterRemoval = {}; // changes the removal leaves on purpose
        // The drivetrain's settings come back to the last bit; false where the removal
        // divides back what the apply multiplied and so only within rounding.
        bool exactSettings = true;
    };
    // The expected numbers below depend on the starting values that the loop gives the car, such
    // as five gear slots and a curve ending at 6200 rpm with a torque of 90. Changing either side
    // means working out the other again.
    const Case cases[] = {
        {"gearbox, five slots",
         {{"type", "UpgradeGearbox"},
          {"new_gears", {-3.2, 0.0, 3.1, 1.9, 1.2}},
          {"new_final_drive", 4.44},
          {"new_shift_time", 0.15}},
         [](tuning::Upgradable& car, const CarState&) {
             const auto& d = *car.drivetrain();
             // This is an exact comparison of floats, unlike the tolerant ones after it. It holds
             // because the ratios are copied from the part and no arithmetic touches them.
             EXPECT_EQ(d.gearRatios, (std::vector<float>{-3.2f, 0.f, 3.1f, 1.9f, 1.2f}));
             EXPECT_FLOAT_EQ(d.finalDriveRatio, 4.44f);
             EXPECT_FLOAT_EQ(d.shiftTime, 0.15f);
         }},
        {"gearbox with fewer ratios than slots",
         {{"type", "UpgradeGearbox"},
          {"new_gears", {-3.0, 0.0, 3.3}},
          {"new_final_drive", 3.9},
          {"new_shift_time", 0.2}},
         [](tuning::Upgradable& car, const CarState& before) {
             const auto& d = *car.drivetrain();
             // The slot count has to stay at five although the part brings three ratios. The
             // assert leaves the lambda before slots 2 and 4 are read, and the loop still goes on
             // to the removal.
             ASSERT_EQ(d.gearRatios.size(), 5u);
             EXPECT_FLOAT_EQ(d.gearRatios[2], 3.3f);
             // The part's list ends at slot 2, so slot 4 still has the 1.4 the car started with.
             EXPECT_FLOAT_EQ(d.gearRatios[4], valueOf(before, "", "Drivetrain", "gearRatios", {4}))
                 << "a slot without a new ratio keeps its own";
         }},
        {"injectors 4 x 550",
         {{"type", "UpgradeNozzles"}, {"nozzle_count", 4}, {"nozzle_perfomance", 550}},
         [](tuning::Upgradable& car, const CarState&) {
             // The car already starts with 4 injectors, so the count looks the same with or
             // without the part. The power below is what shows that the new 550 has replaced the
             // flow of 310.
             EXPECT_EQ(car.drivetrain()->injectorCount, 4);
             EXPECT_FLOAT_EQ(car.drivetrain()->injectorMaxPower(), 429.f);
         }},
        {"engine: +10 % torque everywhere",
         {{"type", "UpgradeEngine"}, {"perfomance_k", {{1, 1.1, 0}, {1, 1.1, 100}}}},
         [](tuning::Upgradable& car, const CarState& before) {
             // Each perfomance_k entry holds a factor for revs, a factor for torque and a position
             // in percent of the last point's revs. Here the revs factor is 1 and the torque
             // factor 1.1 at both ends, so 80, 100 and 90 become 88, 110 and 99 at unchanged revs.
             const auto& curve = car.drivetrain()->torqueCurve;
             for (int i = 0; i < int(curve.size()); ++i) {
                 EXPECT_FLOAT_EQ(curve[i].x, valueOf(before, "", "Drivetrain", "torqueCurve", {i, 0}));
                 EXPECT_FLOAT_EQ(curve[i].y, valueOf(before, "", "Drivetrain", "torqueCurve", {i, 1}) * 1.1f);
             }
         }},
        {"engine: a point on an inner boundary is scaled once",
         // 3100 rpm is exactly 50 % of the last point's 6200 rpm.
         {{"type", "UpgradeEngine"}, {"perfomance_k", {{1, 1, 0}, {1, 1.2, 50}, {1, 1, 100}}}},
         [](tuning::Upgradable& car, const CarState&) {
             // The point belongs to both the 0 to 50 and the 50 to 100 stretch. Scaled once it
             // gives 120; handling it in both stretches would give 144.
             EXPECT_FLOAT_EQ(car.drivetrain()->torqueCurve[1].y, 100.f * 1.2f);
             // The last point sits at 100 %, where the torque factor is back to 1.
             EXPECT_FLOAT_EQ(car.drivetrain()->torqueCurve[2].y, 90.f);
         }},
        {"engine: revs factors that move points, and a new displacement",
         {{"type", "UpgradeEngine"},
          {"perfomance_k", {{1.15, 1.05, 0}, {1.0, 1.2, 60}, {1.1, 1.0, 100}}},
          {"new_volume", true},
          {"engine_v", 1.8}},
         [](tuning::Upgradable& car, const CarState& before) {
             // The last point takes the revs factor given for 100 %, so 6200 rpm moves to 6820.
             EXPECT_FLOAT_EQ(car.drivetrain()->torqueCurve.back().x,
                             valueOf(before, "", "Drivetrain", "torqueCurve", {2, 0}) * 1.1f);
             EXPECT_FLOAT_EQ(car.drivetrain()->displacement, 1.8f);
         },
         {},
         false},
        {"lightweight flywheel",
         {{"type", "UpgradeLPack"}, {"k_engine_enercia", 0.7}},
         [](tuning::Upgradable& car, const CarState& before) {
             // The factor multiplies the car's own inertia: 0.25 becomes 0.175.
             EXPECT_FLOAT_EQ(car.drivetrain()->engineInertia,
                             valueOf(before, "", "Drivetrain", "engineInertia") * 0.7f);
         }},
        {"torque curve replacement",
         {{"type", "NewPerfomance"}, {"perfomance", {{900, 85}, {4500, 140}, {7500, 110}}}},
         [](tuning::Upgradable& car, const CarState&) {
             // The old curve has three points too, so the size alone does not tell the curves
             // apart. The rev limit does: the old curve's end at 6200 would give 6150.
             EXPECT_EQ(car.drivetrain()->torqueCurve.size(), 3u);
             // The rev limit follows the curve as it does after a load: 50 rpm short of its end.
             EXPECT_FLOAT_EQ(car.drivetrain()->revLimit, 7450.f);
         }},
        {"weight",
         {{"type", "UpgradeWeight"}, {"weight_minus", 85}},
         [](tuning::Upgradable& car, const CarState& before) {
             // The data sheet and the rigid body start with different masses, 1000 and 1100. Each
             // has to lose 85 from its own value, giving 915 and 1015, so neither may simply be
             // copied from the other.
             EXPECT_FLOAT_EQ(car.description()->mass, valueOf(before, "", "KorCarDescription", "mass") - 85.f);
             EXPECT_FLOAT_EQ(car.carRoot().getComponent<engine::Rigidbody>()->mass,
                             valueOf(before, "", "Rigidbody", "mass") - 85.f);
         }},
        {"aero",
         {{"type", "UpgradeAero"}, {"cx_k", 0.9}, {"area_k", 1.05}},
         [](tuning::Upgradable& car, const CarState& before) {
             // Both factors multiply what the car has: drag goes from 0.42 to 0.378 and area from
             // 1.8 to 1.89.
             auto* aero = car.carRoot().getComponent<vehicle::AeroDrag>();
             EXPECT_FLOAT_EQ(aero->dragCoefficient, valueOf(before, "", "AeroDrag", "dragCoefficient") * 0.9f);
             EXPECT_FLOAT_EQ(aero->frontalArea, valueOf(before, "", "AeroDrag", "frontalArea") * 1.05f);
         }},
        {"ECU: speed limit and boost factor",
         {{"type", "UpgradeECU"}, {"new_velo_limit_kmh", 220}, {"default_limit_kmh", 180}, {"boost_factor", 1.25}},
         [](tuning::Upgradable& car, const CarState& before) {
             // The speed limit is replaced, while the boost is multiplied, from 0.6 to 0.75. The
             // part's default_limit_kmh equals the controller's starting limit of 180, so the
             // default and the earlier limit are the same number when the part comes off.
             EXPECT_FLOAT_EQ(car.ac->veloLimit, 220.f);
             EXPECT_FLOAT_EQ(car.drivetrain()->maxBoost, valueOf(before, "", "Drivetrain", "maxBoost") * 1.25f);
         }},
        {"suspension",
         {{"type", "UpgradeSuspension"},
          {"suspension_travel", 0.12},
          {"suspension_rate", 48000},
          {"bump_rate", 4100},
          {"rebound_rate", 4600},
          {"fast_bump_factor", 0.6},
          {"fast_rebound_factor", 0.7},
          {"delta_wheel_position", 0.03},
          {"delta_forward_wheel_position_dx", 0.02},
          {"delta_rear_wheel_position_dx", -0.01},
          {"azelow_front_delta", 0.05},
          {"azelow_back_delta", 0.01},
          {"razval", -2.5},
          {"down", 0.015}},
         [](tuning::Upgradable& car, const CarState& before) {
             const auto& axles = *car.axles();
             // The part has one set of spring and damper values, and both axles receive it.
             for (const vehicle::Axle* a : {&axles.frontAxle, &axles.rearAxle}) {
                 EXPECT_FLOAT_EQ(a->suspensionTravel, 0.12f);
                 EXPECT_FLOAT_EQ(a->suspensionRate, 48000.f);
                 EXPECT_FLOAT_EQ(a->fastReboundFactor, 0.7f);
             }
             // Reads the live position at the time of the call; the values to compare with come
             // from the snapshot.
             auto pos = [&](const char* w) { return car.carRoot().child(w)->transform.localPosition; };
             // Front wheels move in by 0.02 and down by 0.03 - 0.05; rear ones out by 0.01 and by 0.03 - 0.01.
             EXPECT_NEAR(pos("WheelFL").x, valueOf(before, "WheelFL", "", "position", {0}) + 0.02f, 1e-6);
             // The sideways shift is mirrored: the same 0.02 is added on the left and subtracted
             // on the right.
             EXPECT_NEAR(pos("WheelFR").x, valueOf(before, "WheelFR", "", "position", {0}) - 0.02f, 1e-6);
             EXPECT_NEAR(pos("WheelFL").y, valueOf(before, "WheelFL", "", "position", {1}) - 0.02f, 1e-6);
             // The rear shift is -0.01 and the right side subtracts it, which gives +0.01.
             EXPECT_NEAR(pos("WheelRR").x, valueOf(before, "WheelRR", "", "position", {0}) + 0.01f, 1e-6);
             // The common height change of 0.03 is reduced by each axle's own azelow value. That
             // leaves -0.02 at the front and +0.02 at the rear, so the two axles move in opposite
             // directions.
             EXPECT_NEAR(pos("WheelRL").y, valueOf(before, "WheelRL", "", "position", {1}) + 0.02f, 1e-6);
             auto* fl = car.carRoot().child("WheelFL")->getComponent<vehicle::Wheel>();
             auto* rr = car.carRoot().child("WheelRR")->getComponent<vehicle::Wheel>();
             // The single razval of -2.5 reaches these two wheels with opposite signs, 2.5 at the
             // front left and -2.5 at the rear right.
             EXPECT_FLOAT_EQ(fl->camberExtra, 2.5f);
             EXPECT_FLOAT_EQ(rr->camberExtra, -2.5f);
             EXPECT_FLOAT_EQ(rr->drop, 0.015f);
             EXPECT_FLOAT_EQ(rr->springRate, 48000.f) << "the axles' settings reach the wheels";
         },
         // Camber and drop stay as the part set them.
         {"Wheel.camberExtra", "Wheel.drop"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own fixture, so camber or drop left behind by one part cannot reach
        // the next case.
        CarFixture fx(Parts{partWith("part", c.component)});
        // Components are set up before spawn(), which builds the car from them. 3100 has to stay
        // half of 6200 for the case that puts a point on an inner boundary.
        fx.setRootComponent({{"type", "Drivetrain"},
                             {"gearRatios", {-3.5, 0.0, 3.6, 2.1, 1.4}},
                             {"engineInertia", 0.25},
                             {"injectorCount", 4},
                             {"injectorFlow", 310},
                             {"maxBoost", 0.6},
                             {"displacementFor3000", 1.6},
                             {"turboLoss", 0.1},
                             {"torqueCurve", {{1000, 80}, {3100, 100}, {6200, 90}}}});
        fx.setRootComponent({{"type", "Rigidbody"}, {"mass", 1100}, {"useGravity", false}});
        fx.setRootComponent({{"type", "AeroDrag"}, {"dragCoefficient", 0.42}, {"frontalArea", 1.8}});
        // The ECU case reads the limit through car.ac, so the car needs a controller.
        fx.setRootComponent({{"type", "CarController"}, {"veloLimit", 180}});
        tuning::Upgradable& car = fx.spawn();
        // Taken after the spawn, so whatever loading derives, such as the rev limit, is already
        // part of the state to return to.
        const CarState before = stateOf(car);
        // A copy and not a reference; a reference would follow the install and the removal and
        // compare the settings with themselves.
        const vehicle::DrivetrainSettings settingsBefore = car.drivetrain()->settings();

        car.InstallUpgrade(fx.part("part"), false);
        // Has to run between install and removal, the only time the part's effect can be seen.
        c.applied(car, before);
        car.UnistallUpgrade(fx.part("part"), false);
        expectSameState(before, stateOf(car), c.keptAfterRemoval);
        // The snapshot comparison above tolerates rounding, so the drivetrain is compared once
        // more without tolerance where the case allows it.
        if (c.exactSettings) {
            // The message is built only on failure. It lists the differences at zero tolerance,
            // which also shows those too small for the comparison above.
            EXPECT_TRUE(car.drivetrain()->settings() == settingsBefore)
                << testing::PrintToString(t2test::snapshotDifferences(before, stateOf(car), 0.0));
        }
    }
}

TEST(UpgradeEffects, WeightOnACarWithoutRigidBodyChangesTheDataSheet) {
    CarFixture fx(Parts{partWith("lightbody", {{"type", "UpgradeWeight"}, {"weight_minus", 60}})});
    tuning::Upgradable& car = fx.spawn();
    // The fixture adds no rigid body unless told to. If that changed, this test would no longer
    // cover its case, so it stops here.
    ASSERT_EQ(car.carRoot().getComponent<engine::Rigidbody>(), nullptr);
    car.InstallUpgrade(fx.part("lightbody"), false);
    // The fixture's data sheet says 1000, and 60 comes off it.
    EXPECT_FLOAT_EQ(car.description()->mass, 940.f);
    car.UnistallUpgrade(fx.part("lightbody"), false);
    EXPECT_FLOAT_EQ(car.description()->mass, 1000.f);
}

TEST(UpgradeEffects, TurboSetsBoostAndItsRemovalResetsTheTurboQuantities) {
    // The part carries this graph in both runs; only its custom_graph flag decides whether the
    // graph is used.
    const json graph = {{1000, 0.0}, {3000, 0.4}, {6000, 0.9}};
    for (bool customGraph : {false, true}) {
        SCOPED_TRACE(customGraph ? "own graph" : "built-in boost model");
        CarFixture fx(Parts{partWith("turbo1", {{"type", "UpgradeTurbo"},
                                                {"maxPressure", 0.8},
                                                {"engine_capacity_for_3000rpm_start", 1.8},
                                                {"turbo_loss", 0.15},
                                                {"spool_speed", 4.5},
                                                {"custom_graph", customGraph},
                                                {"RPM_Pressure", graph},
                                                {"turbo_sound_k", 1.6}})});
        // 3.0 differs from the part's 4.5 and from the reset value of 2, so the checks below can
        // tell kept, applied and reset apart.
        fx.setRootComponent({{"type", "Drivetrain"}, {"spoolSpeed", 3.0}});
        fx.setRootComponent({{"type", "CarSound"}, {"turboSoundFactor", 0.9}});
        tuning::Upgradable& car = fx.spawn();
        vehicle::Drivetrain& d = *car.drivetrain();
        const auto& turbo = *fx.part("turbo1").getComponent<tuning::UpgradeTurbo>();

        car.InstallUpgrade(fx.part("turbo1"), false);
        EXPECT_FLOAT_EQ(d.maxBoost, 0.8f);
        EXPECT_FLOAT_EQ(d.displacementFor3000, 1.8f);
        EXPECT_FLOAT_EQ(d.turboLoss, 0.15f);
        EXPECT_FLOAT_EQ(car.sound()->turboSoundFactor, 1.6f);
        // Compares addresses: the drivetrain refers to the part's own list and holds no copy. A
        // later change to that list therefore reaches the drivetrain, and the part has to outlive
        // the use of its graph.
        EXPECT_EQ(d.turboGraph(), customGraph ? &turbo.RPM_Pressure : nullptr);
        // The part's spool speed counts only together with its own graph; the built-in model keeps
        // the car's 3.0.
        EXPECT_FLOAT_EQ(d.spoolSpeed, customGraph ? 4.5f : 3.0f);

        car.UnistallUpgrade(fx.part("turbo1"), false);
        EXPECT_FLOAT_EQ(d.maxBoost, 0.f);
        EXPECT_FLOAT_EQ(d.displacementFor3000, 0.f);
        EXPECT_FLOAT_EQ(d.turboLoss, 0.f);
        EXPECT_EQ(d.turboGraph(), nullptr);
        EXPECT_FLOAT_EQ(d.spoolSpeed, 2.f) << "the drivetrain's initial spool speed, not the one before";
        // Unlike the drivetrain's turbo values, the sound factor returns to what the car had
        // before.
        EXPECT_FLOAT_EQ(car.sound()->turboSoundFactor, 0.9f);
    }
}

TEST(UpgradeEffects, EcuGraphUpdateDividesOnlyTheGraphsItMultiplied) {
    // The ECU requires turbo2 first, which is not installed, then turbo1, which is.
    const json graph = {{1000, 0.2}, {4000, 0.8}};
    // The order of the required parts matters: with the missing turbo2 first, the ECU has to go
    // past it to reach turbo1.
    CarFixture fx(Parts{
        partWith("turbo1", {{"type", "UpgradeTurbo"}, {"custom_graph", true}, {"RPM_Pressure", graph}}),
        partWith("turbo2", {{"type", "UpgradeTurbo"}, {"custom_graph", true}, {"RPM_Pressure", graph}}),
        partWith("race_ecu",
                 {{"type", "UpgradeECU"}, {"turbo_graph_update", true}, {"boost_k", 1.5}, {"boost_factor", 3.0}}, "ecu",
                 {"turbo2", "turbo1"}),
    });
    tuning::Upgradable& car = fx.spawn();
    // References to the parts' live lists, so the checks below see each change made in place.
    const auto& g1 = fx.part("turbo1").getComponent<tuning::UpgradeTurbo>()->RPM_Pressure;
    const auto& g2 = fx.part("turbo2").getComponent<tuning::UpgradeTurbo>()->RPM_Pressure;
    car.InstallUpgrade(fx.part("turbo1"), false);
    // Read with the turbo fitted but before the ECU, because installing the turbo sets this value
    // itself.
    const float maxBoost = car.drivetrain()->maxBoost;

    // The install goes through although turbo2 is missing. turbo1's pressures are multiplied by
    // boost_k: 0.2 becomes 0.3 and 0.8 becomes 1.2.
    car.InstallUpgrade(fx.part("race_ecu"), false);
    EXPECT_FLOAT_EQ(g1[0].y, 0.3f);
    EXPECT_FLOAT_EQ(g1[1].y, 1.2f);
    EXPECT_FLOAT_EQ(g1[1].x, 4000.f) << "revs stay";
    EXPECT_FLOAT_EQ(g2[1].y, 0.8f) << "a turbo that is not installed keeps its graph";
    EXPECT_FLOAT_EQ(car.drivetrain()->maxBoost, maxBoost) << "the graphs replace the boost factor";

    // turbo1 is divided by 1.5 again. turbo2 was never multiplied, so dividing it as well would
    // leave 0.533 in place of 0.8.
    car.UnistallUpgrade(fx.part("race_ecu"), false);
    EXPECT_FLOAT_EQ(g1[0].y, 0.2f);
    EXPECT_FLOAT_EQ(g1[1].y, 0.8f);
    EXPECT_FLOAT_EQ(g2[0].y, 0.2f);
    EXPECT_FLOAT_EQ(g2[1].y, 0.8f);
}

// A fitted car and the same car reloaded must agree: one rule for the rev limit, 50 rpm
// short of the curve's end, after the install, the reload and the removal alike.
TEST(UpgradeEffects, CurveReplacementMovesTheRevLimitAsAReloadDoes) {
    CarFixture fx(Parts{partWith("stage3", {{"type", "NewPerfomance"}, {"perfomance", {{900, 85}, {7500, 110}}}})});
    tuning::Upgradable& car = fx.spawn();
    car.InstallUpgrade(fx.part("stage3"), false);
    EXPECT_FLOAT_EQ(car.drivetrain()->revLimit, 7450.f);
    // From here on the reloaded car is used, and the old reference is left alone.
    tuning::Upgradable& again = fx.respawn();
    EXPECT_FLOAT_EQ(again.drivetrain()->revLimit, 7450.f);
    // The removal runs on a car that was loaded with the part already fitted, so the original
    // curve has to survive the reload for its end at 6200 to come back.
    again.UnistallUpgrade(fx.part("stage3"), false);
    EXPECT_FLOAT_EQ(again.drivetrain()->revLimit, 6200.f - 50.f);
}

TEST(UpgradeEffects, ExhaustPlaysTheMufflerAndRemovalSilencesIt) {
    // With a controller the muffler's volume goes to the controller's fields, without one straight
    // to the car's sound, so both routes are run.
    for (bool controller : {false, true}) {
        SCOPED_TRACE(controller ? "with a player controller" : "without a controller");
        CarFixture fx(Parts{
            partWith("muffler1", {{"type", "UpgradeMuffler"}, {"sound", "ExhaustSound"}, {"sound_volume", 0.6}},
                     "muffler"),
            // A muffler part without a component, and one whose sound names nothing.
            PartSpec{"muffler2", "muffler"},
            partWith("muffler3", {{"type", "UpgradeMuffler"}, {"sound_volume", 0.3}}, "muffler"),
        });
        // The muffler finds its source by name among the car's objects, so the child has to exist
        // before the car is spawned.
        fx.editCar([](json& root) { root["children"].push_back({{"name", "ExhaustSound"}}); });
        if (controller) fx.setRootComponent({{"type", "CarController"}});
        tuning::Upgradable& car = fx.spawn();
        vehicle::CarSound& sound = *car.sound();

        car.InstallUpgrade(fx.part("muffler1"), false);
        EXPECT_EQ(sound.exhaustSource.get(), car.carRoot().child("ExhaustSound"));
        EXPECT_TRUE(sound.exhaustPlaying);
        if (controller) {
            EXPECT_FLOAT_EQ(car.ac->muffler_vol_out_car, 0.6f);
            // Inside the car the muffler plays at half its volume: 0.6 gives 0.3.
            EXPECT_FLOAT_EQ(car.ac->muffler_vol_in_car, 0.3f);
        } else {
            EXPECT_FLOAT_EQ(sound.exhaustVolume, 0.6f);
        }

        // Installing the component-less muffler removes muffler1 and plays nothing itself.
        car.InstallUpgrade(fx.part("muffler2"), false);
        EXPECT_EQ(sound.exhaustSource.get(), nullptr);
        EXPECT_FALSE(sound.exhaustPlaying);
        if (!controller) { EXPECT_FLOAT_EQ(sound.exhaustVolume, 0.f); }

        // The exhaust is one layer of the car: removing a muffler part silences it, with or
        // without a component of its own.
        car.InstallUpgrade(fx.part("muffler1"), true);
        // The silence checked after the next removal proves something only if the exhaust is
        // playing now.
        ASSERT_TRUE(sound.exhaustPlaying);
        car.UnistallUpgrade(fx.part("muffler2"), false);
        EXPECT_FALSE(sound.exhaustPlaying);
        EXPECT_EQ(sound.exhaustSource.get(), nullptr);
        // Takes muffler1 off too, on an exhaust that is already silent, so that the muffler3 step
        // starts without it.
        car.UnistallUpgrade(fx.part("muffler1"), true);

        // A part whose sound names nothing plays nothing, and its removal does not trip.
        car.InstallUpgrade(fx.part("muffler3"), false);
        EXPECT_FALSE(sound.exhaustPlaying) << "no source, nothing plays";
        car.UnistallUpgrade(fx.part("muffler3"), false);
        // The record has to be cleared as well, which shows that the removal ran through although
        // there was no source to stop.
        EXPECT_EQ(fx.flag("muffler3"), 0);
        EXPECT_EQ(sound.exhaustSource.get(), nullptr);
    }
}

// A record that says installed although nothing was applied (a scene file may set it):
// removing it must not write the never-stored values over the car.
TEST(UpgradeEffects, RemovalWithoutAnApplyLeavesTheCarAlone) {
    // Three effects that replace values outright sit on one part, so a single removal takes each
    // of them through the case where nothing was stored.
    CarFixture fx(Parts{PartSpec{.name = "kit",
                                 .kind = "kit",
                                 .components = {{{"type", "UpgradeGearbox"}, {"new_gears", {1, 2, 3}}},
                                                {{"type", "UpgradeNozzles"}, {"nozzle_count", 8}},
                                                {{"type", "NewPerfomance"}, {"perfomance", {{1000, 50}}}}}}});
    tuning::Upgradable& car = fx.spawn();
    const CarState before = stateOf(car);
    // Set by hand in place of an install, so the removal finds a part marked as fitted whose
    // components never saved the car's values.
    fx.record("kit").installed = true;
    car.UnistallUpgrade(fx.part("kit"), false);
    // The empty list excuses no difference: gears, injectors and torque curve have to be as they
    // were.
    expectSameState(before, stateOf(car), {});
}
