// The dyno chart: torque (blue, left scale) and power (red, right scale) over revs,
// written as a PNG.
#pragma once
#include <string>

#include "app/Proving.h"
#include "garage/DynoScales.h"

namespace app {

using garage::dynoChartScales;
using garage::DynoScales;

// False when the curve is empty or the file cannot be written.
bool writeDynoChart(const DynoResult& r, const std::string& file, const std::string& title);

} // namespace app
