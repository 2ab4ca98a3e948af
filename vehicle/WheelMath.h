// Small figures the car controller's two halves share.
#pragma once
#include <algorithm>

#include "vehicle/Wheel.h"

namespace vehicle {

constexpr float kRpmToRad = 2.f * 3.14159265f / 60.f;
constexpr float kPi = 3.14159265f;

// Rotational inertia of tyre and rim, kg m^2: most of the mass sits near the tread, so
// 0.7 of a thin ring's; never below a small rim's, so a wheel of no mass still turns sanely.
constexpr float kWheelRingShare = 0.7f;
constexpr float kMinWheelInertia = 0.05f;
inline float wheelInertia(const Wheel& w) {
    return std::max(kMinWheelInertia, kWheelRingShare * w.mass * w.radius * w.radius);
}

} // namespace vehicle
