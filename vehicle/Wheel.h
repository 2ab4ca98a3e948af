// One raycast wheel: its geometry, suspension and tyre settings (handed down from its
// axle), and the state the simulation keeps for it each step.
#pragma once
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/data/Reflect.h"
#include "vehicle/Tyres.h"

namespace vehicle {

class Wheel : public engine::Component {
public:
    // Looks.
    engine::Ref<engine::GameObject> model;   // the visual wheel, spun and steered by the simulation
    engine::Ref<engine::GameObject> caliper; // brake caliper meshes, may be hidden by a wheel model
    float camberExtra = 0.f;                 // degrees added to the wheel's own camber (signed by side)
    float drop = 0.f;                        // the visual model sits this much lower along the wheel's up axis

    // Geometry and mass.
    float radius = 0.3f;    // m
    float rimRadius = 0.2f; // m
    float width = 0.2f;     // m
    float mass = 15.f;      // kg, tyre and rim

    // Tyre and suspension, from the axle.
    TyreType tyreType = TyreType::TouringFront;
    float forwardGripFactor = 1.f;  // factor on the tyre's grip along the wheel
    float sidewaysGripFactor = 1.f; // factor on the tyre's grip across the wheel
    float suspensionTravel = 0.2f;  // m from full droop to full bump
    float springRate = 30000.f;     // N/m
    float bumpRate = 3000.f;        // N s/m in compression
    float reboundRate = 3000.f;     // N s/m in extension
    float fastBumpFactor = 0.3f;    // damping factor above kFastDamperSpeed (WheelPhases.h)
    float fastReboundFactor = 0.3f; // the same in extension
    bool onDyno = false;            // standing on rollers: no ground, the roller turns with it

    static void reflect(engine::Fields<Wheel>& f) {
        f("model", &Wheel::model)("caliper", &Wheel::caliper)("camberExtra", &Wheel::camberExtra)("drop", &Wheel::drop)(
            "radius", &Wheel::radius)("rimRadius", &Wheel::rimRadius)("width", &Wheel::width)("mass", &Wheel::mass)(
            "tyreType", &Wheel::tyreType)("forwardGripFactor", &Wheel::forwardGripFactor)(
            "sidewaysGripFactor", &Wheel::sidewaysGripFactor)("suspensionTravel", &Wheel::suspensionTravel)(
            "springRate", &Wheel::springRate)("bumpRate", &Wheel::bumpRate)("reboundRate", &Wheel::reboundRate)(
            "fastBumpFactor", &Wheel::fastBumpFactor)("fastReboundFactor", &Wheel::fastReboundFactor)("onDyno",
                                                                                                      &Wheel::onDyno);
    }

    // Takes the current child "model" (or the first child) as the visual wheel again,
    // after a wheel model was mounted.
    void refreshModel();
    void hideCalipers();
    bool isFront() const; // its object's name holds "WheelF"

    // --- simulation state, world space unless named otherwise ---
    bool grounded = false;
    float compression = 0.f;      // m, 0 at full droop
    float compressionSpeed = 0.f; // m/s, positive into bump
    float load = 0.f;             // N, suspension force, pushed on the body along the ground normal
    glm::vec3 contactPoint{0.f}, contactNormal{0.f, 1.f, 0.f};
    float angularVelocity = 0.f;                       // rad/s, positive rolling forward
    float spinAngle = 0.f;                             // rad, for the visual model
    float steerAngle = 0.f;                            // degrees, positive to the right
    float driveTorque = 0.f;                           // N m from the drivetrain this step
    float brakeTorque = 0.f;                           // N m of brake and handbrake this step
    float slipRatio = 0.f, slipAngle = 0.f;            // longitudinal slip, side slip (rad)
    float longitudinalForce = 0.f, lateralForce = 0.f; // N, in the tyre's frame
};

} // namespace vehicle
