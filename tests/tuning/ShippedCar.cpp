#include "tests/tuning/ShippedCar.h"

#include <stdexcept>

#include "tests/tuning/CarSnapshot.h"

namespace t2test {

ShippedCar::ShippedCar(std::string name) : name_(std::move(name)) { reload(); }

tuning::Upgradable& ShippedCar::reload() {
    if (root_) {
        eng->destroy(root_);
        eng.frames(1, 0.0);
    }
    root_ = eng->instantiate(name_);
    if (!root_) throw std::runtime_error("car " + name_ + " did not build");
    // It starts and restores its saved parts; a frame of no time, so that nothing moves.
    eng.frames(1, 0.0);
    engine::GameObject* holder = root_->find("Upgradable");
    car_ = holder ? holder->getComponent<tuning::Upgradable>() : nullptr;
    if (!car_) throw std::runtime_error("car " + name_ + " has no tuned-car component");
    return *car_;
}

engine::GameObject& ShippedCar::part(const std::string& name) {
    engine::GameObject* p = car_->gameObject().child(name);
    if (!p) throw std::runtime_error(name_ + " has no part " + name);
    return *p;
}

void ShippedCar::fit(const std::string& name) {
    if (!car_->IsInstalled(name)) car_->InstallUpgrade(part(name), false);
    eng.frames(1, 0.0); // the garage's next frame: the gauges take the change in
}

void ShippedCar::remove(const std::string& name) {
    car_->UnistallUpgrade(part(name), false);
    eng.frames(1, 0.0);
}

nlohmann::json ShippedCar::snapshot() { return carSnapshot(*eng, *root_); }

} // namespace t2test
