// Aerodynamic resistance on the car's body: F = 1/2 rho Cd A v^2 against the motion.
#pragma once
#include "engine/core/Component.h"
#include "engine/data/Reflect.h"

namespace vehicle {

class AeroDrag : public engine::Component {
public:
    float dragCoefficient = 0.45f; // Cd, dimensionless
    float frontalArea = 1.9f;      // m^2
    float airDensity = 1.225f;     // kg/m^3, sea level

    static void reflect(engine::Fields<AeroDrag>& f) {
        f("dragCoefficient", &AeroDrag::dragCoefficient)("frontalArea", &AeroDrag::frontalArea)("airDensity",
                                                                                                &AeroDrag::airDensity);
    }

    // Drag force in newtons for a velocity in m/s.
    glm::vec3 force(const glm::vec3& velocity) const {
        const float v = glm::length(velocity);
        return v > 0.f ? -0.5f * airDensity * dragCoefficient * frontalArea * v * velocity : glm::vec3(0.f);
    }
};

} // namespace vehicle
