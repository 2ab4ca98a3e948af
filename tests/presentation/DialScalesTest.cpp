// Every shipped car's dials are numbered to its own calibration: driven by the real
// dashboard, the needle points at each number when the car goes that fast or the
// engine turns that quickly; the numbers and the speed and gear read-outs face the
// driver's seat; the speedometer reaches past the car's top speed and the tachometer
// past its rev limit, which starts the red zone.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "catalogue/T2.h"
#include "engine/core/GameObject.h"
#include "engine/physics/Rigidbody.h"
#include "engine/widgets/TextMesh.h"
#include "presentation/DashBoard.h"
#include "tests/support/TestEngine.h"
#include "tuning/Upgradable.h"
#include "vehicle/Drivetrain.h"

namespace {

using engine::GameObject;

float degreesBetween(glm::vec3 a, glm::vec3 b) {
    return glm::degrees(std::acos(std::clamp(glm::dot(glm::normalize(a), glm::normalize(b)), -1.f, 1.f)));
}

// How far off a number the needle points, seen square on to the dial (the needle turns
// about its own z, a little in front of the face the numbers are on).
float needleOffNumber(const GameObject& needle, const GameObject& number) {
    const glm::vec3 axis = needle.transformDirection({0, 0, 1});
    glm::vec3 d = number.position() - needle.position();
    d -= axis * glm::dot(d, axis);
    return degreesBetween(needle.transformDirection({0, 1, 0}), d);
}

class DialScales : public ::testing::TestWithParam<std::string> {
protected:
    t2test::TestEngine e;
    GameObject* car = nullptr;
    presentation::DashBoard* dash = nullptr;
    vehicle::Drivetrain* drivetrain = nullptr;
    engine::Rigidbody* body = nullptr;

    void SetUp() override {
        car = e->instantiate(GetParam());
        ASSERT_TRUE(car);
        e.frames(2);
        dash = car->find("DashBoard")->getComponent<presentation::DashBoard>();
        drivetrain = car->getComponent<vehicle::Drivetrain>();
        body = car->getComponent<engine::Rigidbody>();
        ASSERT_TRUE(dash && drivetrain && body);
    }

    GameObject& at(const std::string& path) {
        GameObject* o = car->find(path);
        if (!o) throw std::runtime_error(GetParam() + " has no " + path);
        return *o;
    }

    // Each number of the scale (its value times `unit`), the needle turned there by
    // the dashboard from `drive` points at it. Returns the largest value.
    template <class Drive>
    float expectNeedleOnEveryNumber(const std::string& scale, GameObject& needle, float unit, Drive drive) {
        GameObject& numbers = at(scale);
        EXPECT_TRUE(numbers.activeInHierarchy()) << scale;
        float top = -1.f;
        int count = 0;
        for (const auto& n : numbers.children()) {
            const auto* text = n->getComponent<engine::TextMesh>();
            if (!text) continue;
            ++count;
            const float value = std::stof(text->text) * unit;
            drive(value);
            dash->UpdateInstruments();
            EXPECT_LT(needleOffNumber(needle, *n), 3.f) << scale << " " << text->text;
            expectFacesTheDriver(*n);
            top = std::max(top, value);
        }
        EXPECT_GE(count, 5) << scale;
        return top;
    }

    void expectFacesTheDriver(GameObject& text) {
        GameObject& eye = at("Cameras/CarCam");
        EXPECT_GT(glm::dot(text.transformDirection({1, 0, 0}), eye.transformDirection({1, 0, 0})), 0.8f)
            << text.name << " runs to the right for the driver";
        EXPECT_GT(glm::dot(text.transformDirection({0, 0, 1}), eye.transformDirection({0, 0, 1})), 0.5f)
            << text.name << " is read from the seat";
    }

    void setSpeed(float kmh) { body->setVelocity({0.f, 0.f, kmh / 3.6f}); }
    void setRpm(float rpm) { drivetrain->rpm = rpm; }
};

TEST_P(DialScales, NeedlesPointAtTheNumbersAndTheScalesFitTheCar) {
    const float topKmh = expectNeedleOnEveryNumber("Interior/Dash/Speedo/Scale", at("Interior/Dash/SpeedoNeedle"), 1.f,
                                                   [&](float v) { setSpeed(v); });
    const float topRpm = expectNeedleOnEveryNumber("Interior/Dash/Tacho/Scale", at("Interior/Dash/TachoNeedle"), 1000.f,
                                                   [&](float v) { setRpm(v); });
    EXPECT_GT(topRpm, drivetrain->revLimit);
    EXPECT_LT(topRpm, drivetrain->revLimit + 2001.f) << "the scale ends not far past the rev limit";
    EXPECT_TRUE(car->find("Interior/Dash/Tacho/Scale/Red")) << "a red zone";
    EXPECT_GE(topKmh, 160.f);
    EXPECT_LE(topKmh, 240.f);

    // The second tachometer, once its part is fitted, is numbered to its needle too.
    auto* up = car->find("Upgradable")->getComponent<tuning::Upgradable>();
    GameObject* part = car->find("Upgradable/tacho10000");
    ASSERT_TRUE(up && part);
    up->InstallUpgrade(*part, false);
    expectNeedleOnEveryNumber("Interior/Dash/Tacho2/Scale", at("Interior/Dash/Tacho2/Needle"), 1000.f,
                              [&](float v) { setRpm(v); });
}

TEST_P(DialScales, TheSpeedAndGearReadOutsShowAtRestAndFaceTheDriver) {
    setSpeed(0.f);
    dash->UpdateInstruments();
    for (const char* path : {"Interior/Dash/SpeedoText/Digits", "Interior/Dash/GearText/Digits"}) {
        GameObject& o = at(path);
        EXPECT_TRUE(o.activeInHierarchy()) << path << " shown on the stock car";
        expectFacesTheDriver(o);
    }
    EXPECT_EQ(at("Interior/Dash/SpeedoText/Digits").getComponent<engine::TextMesh>()->text, "0");
    EXPECT_EQ(at("Interior/Dash/GearText/Digits").getComponent<engine::TextMesh>()->text, "H");
    setSpeed(87.f);
    dash->UpdateInstruments();
    EXPECT_EQ(at("Interior/Dash/SpeedoText/Digits").getComponent<engine::TextMesh>()->text, "87");

    // The digital speedometer part shows its display, which repeats the read-outs.
    auto* up = car->find("Upgradable")->getComponent<tuning::Upgradable>();
    GameObject* part = car->find("Upgradable/speedo");
    ASSERT_TRUE(up && part);
    EXPECT_FALSE(at("Interior/Dash/Digital").activeInHierarchy());
    up->InstallUpgrade(*part, false);
    EXPECT_TRUE(at("Interior/Dash/Digital").activeInHierarchy());
    e.frames(1);
    for (const char* which : {"Speed", "Gear"}) {
        GameObject& big = at(std::string("Interior/Dash/Digital/") + which);
        expectFacesTheDriver(big);
        const std::string shown =
            at(std::string(which) == "Speed" ? "Interior/Dash/SpeedoText/Digits" : "Interior/Dash/GearText/Digits")
                .getComponent<engine::TextMesh>()
                ->text;
        EXPECT_FALSE(shown.empty());
        EXPECT_EQ(big.getComponent<engine::TextMesh>()->text, shown) << which;
    }
}

INSTANTIATE_TEST_SUITE_P(ShippedCars, DialScales, ::testing::ValuesIn(catalogue::T2::CarNames()));

// The white dials of the classics swap in dark numbers to 240 km/h with the part, and
// the needle follows the new numbers; removing the part brings the stock ones back.
TEST(WhiteDials, TheNeedleFollowsTheirNumbersAndRemovalRestoresTheStockScale) {
    t2test::TestEngine e;
    GameObject* car = e->instantiate("Vaz2107");
    ASSERT_TRUE(car);
    e.frames(2);
    auto* up = car->find("Upgradable")->getComponent<tuning::Upgradable>();
    GameObject* part = car->find("Upgradable/wd2107");
    ASSERT_TRUE(up && part);
    auto* dash = car->find("DashBoard")->getComponent<presentation::DashBoard>();
    auto* body = car->getComponent<engine::Rigidbody>();
    GameObject* needle = car->find("Interior/Dash/SpeedoNeedle");
    GameObject* stock = car->find("Interior/Dash/Speedo/Scale");
    GameObject* white = car->find("Interior/Dash/Speedo/ScaleWhite");
    ASSERT_TRUE(needle && stock && white);
    EXPECT_FALSE(white->activeSelf());

    up->InstallUpgrade(*part, false);
    EXPECT_TRUE(white->activeInHierarchy());
    EXPECT_FALSE(stock->activeInHierarchy());
    EXPECT_FALSE(car->find("Interior/Dash/Tacho/Scale")->activeInHierarchy());
    EXPECT_TRUE(car->find("Interior/Dash/Tacho/ScaleWhite")->activeInHierarchy());
    bool saw240 = false;
    for (const auto& n : white->children()) {
        const auto* text = n->getComponent<engine::TextMesh>();
        if (!text) continue;
        saw240 |= text->text == "240";
        const float kmh = std::stof(text->text);
        if (kmh > dash->speedometer_arrow_speed_limit) continue; // the needle's pin stays where the stock scale ends
        body->setVelocity({0.f, 0.f, kmh / 3.6f});
        dash->UpdateInstruments();
        EXPECT_LT(needleOffNumber(*needle, *n), 3.f) << text->text;
    }
    EXPECT_TRUE(saw240);

    up->UnistallUpgrade(*part, false);
    EXPECT_TRUE(stock->activeInHierarchy());
    EXPECT_FALSE(white->activeInHierarchy());
}

} // namespace
