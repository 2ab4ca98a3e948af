// A shipped car from the real templates, alone in an empty scene and run only through
// frames of no time (so no simulation state creeps into what it is), with the player's
// data folder: fit and remove parts as the garage does, reload it as the next scene would.
#pragma once
#include <string>

#include <nlohmann/json.hpp>

#include "tests/support/TestEngine.h"
#include "tuning/Upgradable.h"

namespace t2test {

class ShippedCar {
public:
    explicit ShippedCar(std::string name);

    // Destroys the car and builds it anew from its template; it restores its saved parts.
    tuning::Upgradable& reload();
    // As the garage: installs a part that is not installed, removes one that is.
    void fit(const std::string& part);
    void remove(const std::string& part);

    nlohmann::json snapshot();
    tuning::Upgradable& car() { return *car_; }
    engine::GameObject& root() { return *root_; }
    engine::GameObject& part(const std::string& name);

    TestEngine eng;

private:
    std::string name_;
    engine::GameObject* root_ = nullptr;
    tuning::Upgradable* car_ = nullptr;
};

} // namespace t2test
