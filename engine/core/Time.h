// The four clocks components read.
#pragma once
#include <cstdint>

namespace engine {

struct Time {
    double gameTime = 0.0;       // seconds since the application started
    double sceneTime = 0.0;      // seconds since the current scene loaded
    float deltaTime = 0.f;       // length of the current frame, seconds
    float fixedDeltaTime = 0.01f; // length of one physics step, seconds
    int64_t frameCount = 0;
    int64_t fixedStepCount = 0;
};

// How many physics steps a frame of frameTime seconds needs. The accumulator keeps
// the remainder between frames; at most maxSteps run, and time beyond that is dropped
// so a long stall does not snowball into ever longer frames.
int fixedStepsForFrame(double& accumulator, double frameTime, double step, int maxSteps);

} // namespace engine
