#include "garage/DynoScales.h"

#include <algorithm>
#include <cmath>

namespace garage {

namespace {

// The smallest round step (1, 2 or 5 times a power of ten) of at least raw.
float roundStep(float raw) {
    const float mag = std::pow(10.f, std::floor(std::log10(raw)));
    for (float m : {1.f, 2.f, 5.f})
        if (raw <= m * mag * 1.0001f) return m * mag;
    return 10.f * mag;
}

} // namespace

// The number of divisions chosen lets the curve that fills its scale less use the most height.
DynoScales dynoChartScales(float maxTorque, float maxPower) {
    DynoScales best;
    float bestFill = -1.f;
    for (int n = 4; n <= 8; ++n) {
        const float t = roundStep(maxTorque * 1.05f / float(n)), p = roundStep(maxPower * 1.05f / float(n));
        const float fill = std::min(maxTorque / (t * float(n)), maxPower / (p * float(n)));
        if (fill > bestFill) bestFill = fill, best = {n, t, p};
    }
    return best;
}

} // namespace garage
