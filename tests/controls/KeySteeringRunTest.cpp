// Keyboard steering in the real physics world: a short tap at highway speed is a lane
// change, not a spin, a held one a curve, and a held key at walking pace still turns
// the car tightly.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/Rigidbody.h"
#include "tests/controls/AxisCarControllerFixture.h"

namespace {

using t2test::PlayerCar;

float headingDegrees(PlayerCar& p) {
    const glm::vec3 f = p.car->forward();
    return glm::degrees(std::atan2(f.x, f.z));
}
// Sideways speed over the ground, m/s.
float sideSlip(PlayerCar& p) {
    const glm::vec3 v = p.car->getComponent<engine::Rigidbody>()->velocity();
    return std::abs(glm::dot(v, p.car->right()));
}

void driveUpTo(PlayerCar& p, float kmh) {
    p.input->pressButton("Throttle");
    for (int i = 0; i < 9000 && p.ctl->speedKmh() < kmh; ++i) p.frames(1);
    ASSERT_GE(p.ctl->speedKmh(), kmh);
}

TEST(KeySteeringRun, TapAtSpeedIsALaneChangeAndAHeldKeyACurve) {
    const struct {
        const char* car;
        float kmh;
    } cases[] = {{"Gelik", 140.f}, {"Vaz2107", 120.f}, {"Oka", 100.f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.car);
        PlayerCar p(c.car);
        driveUpTo(p, c.kmh);
        const float heading = headingDegrees(p);
        ASSERT_LT(sideSlip(p), 0.3f);
        p.input->pressButton("SteerKeys");
        p.seconds(0.2);
        p.input->releaseButton("SteerKeys");
        float turned = 0.f, slip = 0.f;
        for (int i = 0; i < 200; ++i) { // two seconds
            p.frames(1);
            turned = std::max(turned, std::abs(headingDegrees(p) - heading));
            slip = std::max(slip, sideSlip(p));
        }
        std::printf("%s, 0.2 s tap at %.0f km/h: heading %.2f deg, side slip %.2f m/s\n", c.car, c.kmh, turned, slip);
        EXPECT_GT(turned, 0.5f); // it does steer
        EXPECT_LT(turned, 5.f);
        EXPECT_LT(slip, 1.f);

        // Held for two seconds it is a curve, the car still on its tyres.
        const float before = headingDegrees(p);
        p.input->pressButton("SteerKeys");
        for (int i = 0; i < 200; ++i) {
            p.frames(1);
            slip = std::max(slip, sideSlip(p));
        }
        const float held = std::abs(headingDegrees(p) - before);
        std::printf("%s, held 2 s: heading %.2f deg, side slip %.2f m/s\n", c.car, held, slip);
        EXPECT_GT(held, 8.f);
        EXPECT_LT(slip, 3.f);
    }
}

TEST(KeySteeringRun, HeldKeyAtWalkingPaceTurnsTightly) {
    PlayerCar p("Gelik");
    driveUpTo(p, 12.f);
    p.input->releaseButton("Throttle");
    const float heading = headingDegrees(p);
    p.input->pressButton("SteerKeys");
    p.seconds(3.0);
    EXPECT_NEAR(p.ctl->steerAngle, 1.f, 1e-3f); // full lock
    std::printf("held 3 s from 12 km/h: heading %.1f deg\n", std::abs(headingDegrees(p) - heading));
    EXPECT_GT(std::abs(headingDegrees(p) - heading), 30.f);
}

} // namespace
