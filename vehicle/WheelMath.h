// Small figures the car controller's two halves share.
#pragma once
#include <algorithm>

#include "vehicle/Wheel.h"

namespace vehicle {

constexpr float kRpmToRad = 2.f * 3.14159265f / 60.f;
constexpr float kPi = 3.14159265f;

// Rotational inertia of tyre and rim, kg m^2: most of the mass sits near the tread.
inline float wheelInertia(const Wheel& w) { return std::max(0.05f, 0.7f * w.mass * w.radius * w.radius); }

} // namespace vehicle
