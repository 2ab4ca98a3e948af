// The scales of a dyno chart: torque on the left, power on the right, sharing the grid
// lines, so they have one number of divisions; each takes its own round step (1, 2 or 5
// times a power of ten). Used by `t2 dyno --plot` and the shop's chart.
#pragma once

namespace garage {

struct DynoScales {
    int divisions = 5;
    float torqueStep = 1.f, powerStep = 1.f;
};
DynoScales dynoChartScales(float maxTorque, float maxPower);

} // namespace garage
