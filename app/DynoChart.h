// The dyno chart: torque (blue, left scale) and power (red, right scale) over revs,
// written as a PNG.
#pragma once
#include <string>

#include "app/Proving.h"

// The two scales share the grid lines, so they have one number of divisions; each
// takes its own round step (1, 2 or 5 times a power of ten).
struct DynoScales {
    int divisions = 5;
    float torqueStep = 1.f, powerStep = 1.f;
};
DynoScales dynoChartScales(float maxTorque, float maxPower);

// False when the curve is empty or the file cannot be written.
bool writeDynoChart(const DynoResult& r, const std::string& file, const std::string& title);
