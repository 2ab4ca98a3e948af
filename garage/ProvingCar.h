// The proving-ground car: built from its template on the straight "dragstrip" of an
// engine of its own, with a driver that holds it on the handbrake while it settles and
// then gives full throttle. The car restores the parts saved in that engine's data
// folder, and the requested ones are fitted through the tuned car's own rules, so the
// tools measure exactly what a player drives. Used by the dyno and the timed run.
#pragma once
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "vehicle/CarController.h"

namespace engine {
class Engine;
class GameObject;
} // namespace engine
namespace vehicle {
class Drivetrain;
}

namespace garage {

struct ProvingError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class ProvingDriver : public vehicle::CarController {
public:
    enum class Phase { Settle, Run, Dyno };
    Phase phase = Phase::Settle;
    int dynoGear = 5;
    std::function<void()> afterStep;

    void GetInput(float& t, float& b, float& s, float& h, float& c, bool& startEngine, int& gear) override;
    void fixedUpdate() override;
};

struct ProvingCar {
    engine::GameObject* root = nullptr;
    ProvingDriver* driver = nullptr;
    vehicle::Drivetrain* drivetrain = nullptr;
};

// What to change on the car after it has restored its saved parts: parts to fit, in
// order (a part's required parts first), and parts to take off.
struct PartChanges {
    std::vector<std::string> install, remove;
};

// Loads "dragstrip" in the engine (which must have the game installed), builds the car
// on its start point and applies the changes. Throws ProvingError for an unknown car or
// part, or a part whose required parts are missing.
ProvingCar prepareProvingCar(engine::Engine& engine, const std::string& car, const PartChanges& changes);

// The player cars, for messages.
std::string carList();

} // namespace garage
