// A car on the flat proving strip with a scripted driver: inputs come from a function
// of the car, called once per frame. One frame is one physics step.
#pragma once
#include <functional>
#include <string>

#include <glm/glm.hpp>

#include "engine/physics/Rigidbody.h"
#include "tests/support/TestEngine.h"
#include "vehicle/CarController.h"

namespace t2test {

struct DriverInput {
    float throttle = 0.f, brake = 0.f, steer = 0.f, handbrake = 0.f;
};

class ScriptedDriver : public vehicle::CarController {
public:
    std::function<DriverInput(ScriptedDriver&)> script;
    void GetInput(float& t, float& b, float& s, float& h, float& c, bool& startEngine, int& gear) override;
};

class DrivingFixture {
public:
    // before: runs on the fresh engine before the car is built (saved settings, say).
    explicit DrivingFixture(const std::string& car, const std::function<void(engine::Engine&)>& before = {});

    // Runs seconds of simulated time, calling check after every step.
    void drive(double seconds, const std::function<void()>& check = {});
    double dt() const;

    engine::Engine& engine() { return eng.get(); }
    engine::GameObject& car() { return *root; }
    ScriptedDriver& driver() { return *ctl; }
    engine::Rigidbody& body() { return *root->getComponent<engine::Rigidbody>(); }
    float speedKmh() { return ctl->speedKmh(); }
    // Angle between the car's up and the world's up, degrees.
    float tiltDegrees();

    TestEngine eng;
    engine::GameObject* root = nullptr;
    ScriptedDriver* ctl = nullptr;
};

} // namespace t2test
