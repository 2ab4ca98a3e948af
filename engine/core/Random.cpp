#include "engine/core/Random.h"

#include <algorithm>

namespace engine {

// Both draws use the generator's raw 32-bit output with our own arithmetic, so a seed
// gives the same series with every standard library (desktop and phone builds alike).

int Random::range(int min, int max) {
    if (max <= min) return min;
    const uint64_t span = uint64_t(int64_t(max) - int64_t(min));
    return int(int64_t(min) + int64_t((uint64_t(gen_()) * span) >> 32));
}

float Random::range(float min, float max) {
    if (max <= min) return min;
    const double u = double(gen_()) / double(std::mt19937::max());
    return std::clamp(float(double(min) + (double(max) - double(min)) * u), min, max);
}

} // namespace engine
