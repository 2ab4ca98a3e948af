// Mounting wheel models: scaling to the car's wheel radius, tyres and wheel
// parameters, extra travel or spacers for oversized models, lifting the car, and
// which model a car mounts when it loads.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tests/tuning/CarFixture.h"
#include "tuning/UpgradeWheels.h"
#include "vehicle/Axles.h"
#include "vehicle/Wheel.h"

using nlohmann::json;
using t2test::CarFixture;
using t2test::Parts;

namespace {

// The names of the wheel objects directly under the car root; the loops over all wheels go by this
// list.
const char* const kWheels[] = {"WheelFL", "WheelFR", "WheelRL", "WheelRR"};

vehicle::Wheel& wheel(tuning::Upgradable& car, const char* name) {
    return *car.carRoot().child(name)->getComponent<vehicle::Wheel>();
}

// The wheel model component of the model now mounted on a wheel.
const tuning::UpgradeWheels* mounted(tuning::Upgradable& car, const char* name) {
    // Gives null both when the wheel has no model and when its model is not a wheel model, so a
    // check against null covers the two cases.
    engine::GameObject* model = wheel(car, name).model.get();
    return model ? model->getComponent<tuning::UpgradeWheels>() : nullptr;
}

// Gives every wheel a caliper child that the wheel knows as its caliper.
void addCalipers(CarFixture& fx) {
    fx.editCar([](json& root) {
        for (auto& ch : root["children"])
            if (std::string(ch["name"]).starts_with("Wheel")) {
                // The list of children is replaced, so the caliper is the wheel's only child until
                // a model is mounted. The path below starts at the car root, and the wheel must be
                // the first component.
                ch["children"] = json::array({{{"name", "caliper"}}});
                ch["components"][0]["caliper"] = std::string(ch["name"]) + "/caliper";
            }
    });
}

} // namespace

TEST(Wheels, MountScalesTheModelAndGivesOversizedModelsTravelOrSpacers) {
    // The car's factory radius is 0.30: a model is oversized from a minimum radius of 0.315.
    struct Case {
        const char* what;
        json model;
        bool spacers;
        // The expected results: the factor on the model's size, the suspension travel added on
        // both axles, and how far each wheel moves away from the middle of the car.
        float scale, extraTravel, outwards;
    };
    // The factory radius 0.30 lies between 0.28 and 0.34, so the model is scaled to it: 0.30 /
    // 0.32 = 0.9375.
    const json fits = {{"radius", 0.32}, {"min_radius", 0.28}, {"max_radius", 0.34}};
    // The model may not go below 0.34, so it is scaled to that: 0.34 / 0.36, about 0.944. Without
    // spacers the travel grows by 0.34 + 0.05 - 0.315 = 0.075; with them it stays and the wheels
    // move outwards instead.
    const json oversized = {{"radius", 0.36}, {"min_radius", 0.34}, {"max_radius", 0.40}};
    const Case cases[] = {
        {"fits the car", fits, false, 0.30f / 0.32f, 0.f, 0.f},
        {"oversized, no spacers", oversized, false, 0.34f / 0.36f, 0.34f + 0.05f - 0.315f, 0.f},
        {"oversized, spacers", oversized, true, 0.34f / 0.36f, 0.f, 0.21f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CarFixture fx(Parts{});
        addCalipers(fx);
        json model = c.model;
        // Merged into a copy of the case's model, so the three radii stay as the case gives them
        // and the other values are the same in all cases.
        model.update({{"rim_radius", 0.19},
                      {"wheel_width", 0.21},
                      {"wheel_mass", 11.5},
                      {"forwardGripFactor", 1.1},
                      {"sidewaysGripFactor", 1.2},
                      {"tiresFront", "sport_front"},
                      {"tiresRear", "sport_rear"},
                      {"hide_calipers", true}});
        fx.writeWheelModel("rims", model);
        tuning::Upgradable& car = fx.spawn();
        vehicle::Axles& axles = *car.axles();
        // Read after spawn has mounted the stock wheels and before the new ones go on, so the
        // checks measure only what this mount adds.
        const float frontTravel = axles.frontAxle.suspensionTravel, rearTravel = axles.rearAxle.suspensionTravel;
        std::map<std::string, float> x;
        for (const char* w : kWheels) x[w] = car.carRoot().child(w)->transform.localPosition.x;

        car.InstallWheels("rims", c.spacers, false);
        EXPECT_NEAR(axles.frontAxle.suspensionTravel, frontTravel + c.extraTravel, 1e-6);
        EXPECT_NEAR(axles.rearAxle.suspensionTravel, rearTravel + c.extraTravel, 1e-6);
        EXPECT_EQ(axles.frontAxle.tyreType, vehicle::TyreType::SportFront);
        EXPECT_EQ(axles.rearAxle.tyreType, vehicle::TyreType::SportRear);
        for (const char* name : kWheels) {
            SCOPED_TRACE(name);
            vehicle::Wheel& w = wheel(car, name);
            // Outwards means away from x = 0, so the sign follows the side of the car: with
            // spacers a wheel at 0.7 goes to 0.91 and one at -0.7 to -0.91.
            const float side = x[name] > 0.f ? 1.f : -1.f;
            EXPECT_NEAR(w.gameObject().transform.localPosition.x, x[name] + side * c.outwards, 1e-6);
            ASSERT_NE(mounted(car, name), nullptr);
            EXPECT_EQ(w.model->parent(), &w.gameObject());
            EXPECT_EQ(w.model->transform.localPosition, glm::vec3(0.f));
            EXPECT_NEAR(w.model->transform.localScale.x, c.scale, 1e-6);
            // The wheel takes the scaled radius, not the model's own: 0.9375 * 0.32 = 0.30 for the
            // fitting model and 0.34 for the oversized one.
            EXPECT_FLOAT_EQ(w.radius, c.scale * float(c.model["radius"]));
            EXPECT_FLOAT_EQ(w.rimRadius, 0.19f);
            EXPECT_FLOAT_EQ(w.width, 0.21f);
            EXPECT_FLOAT_EQ(w.mass, 11.5f);
            EXPECT_FLOAT_EQ(w.forwardGripFactor, 1.1f);
            EXPECT_FLOAT_EQ(w.sidewaysGripFactor, 1.2f);
            // Both tyre types come from one model; the wheel's axle decides which it gets. The
            // suspension travel is checked per axle in the same way.
            EXPECT_EQ(w.tyreType, w.isFront() ? vehicle::TyreType::SportFront : vehicle::TyreType::SportRear);
            EXPECT_FLOAT_EQ(w.suspensionTravel, (w.isFront() ? frontTravel : rearTravel) + c.extraTravel);
            EXPECT_FALSE(w.caliper->activeSelf());
        }
        // At the end of the frame the old models and the mounting instance are gone and
        // each wheel keeps the new model.
        fx.testEngine().frames(1);
        for (const char* name : kWheels) {
            EXPECT_EQ(wheel(car, name).gameObject().childCount(), 2u) << name << ": caliper and model";
            EXPECT_NE(mounted(car, name), nullptr) << name;
        }
        EXPECT_EQ(car.gameObject().childCount(), 0u);
    }
}

TEST(Wheels, ARadiusBelowTheCarsOriginLiftsTheCarOnceByTheDifference) {
    for (bool body : {false, true}) {
        SCOPED_TRACE(body ? "simulated car" : "car without a rigid body");
        CarFixture fx(Parts{});
        fx.editCar([](json& root) {
            // A wheel centre at 0.25 with a radius of 0.30 reaches 0.05 below the car's origin,
            // which is the lift expected.
            for (auto& ch : root["children"])
                if (std::string(ch["name"]).starts_with("Wheel")) ch["position"][1] = 0.25;
        });
        // Gravity is off so that the frame run below does not let the body fall and change the
        // height being checked.
        if (body) fx.setRootComponent({{"type", "Rigidbody"}, {"useGravity", false}});
        fx.writeWheelModel("small", {{"radius", 0.2}, {"min_radius", 0.2}, {"max_radius", 0.34}});
        tuning::Upgradable& car = fx.spawn(); // mounts the stock wheels of radius 0.30
        fx.testEngine().frames(1);
        // Each wheel is short by the same 0.05. A lift per wheel would add up to 0.20.
        EXPECT_NEAR(car.carRoot().position().y, 0.05f, 1e-5) << "four wheels, one lift";
        // The lift moves the car root; the wheels keep their place relative to it.
        EXPECT_NEAR(car.carRoot().child("WheelFL")->transform.localPosition.y, 0.25f, 1e-6);

        car.InstallWheels("small", false, false);
        // The height from the first lift stays as it is: the second mount neither adds to it nor
        // takes it back.
        EXPECT_NEAR(car.carRoot().position().y, 0.05f, 1e-5) << "a model that clears the origin lifts nothing";
    }
}

TEST(Wheels, LoadMountsTheSavedModelOrTheDefaultForAShortName) {
    struct Case {
        const char* saved; // nullptr: never saved
        const char* mounts;
    };
    // An unsaved name, an empty one and a single letter all lead to the stock model; only a longer
    // name is taken as a model to mount.
    const Case cases[] = {{nullptr, "stock"}, {"", "stock"}, {"x", "stock"}, {"sport", "sport"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.saved ? c.saved : "unsaved");
        CarFixture fx(Parts{});
        fx.writeWheelModel("sport", {{"radius", 0.31}, {"min_radius", 0.28}, {"max_radius", 0.34}, {"wheel_mass", 9}});
        if (c.saved) fx.store().setString("Car1_wheels", c.saved);
        tuning::Upgradable& car = fx.spawn();
        EXPECT_TRUE(car.wheelsInstalled);
        EXPECT_EQ(car.installed_wheel_name, c.mounts);
        // Loading also writes back what it mounted, so a saved "x" is replaced by "stock", and the
        // mounted model gets its own flag set to 1.
        EXPECT_EQ(fx.store().getString("Car1_wheels", ""), c.mounts);
        EXPECT_EQ(fx.store().getInt(std::string("Car1_") + c.mounts, 0), 1);
        // The sport model's 9 tells the two apart. For the stock model the component's default
        // mass is expected.
        const float mass = std::string(c.mounts) == "sport" ? 9.f : tuning::UpgradeWheels{}.wheel_mass;
        for (const char* name : kWheels) EXPECT_FLOAT_EQ(wheel(car, name).mass, mass) << name;
    }
}

TEST(Wheels, MountedWheelsBlockASecondLoadButNotInstallWheels) {
    CarFixture fx(Parts{});
    fx.writeWheelModel("sport", {{"radius", 0.31}, {"min_radius", 0.28}, {"max_radius", 0.34}, {"wheel_mass", 9}});
    tuning::Upgradable& car = fx.spawn();
    engine::GameObject* stockModel = wheel(car, "WheelFL").model.get();
    ASSERT_NE(stockModel, nullptr);

    // The saved name now differs from the mounted model, so a load that was not blocked would show
    // as a change.
    fx.store().setString("Car1_wheels", "sport");
    car.LoadWheels();
    car.LoadWheelsDefault();
    // The same pointer means the model was not even replaced by a new copy of itself.
    EXPECT_EQ(wheel(car, "WheelFL").model.get(), stockModel);
    EXPECT_EQ(car.installed_wheel_name, "stock");

    // A remote mount changes the car but not what is saved for it.
    fx.store().setString("Car1_wheels", "stock");
    car.InstallWheels("sport", false, true);
    EXPECT_FLOAT_EQ(wheel(car, "WheelFL").mass, 9.f);
    EXPECT_EQ(fx.store().getString("Car1_wheels", ""), "stock");
    EXPECT_EQ(fx.store().getInt("Car1_sport", 0), 0);
    car.InstallWheels("sport", false, false);
    EXPECT_EQ(fx.store().getString("Car1_wheels", ""), "sport");
    EXPECT_EQ(fx.store().getInt("Car1_sport", 0), 1);

    // A model with no resource mounts nothing and is not remembered.
    car.wheelsInstalled = false;
    car.InstallWheels("no_such_rims", false, false);
    EXPECT_FALSE(car.wheelsInstalled);
    EXPECT_EQ(fx.store().getString("Car1_wheels", ""), "sport");
    EXPECT_FLOAT_EQ(wheel(car, "WheelFL").mass, 9.f);
    EXPECT_NE(mounted(car, "WheelFL"), nullptr);
}

TEST(Wheels, OnTheDynoOnlyTheSupportStaysVisibleUnderAWheel) {
    CarFixture fx(Parts{});
    fx.editCar([](json& root) {
        for (auto& ch : root["children"])
            if (ch["name"] == "WheelFL") {
                ch["components"][0]["onDyno"] = true;
                // The support sits one level down beside a drum, so hiding has to pick within the
                // roller and not switch it off as a whole.
                const json roller = {{"name", "roller"},
                                     {"children", json::array({{{"name", "dyno_support"}}, {{"name", "drum"}}})}};
                ch["children"] = json::array({roller, {{"name", "hub"}}});
            }
    });
    tuning::Upgradable& car = fx.spawn();
    engine::GameObject& fl = *car.carRoot().child("WheelFL");
    EXPECT_FALSE(fl.child("model")->activeSelf());
    EXPECT_FALSE(fl.child("hub")->activeSelf());
    EXPECT_FALSE(fl.find("roller/drum")->activeSelf());
    // Being active in the hierarchy also requires the roller above it to be active, so this fails
    // if only the support's own flag was left on.
    EXPECT_TRUE(fl.find("roller/dyno_support")->activeInHierarchy());
    EXPECT_TRUE(car.carRoot().child("WheelFR")->child("model")->activeSelf()) << "not on the dyno";
}
