// The car's axle set: front, rear and any further axles, each with its two wheel
// objects and suspension settings. Wheel objects whose name holds "WheelF" are front wheels.
#pragma once
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/data/Reflect.h"

namespace vehicle {

struct Axle {
    engine::Ref<engine::GameObject> leftWheel, rightWheel;
    float suspensionTravel = 0.2f;   // metres
    float suspensionRate = 30000.f;  // spring rate, N/m
    float bumpRate = 3000.f;         // damping in compression, N s/m
    float reboundRate = 3000.f;      // damping in extension, N s/m
    float fastBumpFactor = 0.3f;     // damping factor above the fast-motion threshold
    float fastReboundFactor = 0.3f;

    static void reflect(engine::Fields<Axle>& f) {
        f("leftWheel", &Axle::leftWheel)("rightWheel", &Axle::rightWheel)("suspensionTravel", &Axle::suspensionTravel)(
            "suspensionRate", &Axle::suspensionRate)("bumpRate", &Axle::bumpRate)("reboundRate", &Axle::reboundRate)(
            "fastBumpFactor", &Axle::fastBumpFactor)("fastReboundFactor", &Axle::fastReboundFactor);
    }
};

class Axles : public engine::Component {
public:
    Axle frontAxle, rearAxle;
    std::vector<Axle> otherAxles;

    // Every wheel object of every axle, front first, skipping empty slots.
    std::vector<engine::GameObject*> allWheels() const {
        std::vector<engine::GameObject*> out;
        auto add = [&](const Axle& a) {
            for (auto* w : {a.leftWheel.get(), a.rightWheel.get()})
                if (w) out.push_back(w);
        };
        add(frontAxle);
        add(rearAxle);
        for (auto& a : otherAxles) add(a);
        return out;
    }

    static void reflect(engine::Fields<Axles>& f) {
        f("frontAxle", &Axles::frontAxle)("rearAxle", &Axles::rearAxle)("otherAxles", &Axles::otherAxles);
    }
};

} // namespace vehicle
