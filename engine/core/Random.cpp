#include "engine/core/Random.h"

namespace engine {

int Random::range(int min, int max) {
    if (max <= min) return min;
    return std::uniform_int_distribution<int>(min, max - 1)(gen_);
}

float Random::range(float min, float max) {
    if (max <= min) return min;
    const double u = double(gen_() - gen_.min()) / double(gen_.max() - gen_.min());
    return float(min + (max - min) * u);
}

} // namespace engine
