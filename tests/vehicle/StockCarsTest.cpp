// Every stock car on a flat ground: it stands still, drives straight, stops from
// 100 km/h and takes a tight circle without rolling over.
#include <gtest/gtest.h>

#include <cmath>

#include "catalogue/T2.h"
#include "engine/core/Engine.h"
#include "engine/prefs/EncryptedStore.h"
#include "tests/vehicle/DrivingFixture.h"

using t2test::DriverInput;
using t2test::DrivingFixture;

namespace {

// The parameter is the car's name, used both to build the car and as the prefix of its saved
// ride-height keys.
class StockCar : public ::testing::TestWithParam<std::string> {};

// Full throttle, steering gently back to the centre line.
DriverInput laneKeeping(t2test::ScriptedDriver& d, float throttle) {
    const auto& car = d.gameObject();
    // The first term pulls the car back towards x = 0, the second damps the swing by opposing a
    // heading off the line. One metre to the right with a straight heading gives -0.15; from two
    // metres the limit of 0.3 holds.
    return {throttle, 0.f, std::clamp(-0.15f * car.position().x - 1.5f * car.forward().x, -0.3f, 0.3f), 0.f};
}

} // namespace

TEST_P(StockCar, SitsAtRestWithoutCreeping) {
    DrivingFixture f(GetParam());
    f.drive(2.0);
    const glm::vec3 p0 = f.car().position();
    f.drive(5.0);
    // Position and speed are both checked: a slow creep could pass the speed limit yet add up over
    // five seconds.
    EXPECT_LT(glm::length(f.car().position() - p0), 0.02f);
    EXPECT_LT(glm::length(f.body().velocity()), 0.05f);
    EXPECT_LT(f.tiltDegrees(), 3.f);
}

// The player's ride-height setting (front and rear, hundredths of a metre) tilts the
// body; a parked car still stays put.
TEST_P(StockCar, StaysAtRestAtEveryRideHeight) {
    const std::pair<float, float> heights[] = {{5, 5},  {-5, -5}, {5, -5}, {-5, 5}, {8, 8}, {-8, -8},
                                               {8, -8}, {-8, 8},  {8, 0},  {-8, 0}, {0, 8}, {0, -8}};
    for (const auto& [front, rear] : heights) {
        SCOPED_TRACE(testing::Message() << "front " << front << ", rear " << rear);
        // The settings go in through the hook because it runs before the car is built. Each pair
        // gets a fixture of its own, so no pose carries over from the previous one.
        DrivingFixture f(GetParam(), [&](engine::Engine& e) {
            e.securePrefs().setFloat(GetParam() + "_front_sh", front);
            e.securePrefs().setFloat(GetParam() + "_rear_sh", rear);
        });
        f.drive(1.0);
        const glm::vec3 p0 = f.car().position();
        f.drive(5.0);
        EXPECT_LT(glm::length(f.car().position() - p0), 0.02f);
        EXPECT_LT(glm::length(f.body().velocity()), 0.05f);
    }
}

TEST_P(StockCar, DrivesStraightWithoutDriftingOffLine) {
    DrivingFixture f(GetParam());
    f.driver().script = [](auto&) { return DriverInput{1.f}; }; // no steering at all
    const glm::vec3 p0 = f.car().position();
    f.drive(10.0);
    const glm::vec3 p = f.car().position();
    EXPECT_GT(p.z - p0.z, 60.f) << "it moved off";
    EXPECT_LT(std::abs(p.x - p0.x), 0.5f);
    // The x part of the forward vector is the sine of the angle off the line, so this allows two
    // degrees.
    EXPECT_LT(std::abs(f.car().forward().x), std::sin(glm::radians(2.f)));
}

TEST_P(StockCar, StopsFrom100) {
    DrivingFixture f(GetParam());
    f.driver().script = [](auto& d) { return laneKeeping(d, 1.f); };
    // Drives one step at a time so that braking starts at the first step at or above 100 km/h. The
    // 60-second limit ends the loop for a car that never gets there, and the assertion then
    // reports it.
    for (double t = 0.0; f.speedKmh() < 100.f && t < 60.0; t += f.dt()) f.drive(f.dt());
    ASSERT_GE(f.speedKmh(), 100.f) << "never reached 100 km/h";

    const glm::vec3 p0 = f.car().position();
    float maxTilt = 0.f;
    bool stopped = false;
    glm::vec3 p = p0;
    // Full brake until the car stands, then the handbrake (the brake alone would
    // select reverse at a standstill and back the car away).
    f.driver().script = [&](auto&) { return stopped ? DriverInput{0.f, 0.f, 0.f, 1.f} : DriverInput{0.f, 1.f}; };
    f.drive(10.0, [&] {
        maxTilt = std::max(maxTilt, f.tiltDegrees());
        if (!stopped && std::abs(f.speedKmh()) < 0.5f) stopped = true, p = f.car().position();
    });
    ASSERT_TRUE(stopped);
    EXPECT_LT(std::abs(f.speedKmh()), 1.f);
    // From 100 km/h, or 27.8 m/s, stopping in 25 m takes about 15.4 m/s² and in 65 m about 5.9, so
    // these two lines bound the mean deceleration.
    EXPECT_GT(p.z - p0.z, 25.f) << "stopped harder than tyres can";
    EXPECT_LT(p.z - p0.z, 65.f);
    EXPECT_LT(std::abs(p.x - p0.x), 2.f);
    EXPECT_LT(maxTilt, 10.f);
}

TEST_P(StockCar, TurnsA30MetreCircleAt40WithoutRollingOver) {
    DrivingFixture f(GetParam());
    constexpr float kRadius = 15.f, kSpeed = 40.f;
    const glm::vec3 centre = f.car().position() + glm::vec3(kRadius, 0.f, 0.f); // a right-hand circle
    f.driver().script = [&](auto& d) {
        const auto& car = d.gameObject();
        glm::vec3 out = car.position() - centre;
        out.y = 0.f;
        const float dist = glm::length(out);
        // Up crossed with the outward direction gives the direction of travel for a right-hand
        // circle: at the start out points to -x and the tangent to +z. The max avoids dividing by
        // zero at the centre.
        const glm::vec3 tangent = glm::cross(glm::vec3(0, 1, 0), out / std::max(dist, 0.1f));
        const float headingError = std::asin(std::clamp(glm::cross(car.forward(), tangent).y, -1.f, 1.f));
        const float v = d.speedKmh();
        // Throttle is full up to 35 km/h and fades to nothing at 40; braking starts at 44 and is
        // full at 49, so the two never overlap.
        return DriverInput{std::clamp(0.2f * (kSpeed - v), 0.f, 1.f), std::clamp(0.2f * (v - kSpeed - 4.f), 0.f, 1.f),
                           std::clamp(0.35f + 2.f * headingError + 0.15f * (dist - kRadius), -1.f, 1.f)};
    };
    float maxTilt = 0.f, turned = 0.f, radiusSum = 0.f, speedSum = 0.f;
    int samples = 0;
    glm::vec3 lastForward = f.car().forward();
    f.drive(30.0, [&] {
        maxTilt = std::max(maxTilt, f.tiltDegrees());
        const glm::vec3 fwd = f.car().forward();
        // Sums the signed turn of each step, because a heading alone could not tell one lap from
        // two.
        turned += std::asin(std::clamp(glm::cross(lastForward, fwd).y, -1.f, 1.f));
        lastForward = fwd;
        // The first lap is left out of the averages so that pulling away does not distort them. At
        // 40 km/h a lap of 94 m takes about 8.5 s, which leaves time for more within the 30.
        if (std::abs(turned) > 2.f * 3.14159f) { // after the first lap
            glm::vec3 out = f.car().position() - centre;
            out.y = 0.f;
            radiusSum += glm::length(out);
            speedSum += f.speedKmh();
            ++samples;
        }
    });
    EXPECT_LT(maxTilt, 15.f) << "rolled too far";
    EXPECT_GT(f.car().up().y, 0.9f);
    ASSERT_GT(samples, 0) << "did not complete a lap; turned " << turned;
    EXPECT_NEAR(radiusSum / samples, kRadius, 5.f);
    EXPECT_NEAR(speedSum / samples, kSpeed, 6.f);
}

// CarNames() is called twice, so it has to return the same container both times for the iterators
// to form a range. Without a name generator, the tests are numbered by index.
INSTANTIATE_TEST_SUITE_P(Cars, StockCar,
                         ::testing::ValuesIn(catalogue::T2::CarNames().begin(), catalogue::T2::CarNames().end()));
