// Tyre types and the slip-based tyre model: longitudinal slip ratio and slip angle
// turn into forces through a friction curve that rises to a peak and falls off
// beyond it. Each type has its own peak grip and stiffness.
#pragma once
#include <algorithm>
#include <array>
#include <string_view>

namespace vehicle {

enum class TyreType {
    CompetitionFront,
    CompetitionRear,
    SupersportFront,
    SupersportRear,
    SportFront,
    SportRear,
    TouringFront,
    TouringRear,
    OffroadFront,
    OffroadRear,
    TruckFront,
    TruckRear,
};

inline constexpr std::array<std::string_view, 12> kTyreTypeNames = {
    "competition_front", "competition_rear", "supersport_front", "supersport_rear", "sport_front", "sport_rear",
    "touring_front",     "touring_rear",     "offroad_front",    "offroad_rear",    "truck_front", "truck_rear"};
inline const std::array<std::string_view, 12>& enumNames(TyreType) { return kTyreTypeNames; }

struct TyreParams {
    float peakGrip;          // friction coefficient at the peak of the curve
    float slidingGrip;       // friction coefficient when fully sliding
    float peakSlipRatio;     // longitudinal slip at the peak
    float peakSlipAngle;     // radians of side slip at the peak
    float rollingResistance; // coefficient on the load
};

const TyreParams& tyreParams(TyreType type);

// Normalised friction curve: 0 at no slip, 1 at the peak (x = 1), falling towards
// sliding/peak far beyond it. x is slip over peak slip, any sign.
float frictionCurve(float x, float slidingOverPeak);

} // namespace vehicle
