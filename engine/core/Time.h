// The four clocks components read, and the clock that sizes the main loop's frames.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>

namespace engine {

struct Time {
    double gameTime = 0.0;        // seconds since the application started
    double sceneTime = 0.0;       // seconds since the current scene loaded
    float deltaTime = 0.f;        // length of the current frame, seconds
    float fixedDeltaTime = 0.01f; // length of one physics step, seconds
    int64_t frameCount = 0;
    int64_t fixedStepCount = 0;
};

// How many physics steps a frame of frameTime seconds needs. The accumulator keeps
// the remainder between frames; at most maxSteps run, and time beyond that is dropped
// so a long stall does not snowball into ever longer frames.
int fixedStepsForFrame(double& accumulator, double frameTime, double step, int maxSteps);

// How long each frame of the main loop advances the game. A fixed clock gives every
// frame the same length, so headless runs, pictures and scripted runs repeat exactly.
// A measured clock gives the wall-clock time since the previous frame, so a window
// keeps to real time at any frame rate; it is capped at maxFrame (what the physics
// steps of one frame can cover) so that a stall is dropped, not replayed.
class FrameClock {
public:
    using Source = std::function<double()>; // monotonic seconds

    static FrameClock fixed(double frameTime);
    // The first frame, with nothing measured yet, lasts firstFrame.
    static FrameClock measured(double firstFrame, double maxFrame, Source now);

    // The length of the frame about to run, seconds.
    double next();
    bool isMeasured() const { return bool(now_); }

private:
    double first_ = 0.0, max_ = 0.0;
    Source now_;
    std::optional<double> last_;
};

// Seconds of the steady clock, for FrameClock::measured.
double steadySeconds();

} // namespace engine
