#include "vehicle/Wheel.h"

#include "vehicle/WheelPhases.h"

namespace vehicle {

void Wheel::refreshModel() {
    engine::GameObject& self = gameObject();
    if (engine::GameObject* m = self.child("model")) {
        model = m;
        return;
    }
    // Otherwise the first child that is not on its way out (a replaced model lingers
    // until the end of the frame).
    model.reset();
    for (auto& c : self.children())
        if (!c->destroyPending()) {
            model = c.get();
            return;
        }
}

void Wheel::hideCalipers() {
    if (engine::GameObject* c = caliper.get()) c->setActive(false);
}

WheelPose wheelPose(const Wheel& w) {
    return wheelPose({.travel = w.suspensionTravel,
                      .compression = w.compression,
                      .drop = w.drop,
                      .steerDegrees = w.steerAngle,
                      .camberDegrees = w.camberExtra,
                      .spinAngle = w.spinAngle,
                      .rightSide = w.gameObject().transform.localPosition.x >= 0.f});
}

bool Wheel::isFront() const { return gameObject().name.find("WheelF") != std::string::npos; }

} // namespace vehicle
