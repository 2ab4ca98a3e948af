#include "engine/core/Time.h"

#include <algorithm>
#include <chrono>

namespace engine {

int fixedStepsForFrame(double& accumulator, double frameTime, double step, int maxSteps) {
    if (step <= 0.0) return 0;
    accumulator += std::max(0.0, frameTime);
    // A hair of slack so that frames of exactly N steps are not split by rounding.
    const double slack = step * 1e-6;
    int steps = 0;
    while (accumulator + slack >= step && steps < maxSteps) {
        accumulator -= step;
        ++steps;
    }
    if (steps == maxSteps && accumulator >= step) accumulator = 0.0;
    if (accumulator < 0.0) accumulator = 0.0;
    return steps;
}

FrameClock FrameClock::fixed(double frameTime) {
    FrameClock c;
    c.first_ = c.max_ = frameTime;
    return c;
}

FrameClock FrameClock::measured(double firstFrame, double maxFrame, Source now) {
    FrameClock c;
    c.first_ = firstFrame;
    c.max_ = maxFrame;
    c.now_ = std::move(now);
    return c;
}

double FrameClock::next() {
    if (!now_) return first_;
    const double now = now_();
    const double elapsed = last_ ? now - *last_ : first_;
    last_ = now;
    return std::clamp(elapsed, 0.0, max_);
}

double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace engine
