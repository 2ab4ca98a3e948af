// The car's axle set: front, rear and any further axles, each with its two wheels
// and the tyre, grip and suspension settings it hands down to them.
#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/data/Reflect.h"
#include "vehicle/Tyres.h"
#include "vehicle/Wheel.h"

namespace vehicle {

// The wheel step keeps what it works out per wheel in fixed arrays of this size (no
// allocation in the physics step): front and rear axles and six further ones.
constexpr size_t kMaxWheels = 16;
constexpr size_t kMaxOtherAxles = kMaxWheels / 2 - 2;
// Each of an axle's two wheels takes half of the axle's drive and brake torque.
constexpr float kWheelShareOfAxle = 0.5f;

struct Axle {
    engine::Ref<Wheel> leftWheel, rightWheel;
    TyreType tyreType = TyreType::TouringFront;
    float forwardGripFactor = 1.f;  // factor on the tyres' grip along the wheel
    float sidewaysGripFactor = 1.f; // factor on the tyres' grip across the wheel
    float suspensionTravel = 0.2f;  // m
    float suspensionRate = 30000.f; // spring rate, N/m
    float bumpRate = 3000.f;        // damping in compression, N s/m
    float reboundRate = 3000.f;     // damping in extension, N s/m
    float fastBumpFactor = 0.3f;    // damping factor above the fast-motion speed
    float fastReboundFactor = 0.3f; // the same in extension
    float maxSteerAngle = 0.f;      // degrees at full lock; 0: not steered
    float brakeShare = 0.5f;        // this axle's share of the brake torque
    bool handbrake = false;         // the handbrake acts on this axle
    float antiRollRate = 0.f;       // N/m of roll stiffness between the two wheels

    static void reflect(engine::Fields<Axle>& f) {
        f("leftWheel", &Axle::leftWheel)("rightWheel", &Axle::rightWheel)("tyreType", &Axle::tyreType)(
            "forwardGripFactor", &Axle::forwardGripFactor)("sidewaysGripFactor", &Axle::sidewaysGripFactor)(
            "suspensionTravel", &Axle::suspensionTravel)("suspensionRate", &Axle::suspensionRate)(
            "bumpRate", &Axle::bumpRate)("reboundRate", &Axle::reboundRate)("fastBumpFactor", &Axle::fastBumpFactor)(
            "fastReboundFactor", &Axle::fastReboundFactor)("maxSteerAngle", &Axle::maxSteerAngle)(
            "brakeShare", &Axle::brakeShare)("handbrake", &Axle::handbrake)("antiRollRate", &Axle::antiRollRate);
    }

    std::vector<Wheel*> wheels() const;
};

class Axles : public engine::Component {
public:
    Axle frontAxle, rearAxle;
    std::vector<Axle> otherAxles;

    // A file with more further axles than kMaxOtherAxles does not load.
    static void reflect(engine::Fields<Axles>& f);

    void start() override;

    // Every wheel of every axle, front first, skipping empty slots.
    std::vector<Wheel*> allWheels() const;
    std::vector<Axle*> all();
    // Visits every axle, front, rear, then the others, without building a list.
    template <class Fn>
    void forEachAxle(Fn&& fn) {
        fn(frontAxle);
        fn(rearAxle);
        for (auto& a : otherAxles) fn(a);
    }
    // Gives each wheel its axle's suspension, grip and tyre settings.
    void applyAxleSettingsToWheels();
    // Gives each wheel its axle's tyre type only.
    void applyTyreTypes();
    // Takes the wheels' current models again (after a wheel model was mounted).
    void refreshWheels();
};

} // namespace vehicle
