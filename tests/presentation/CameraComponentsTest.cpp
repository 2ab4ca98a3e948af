// The car camera component's four placements and head motion, the showcase drift,
// the noise shake and the in-car head roll.
#include <gtest/gtest.h>

#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"
#include "presentation/CameraShake.h"
#include "presentation/CarCameras.h"
#include "presentation/GCam.h"
#include "presentation/InCarEffect.h"
#include "tests/support/TestEngine.h"

using presentation::CarCameras;

namespace {

struct Rig {
    t2test::TestEngine eng;
    engine::Input* input = nullptr;
    engine::GameObject* car = nullptr;
    engine::GameObject* camObj = nullptr;
    CarCameras* cc = nullptr;

    explicit Rig(CarCameras::Cameras mode) {
        input = &engine::installInput(eng.get());
        eng->loadSceneNow("dragstrip");
        car = &eng->createObject("Car");
        car->transform.localPosition = {3.f, 1.f, 20.f};
        car->transform.localRotation = engine::quatFromEulerDegrees({0.f, 30.f, 0.f});
        camObj = &eng->createObject("Anchor");
        cc = &camObj->addComponent<CarCameras>();
        cc->mycamera = mode;
        cc->target = car;
    }
    double step() { return eng->time().fixedDeltaTime; }
    void frames(int n) { eng.frames(n, step()); }
};

float yawOf(const engine::GameObject& o) { return engine::eulerDegreesFromQuat(o.rotation()).y; }

float angleDiff(float a, float b) { return std::abs(std::remainder(a - b, 360.f)); }

} // namespace

TEST(CameraCarCameras, FixedToSitsOnTheCarsAxis) {
    Rig r(CarCameras::FixedTo);
    r.cc->distance = 5.f;
    r.cc->height = 1.5f;
    r.cc->yawAngle = 10.f;
    r.frames(2);
    EXPECT_NEAR(angleDiff(yawOf(*r.camObj), 40.f), 0.f, 1e-3f);
    const glm::vec3 want = r.car->position() + glm::vec3(0, 1.5f, 0) - r.camObj->forward() * 5.f;
    EXPECT_LT(glm::length(r.camObj->position() - want), 1e-4f);
    // It follows the car rigidly.
    r.car->transform.localRotation = engine::quatFromEulerDegrees({0.f, -60.f, 0.f});
    r.frames(1);
    EXPECT_NEAR(angleDiff(yawOf(*r.camObj), -50.f), 0.f, 1e-3f);
}

TEST(CameraCarCameras, SmoothLookAtSettlesBehindTheCar) {
    Rig r(CarCameras::SmoothLookAt);
    r.frames(1);
    const glm::vec3 first = r.camObj->position();
    r.frames(int(5.0 / r.step()));
    const glm::vec3 behind = r.car->position() - r.car->forward() * 10.f;
    const glm::vec3 at = r.camObj->position();
    EXPECT_GT(glm::length(first - behind), 1.f); // it had to travel
    EXPECT_NEAR(at.x, behind.x, 0.05f);
    EXPECT_NEAR(at.z, behind.z, 0.05f);
    EXPECT_NEAR(at.y, r.car->position().y + 2.5f, 0.05f);
    // Looking at the point above the car (height + pitch offset).
    const glm::vec3 aim = glm::vec3(r.car->position().x, r.car->position().y + 2.5f - 2.5f, r.car->position().z) - at;
    EXPECT_GT(glm::dot(r.camObj->forward(), glm::normalize(aim)), 0.9999f);
}

TEST(CameraCarCameras, MapFollowsPositionAndYawAndKeepsItsHeightAndPitch) {
    Rig r(CarCameras::Map);
    r.camObj->transform.localPosition = {0.f, 50.f, 0.f};
    r.camObj->transform.localRotation = engine::quatFromEulerDegrees({90.f, 0.f, 0.f});
    r.frames(1);
    EXPECT_NEAR(r.camObj->position().x, 3.f, 1e-4f);
    EXPECT_NEAR(r.camObj->position().z, 20.f, 1e-4f);
    EXPECT_NEAR(r.camObj->position().y, 50.f, 1e-4f);
    const glm::vec3 e = engine::eulerDegreesFromQuat(r.camObj->rotation());
    EXPECT_NEAR(e.x, 90.f, 0.1f);
    // Straight down, yaw shows as the direction of the camera's up.
    const glm::vec3 up = r.camObj->up();
    EXPECT_NEAR(glm::degrees(std::atan2(up.x, up.z)), 30.f, 0.5f);
}

TEST(CameraCarCameras, MouseOrbitWrapsAndClampsThePitch) {
    const struct {
        float y, want;
    } rows[] = {
        {400.f, 40.f},   // wrapped once, within the limits
        {100.f, 80.f},   // clamped to yMaxLimit
        {-400.f, -20.f}, // wrapped to -40, clamped to yMinLimit
        {30.f, 30.f},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.y);
        Rig r(CarCameras::MouseOrbit);
        r.cc->y = row.y;
        r.frames(1);
        EXPECT_FLOAT_EQ(r.cc->y, row.want);
    }
    Rig r(CarCameras::MouseOrbit);
    r.cc->x = 90.f;
    r.cc->y = 0.f;
    r.input->setAxisOverride("Mouse ScrollWheel", 1.f); // scroll in: 5 m closer
    r.frames(1);
    EXPECT_FLOAT_EQ(r.cc->distance, 5.f);
    r.input->setAxisOverride("Mouse ScrollWheel", -10.f);
    r.frames(1);
    EXPECT_FLOAT_EQ(r.cc->distance, 30.f);
    r.input->clearAxisOverride("Mouse ScrollWheel");
    r.frames(200); // the damped turn has arrived: looking along +x from the car's -x side
    EXPECT_LT(glm::length(r.camObj->position() - (r.car->position() + glm::vec3(-30.f, 0.f, 0.f))), 0.01f);
}

// Head motion: the car's acceleration in its own axes pushes the camera against it by
// at most 20 cm along, 10 cm up and 1 cm across, and nods the view by at most 5 degrees.
TEST(CameraCarCameras, HeadMotionFromTheCarsAcceleration) {
    Rig r(CarCameras::FixedTo);
    auto& body = r.car->addComponent<engine::Rigidbody>();
    body.useGravity = false;
    r.cc->dampFixedCamera = true;
    r.cc->distance = 0.f;
    r.cc->height = 0.f;
    r.frames(1);
    const float dt = float(r.step());
    const glm::vec3 fwd = r.car->forward();

    body.setVelocity(fwd * 20.f);
    r.frames(2); // steady
    EXPECT_LT(glm::length(r.cc->deltaMovement), 1e-5f);
    // Braking at 10 m/s^2.
    body.setVelocity(fwd * (20.f - 10.f * dt));
    r.frames(1);
    EXPECT_NEAR(r.cc->accel.z, -10.f, 0.05f);
    EXPECT_NEAR(r.cc->deltaMovement.z, -10.f * dt * dt * 5.f, 1e-6f);
    EXPECT_NEAR(r.cc->deltaPitchAngle, 20.f * 10.f * dt * dt * 5.f, 1e-4f); // nods down
    r.frames(1);
    r.frames(100); // past the first second the view follows the car rigidly

    // A crash: every component clamped, the nod at its limit.
    body.setVelocity(fwd * 20.f);
    r.frames(1);
    body.setVelocity(glm::vec3(0.f, 100.f, 0.f) + r.car->right() * 100.f - fwd * 100.f);
    r.frames(1);
    EXPECT_FLOAT_EQ(r.cc->deltaMovement.z, -0.2f);
    EXPECT_FLOAT_EQ(r.cc->deltaMovement.y, 0.1f);
    EXPECT_FLOAT_EQ(r.cc->deltaMovement.x, 0.01f);
    EXPECT_FLOAT_EQ(r.cc->deltaPitchAngle, 5.f);
    // The camera sits pushed against the acceleration: forward, down and to the left.
    const glm::vec3 off = r.camObj->position() - r.car->position();
    EXPECT_NEAR(glm::dot(off, r.car->forward()), 0.2f, 1e-3f);
    EXPECT_NEAR(glm::dot(off, r.car->up()), -0.1f, 1e-3f);
    EXPECT_NEAR(glm::dot(off, r.car->right()), -0.01f, 1e-3f);
}

TEST(CameraGCam, DriftsBetweenTheTwoPoses) {
    t2test::TestEngine eng;
    eng->loadSceneNow("dragstrip");
    auto& a = eng->createObject("A");
    auto& b = eng->createObject("B");
    a.transform.localPosition = {0.f, 0.f, 0.f};
    b.transform.localPosition = {10.f, 0.f, 0.f};
    b.transform.localRotation = engine::quatFromEulerDegrees({0.f, 90.f, 0.f});
    auto& cam = eng->createObject("Show");
    auto& g = cam.addComponent<presentation::GCam>();
    g.camPos1 = &a;
    g.camPos2 = &b;
    eng.frames(1);
    const double t = eng->time().gameTime;
    const float want = 0.5f * float(std::sin(t / 10.0)) + 0.5f;
    EXPECT_NEAR(g.lerp, want, 1e-5f);
    EXPECT_NEAR(cam.position().x, 10.f * want, 1e-4f);
    // A quarter swing later (5 pi seconds) it is near the far pose.
    eng.frames(int(5.0 * M_PI / 0.05), 0.05);
    EXPECT_NEAR(g.lerp, 0.5f * float(std::sin(eng->time().gameTime / 10.0)) + 0.5f, 1e-5f);
    EXPECT_GT(g.lerp, 0.99f);
    EXPECT_NEAR(angleDiff(engine::eulerDegreesFromQuat(cam.rotation()).y, 90.f), 0.f, 3.f);
}

TEST(CameraShake, StaysWithinItsRadiiAroundTheStart) {
    t2test::TestEngine eng;
    eng->loadSceneNow("dragstrip");
    auto& o = eng->createObject("Shaky");
    o.transform.localPosition = {1.f, 2.f, 3.f};
    auto& s = o.addComponent<presentation::CameraShake>();
    eng.frames(1);
    EXPECT_EQ(s.initPos, glm::vec3(1.f, 2.f, 3.f));
    glm::vec3 lo(1e9f), hi(-1e9f), prev = o.position();
    float biggestStep = 0.f;
    for (int i = 0; i < 2000; ++i) {
        eng.frames(1, 0.02);
        const glm::vec3 p = o.position();
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
        biggestStep = std::max(biggestStep, glm::length(p - prev));
        prev = p;
    }
    EXPECT_FLOAT_EQ(lo.z, 3.f); // only x and y move
    EXPECT_FLOAT_EQ(hi.z, 3.f);
    for (int a : {0, 1}) {
        EXPECT_GE(lo[a], s.initPos[a] - 3.5f);
        EXPECT_LE(hi[a], s.initPos[a] + 3.5f);
        EXPECT_GT(hi[a] - lo[a], 1.f); // it does sway
    }
    EXPECT_LT(biggestStep, 0.2f); // smoothly
}

TEST(CameraInCarEffect, RollIsLimitedToEightDegreesEitherWay) {
    const struct {
        float in, out;
    } rows[] = {{0.f, 0.f},     {5.f, 5.f},     {8.f, 8.f},     {30.f, 8.f},   {199.f, 8.f},
                {200.f, 352.f}, {330.f, 352.f}, {352.f, 352.f}, {355.f, 355.f}};
    for (const auto& row : rows) EXPECT_EQ(presentation::InCarEffect::limitRoll(row.in), row.out) << row.in;

    t2test::TestEngine eng;
    eng->loadSceneNow("dragstrip");
    auto& body = eng->createObject("Body");
    auto& camObj = body.createChild("CarCam");
    camObj.transform.localRotation = engine::quatFromEulerDegrees({10.f, 20.f, 0.f});
    auto& fx = body.addComponent<presentation::InCarEffect>();
    fx.CarCam = &camObj;
    const struct { float roll, want; } leans[] = {{5.f, 5.f}, {30.f, 8.f}, {-30.f, 352.f}};
    for (const auto& l : leans) {
        SCOPED_TRACE(l.roll);
        body.transform.localRotation = engine::quatFromEulerDegrees({0.f, 0.f, l.roll});
        eng.frames(1);
        EXPECT_NEAR(fx.nz, l.want, 1e-3f);
        const glm::vec3 e = engine::eulerDegreesFromQuat(camObj.transform.localRotation);
        EXPECT_NEAR(angleDiff(e.z, l.want), 0.f, 1e-3f);
        EXPECT_NEAR(e.x, 10.f, 1e-3f); // pitch and yaw kept
        EXPECT_NEAR(angleDiff(e.y, 20.f), 0.f, 1e-3f);
    }
}
