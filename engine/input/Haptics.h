// Haptic feedback: the light tap the controls give when a lever is grabbed or let go.
// The tap goes to a motor: by default the rumble of every open gamepad (none on a
// desktop without one, where the tap is only counted). A platform may plug its own.
#pragma once
#include <cstdint>

namespace engine {

class Input;

class HapticMotor {
public:
    virtual ~HapticMotor() = default;
    // A short pulse; returns whether some device played it.
    virtual bool pulse(float strength, uint32_t milliseconds) = 0;
};

class Haptics {
public:
    // With input, taps rumble its open gamepads unless another motor is set.
    explicit Haptics(Input* input = nullptr) : input_(input) {}

    // A light-impact tap.
    void tap();

    // Taps asked for since the start, whether or not a device played them.
    int tapCount() const { return taps_; }
    // Taps that a device played.
    int playedCount() const { return played_; }

    // Replaces the gamepad rumble; nullptr goes back to it. Not owned.
    void setMotor(HapticMotor* motor) { motor_ = motor; }

    static constexpr float kTapStrength = 0.35f;
    static constexpr uint32_t kTapMilliseconds = 30;

private:
    Input* input_;
    HapticMotor* motor_ = nullptr;
    int taps_ = 0;
    int played_ = 0;
};

} // namespace engine
