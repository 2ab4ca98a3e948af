#include "vehicle/Wheel.h"

namespace vehicle {

void Wheel::refreshModel() {
    engine::GameObject& self = gameObject();
    if (engine::GameObject* m = self.child("model")) model = m;
    else if (self.childCount() > 0) model = self.child(size_t(0));
    else model.reset();
}

void Wheel::hideCalipers() {
    if (engine::GameObject* c = caliper.get()) c->setActive(false);
}

bool Wheel::isFront() const { return gameObject().name.find("WheelF") != std::string::npos; }

} // namespace vehicle
