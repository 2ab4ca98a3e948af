#include "engine/core/Time.h"

#include <algorithm>

namespace engine {

int fixedStepsForFrame(double& accumulator, double frameTime, double step, int maxSteps) {
    if (step <= 0.0) return 0;
    accumulator += std::max(0.0, frameTime);
    // A hair of slack so that frames of exactly N steps are not split by rounding.
    const double slack = step * 1e-6;
    int steps = 0;
    while (accumulator + slack >= step && steps < maxSteps) {
        accumulator -= step;
        ++steps;
    }
    if (steps == maxSteps && accumulator >= step) accumulator = 0.0;
    if (accumulator < 0.0) accumulator = 0.0;
    return steps;
}

} // namespace engine
