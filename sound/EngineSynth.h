// The car's own sound, made as it plays: the engine note from the firing of its
// cylinders, the intake and the exhaust, the turbo's whistle and blow-off, the tyres'
// squeal and the wind. An AudioStream, so the mixer asks for each block on the main
// thread; the car sets what it is doing once per frame and the synth glides from the
// last values to the new ones over the block, so nothing steps or clicks.
#pragma once
#include <array>
#include <cstdint>

#include "engine/audio/AudioSource.h"
#include "engine/data/Reflect.h"

namespace sound {

// What an exhaust sounds like: the stock one, or an exhaust part's.
struct ExhaustCharacter {
    float loudness = 1.f; // factor on the exhaust's level
    float rasp = 0.f;     // 0..1: how much of the firing's sharp edge gets through (straight pipe 1)
    float boom = 0.5f;    // 0..1: weight of the pipe's low resonance
    float crackle = 0.f;  // 0..1: pops on the overrun, off throttle at high revs

    bool operator==(const ExhaustCharacter&) const = default;
    static void reflect(engine::Fields<ExhaustCharacter>& f) {
        f("loudness", &ExhaustCharacter::loudness)("rasp", &ExhaustCharacter::rasp)("boom", &ExhaustCharacter::boom)(
            "crackle", &ExhaustCharacter::crackle);
    }
};

// The engine as built: what stays the same through a drive.
struct EngineVoice {
    int cylinders = 4;
    float idleRpm = 850.f;
    float maxRpm = 6000.f;   // the rev limit
    float pipeHz = 110.f;    // the exhaust pipe's resonance: lower for a big engine
    float unevenness = 0.1f; // 0..1: how much the cylinders' firings differ (a V8's burble)
    float level = 1.f;       // factor on the engine's loudness: a bigger engine is louder
};

// What the car is doing now; set once per frame.
struct EngineState {
    bool running = true;
    float rpm = 850.f;
    float load = 0.f;     // 0..1: the throttle
    bool limiter = false; // the rev limiter cuts the fuel
    bool turbo = false;   // a turbocharger is fitted
    float boost = 0.f;    // bar
    float maxBoost = 0.f; // bar of the turbo at full spool
    float turboSound = 1.f;
    int blowOffs = 0;          // blow-off releases so far: each new one hisses
    bool drossels = false;     // throttle bodies: a louder intake
    float exhaustVolume = 1.f; // the exhaust's level where the listener is (inside or outside)
    ExhaustCharacter exhaust;
    float tyreSlip = 0.f; // how hard the tyres slide: slip ratio or slip angle in radians, the larger
    float speed = 0.f;    // m/s through the air
};

class EngineSynth : public engine::AudioStream {
public:
    explicit EngineSynth(const EngineVoice& voice, uint32_t seed = 1);
    void set(const EngineState& state);
    const EngineState& state() const { return target_; }
    const EngineVoice& voice() const { return voice_; }
    // Firing frequency of a four-stroke: each cylinder fires once in two revolutions.
    static float firingHz(int cylinders, float rpm) { return float(cylinders) * rpm / 120.f; }

    bool read(float* out, size_t frames, double rate) override;

    // A filter of the state-variable kind (trapezoidal, stable up to near Nyquist).
    struct Filter {
        float ic1 = 0.f, ic2 = 0.f;
        float a1 = 0.f, a2 = 0.f, a3 = 0.f, k = 1.f;
        void tune(float hz, float q, double rate);
        // Returns the band-pass output; low and high are set too.
        float step(float x, float& low, float& high);
    };

private:
    float noise();
    float pulse(float t, float tau) const;

    EngineVoice voice_;
    EngineState target_;
    EngineState now_; // the values at the end of the last block
    bool started_ = false;
    uint32_t noiseState_;

    // Firing pulses in flight, one per cylinder: time since it fired and its strength.
    static constexpr int kMaxCylinders = 12;
    std::array<float, kMaxCylinders> pulseAge_{};
    std::array<float, kMaxCylinders> pulseAmp_{};
    std::array<float, kMaxCylinders> cylinderTone_{};
    double cyclePhase_ = 0.0; // 0..1 over one engine cycle (two revolutions)
    int lastFiring_ = 0;
    float intakeEnv_ = 0.f; // follows the firings, for the intake's pulsing
    float dcIn_ = 0.f, dcOut_ = 0.f;

    Filter pipe_, exhaustTone_, intake_, whistle_, whoosh_, blowOff_, squeal_, windL_, windR_;
    double whistlePhase_ = 0.0, squealPhase_ = 0.0, wobblePhase_ = 0.0;
    float blowOffEnv_ = 0.f;
    int blowOffsHeard_ = 0;
    float crackleEnv_ = 0.f;
};

} // namespace sound
