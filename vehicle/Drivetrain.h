// The car's engine and transmission quantities that tuning reads and sets. The
// simulation that turns them into wheel torque grows around these fields.
#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/data/Reflect.h"

namespace vehicle {

class Drivetrain : public engine::Component {
public:
    // Gear slots: 0 reverse, 1 neutral, 2 first and up.
    std::vector<float> gearRatios{-3.53f, 0.f, 3.67f, 2.10f, 1.36f, 1.0f, 0.82f};
    float finalDriveRatio = 4.1f; // dimensionless
    float shiftTime = 0.5f;       // seconds a gear change takes
    float engineInertia = 0.2f;   // kg m^2, crank and flywheel
    // Torque curve: x revs per minute, y torque in newton metres, in order of revs.
    std::vector<glm::vec2> torqueCurve{{800.f, 90.f}, {3400.f, 116.f}, {5600.f, 100.f}, {6200.f, 80.f}};
    float revLimit = 6150.f; // revs per minute

    // Revs of the torque curve's last point, or 0 for an empty curve.
    float curveEndRpm() const { return torqueCurve.empty() ? 0.f : torqueCurve.back().x; }

    static void reflect(engine::Fields<Drivetrain>& f) {
        f("gearRatios", &Drivetrain::gearRatios)("finalDriveRatio", &Drivetrain::finalDriveRatio)(
            "shiftTime", &Drivetrain::shiftTime)("engineInertia", &Drivetrain::engineInertia)(
            "torqueCurve", &Drivetrain::torqueCurve)("revLimit", &Drivetrain::revLimit);
    }
};

} // namespace vehicle
