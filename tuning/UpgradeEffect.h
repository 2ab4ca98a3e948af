// Base of the effect components a part object carries next to its record. The tuned
// car calls Apply in its fixed orders: set applies the effect, clear reverses it, from
// values the effect stored when it applied or the car remembered when it started.
#pragma once
#include "engine/core/Component.h"

namespace tuning {

class Upgradable;

class UpgradeEffect : public engine::Component {
public:
    virtual void Apply(Upgradable& car, bool bSetup) {}

    // The tuned car this part object belongs to (the component on its parent), if any.
    Upgradable* tunedCar() const;
};

} // namespace tuning
