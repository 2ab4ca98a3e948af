// A car holds at most kMaxWheels wheels: a file with more axles than that stops the
// load with a message naming the place, instead of leaving wheels out of the physics.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/data/DataError.h"
#include "tests/support/TestEngine.h"
#include "vehicle/Axles.h"

namespace {

nlohmann::json sceneWithOtherAxles(size_t count) {
    nlohmann::json axles = nlohmann::json::array();
    for (size_t i = 0; i < count; ++i) axles.push_back(nlohmann::json::object());
    return {{"objects",
             {{{"name", "Truck"},
               {"components",
                {{{"type", "Rigidbody"}, {"mass", 8000}, {"useGravity", false}},
                 {{"type", "Drivetrain"}},
                 {{"type", "Axles"}, {"otherAxles", axles}},
                 {{"type", "CarController"}}}}}}}};
}

} // namespace

TEST(WheelLimit, AFileWithMoreWheelsThanTheStepHoldsDoesNotLoad) {
    t2test::TestAssets assets;
    assets.writeScene("full", sceneWithOtherAxles(vehicle::kMaxOtherAxles));
    assets.writeScene("over", sceneWithOtherAxles(vehicle::kMaxOtherAxles + 1));
    t2test::TestEngine eng(assets.path());

    eng->loadSceneNow("full");
    eng.frames(2);
    ASSERT_NE(eng->scene().find("Truck"), nullptr);
    EXPECT_EQ(eng->scene().find("Truck")->getComponent<vehicle::Axles>()->otherAxles.size(), vehicle::kMaxOtherAxles);

    try {
        eng->loadSceneNow("over");
        ADD_FAILURE() << "loaded";
    } catch (const engine::DataError& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("otherAxles"), std::string::npos) << what;
        EXPECT_NE(what.find("at most 6 further axles (16 wheels in all), not 7"), std::string::npos) << what;
    }
}
