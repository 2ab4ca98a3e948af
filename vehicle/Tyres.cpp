#include "vehicle/Tyres.h"

#include <cmath>

namespace vehicle {

const TyreParams& tyreParams(TyreType type) {
    // Peak and sliding friction on dry asphalt, slip at the peak, rolling resistance.
    // Softer, stickier compounds peak higher and earlier; off-road and truck tyres
    // trade grip for toughness and roll harder.
    static const TyreParams table[] = {
        {1.30f, 1.05f, 0.08f, 0.105f, 0.010f}, {1.30f, 1.05f, 0.08f, 0.105f, 0.010f}, // competition
        {1.18f, 0.98f, 0.09f, 0.115f, 0.011f}, {1.18f, 0.98f, 0.09f, 0.115f, 0.011f}, // supersport
        {1.08f, 0.92f, 0.10f, 0.125f, 0.012f}, {1.08f, 0.92f, 0.10f, 0.125f, 0.012f}, // sport
        {0.98f, 0.85f, 0.11f, 0.135f, 0.013f}, {0.98f, 0.85f, 0.11f, 0.135f, 0.013f}, // touring
        {0.88f, 0.80f, 0.13f, 0.160f, 0.015f}, {0.88f, 0.80f, 0.13f, 0.160f, 0.015f}, // off-road
        {0.80f, 0.70f, 0.12f, 0.150f, 0.014f}, {0.80f, 0.70f, 0.12f, 0.150f, 0.014f}, // truck
    };
    const int i = int(type);
    return table[(i >= 0 && i < 12) ? i : 6];
}

float frictionCurve(float x, float slidingOverPeak) {
    // Rises as sin over the first part (x = 1 is the peak), then eases down to the
    // sliding level; odd in x so forces oppose the slip.
    const float a = std::fabs(x);
    float y;
    if (a <= 1.f) {
        y = std::sin(a * 1.5707963f);
    } else {
        const float t = std::min((a - 1.f) / 3.f, 1.f);
        y = 1.f + (slidingOverPeak - 1.f) * (t * (2.f - t));
    }
    return x < 0.f ? -y : y;
}

} // namespace vehicle
