// The dyno: the car's driven wheels on rollers in the gear nearest to direct drive,
// the revs held at the start until the clutch has closed and the boost settled, then
// swept up to the rev limit at full throttle. It runs in steps, so a screen can spread
// it over frames and show how far it has got; run to the end it is `t2 dyno`.
#pragma once
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "garage/ProvingCar.h"

namespace garage {

struct DynoResult {
    double max_power_hp = 0.0, max_power_rpm = 0.0, max_torque_nm = 0.0, max_torque_rpm = 0.0;
    std::vector<glm::vec3> curve; // rpm, N m, hp
};

class DynoSweep {
public:
    // Builds the car in `engine` (see prepareProvingCar) and puts it on the rollers.
    DynoSweep(engine::Engine& engine, const std::string& car, const PartChanges& changes);
    DynoSweep(const DynoSweep&) = delete;
    DynoSweep& operator=(const DynoSweep&) = delete;
    ~DynoSweep();

    // Runs up to `steps` physics steps; true once the sweep is over.
    bool advance(int steps);
    bool done() const { return phase_ == Phase::Done; }
    // 0 at the start, 1 when done.
    float progress() const;
    // The curve and its peaks; complete once done.
    const DynoResult& result() const { return result_; }

private:
    enum class Phase { Hold, Sweep, Done };
    void record();
    void finish();

    engine::Engine& engine_;
    ProvingCar pc_;
    Phase phase_ = Phase::Hold;
    double dt_ = 0.01, held_ = 0.0;
    float ratio_ = 1.f, startRpm_ = 0.f, endRpm_ = 0.f, rollerRpm_ = 0.f, lastRpm_ = 0.f;
    std::map<int, std::pair<double, int>> bins_; // 100-rpm bins: torque sum, count
    DynoResult result_;
};

} // namespace garage
