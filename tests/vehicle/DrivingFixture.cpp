/*
 * Loads the strip, builds a car with a scripted controller and advances it one fixed step per
 * frame. The constructor drives one second without a script, so tests receive a settled car and
 * set their script afterwards.
 */
#include "tests/vehicle/DrivingFixture.h"

#include <cmath>
#include <stdexcept>

#include "engine/core/Engine.h"

namespace t2test {

void ScriptedDriver::GetInput(float& t, float& b, float& s, float& h, float& c, bool& startEngine, int& gear) {
    t = b = s = h = c = 0.f;
    startEngine = true;
    if (!script) return;
    const DriverInput in = script(*this);
    t = in.throttle;
    b = in.brake;
    s = in.steer;
    h = in.handbrake;
    // DriverInput carries no gear, so throttle lifts gear 0 or 1 to 2, except while reversing.
    if (in.throttle > 0.f && gear < 2 && !reversing) gear = 2;
}

DrivingFixture::DrivingFixture(const std::string& carName, const std::function<void(engine::Engine&)>& before) {
    if (before) before(engine());
    engine().loadSceneNow("dragstrip");
    root = engine().instantiate(carName);
    if (!root) throw std::runtime_error("car " + carName + " did not load");
    ctl = &vehicle::replaceController<ScriptedDriver>(*root);
    drive(1.0); // start, restore parts, settle on the springs
}

double DrivingFixture::dt() const { return const_cast<TestEngine&>(eng)->time().fixedDeltaTime; }

void DrivingFixture::drive(double seconds, const std::function<void()>& check) {
    const double step = dt();
    // Rounded, so a quotient like 49.9999 still gives 50 steps.
    for (int i = 0, n = int(std::lround(seconds / step)); i < n; ++i) {
        engine().runFrame(step);
        if (check) check();
    }
}

float DrivingFixture::tiltDegrees() {
    // Rounding can push the dot product past 1, where acos returns NaN.
    const float c = glm::clamp(glm::dot(root->up(), glm::vec3(0, 1, 0)), -1.f, 1.f);
    return glm::degrees(std::acos(c));
}

} // namespace t2test
