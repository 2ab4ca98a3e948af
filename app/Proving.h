// The proving-ground tools: a timed acceleration run on a flat straight, and a dyno
// sweep with the driven wheels on rollers. They build the car from its template,
// restore its saved parts and install the requested ones through the tuned car's
// own operations, so they measure exactly what a player drives.
#pragma once
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "garage/DynoSweep.h"

namespace engine {
class Engine;
}

namespace app {

using ProvingError = garage::ProvingError;
using DynoResult = garage::DynoResult;

struct AccelResult {
    std::optional<double> t100, t150, t200, t100_200, t400m, t1000m; // seconds from the start
    double vmax_kmh = 0.0;
};

// Both throw ProvingError for an unknown car or part. The engine must have the game
// installed and no scene loaded yet.
// trace: a line of the car's state every half second on stderr, for tuning the cars.
AccelResult runAccel(engine::Engine& engine, const std::string& car, const std::vector<std::string>& parts,
                     double maxSeconds = 120.0, bool trace = false);
DynoResult runDyno(engine::Engine& engine, const std::string& car, const std::vector<std::string>& parts);

// The "accel" and "dyno" commands of the t2 executable: args are those after the command.
int provingCommand(const std::string& command, const std::vector<std::string>& args);

} // namespace app
