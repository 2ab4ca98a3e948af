#include "tuning/UpgradeEffect.h"

#include "engine/core/GameObject.h"
#include "tuning/Upgradable.h"

namespace tuning {

Upgradable* UpgradeEffect::tunedCar() const {
    engine::GameObject* parts = gameObject().parent();
    return parts ? parts->getComponent<Upgradable>() : nullptr;
}

} // namespace tuning
