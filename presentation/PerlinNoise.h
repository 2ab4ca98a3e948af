// Smooth 2-D gradient noise for camera shake and other gentle wobbles: about 0.5 on
// average, within 0..1, continuous, repeating every 256 units.
#pragma once

namespace presentation {

float perlinNoise(float x, float y);

} // namespace presentation
