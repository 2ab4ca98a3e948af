#include "sound/EngineSynth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sound {

namespace {
constexpr double kTwoPi = 2.0 * std::numbers::pi;
float lerp(float a, float b, float t) { return a + (b - a) * t; }
} // namespace

void EngineSynth::Filter::tune(float hz, float q, double rate) {
    const double f = std::clamp(double(hz), 10.0, 0.45 * rate);
    const float g = float(std::tan(std::numbers::pi * f / rate));
    k = 1.f / std::max(q, 0.05f);
    a1 = 1.f / (1.f + g * (g + k));
    a2 = g * a1;
    a3 = g * a2;
}

float EngineSynth::Filter::step(float x, float& low, float& high) {
    const float v3 = x - ic2;
    const float v1 = a1 * ic1 + a2 * v3;
    const float v2 = ic2 + a2 * ic1 + a3 * v3;
    ic1 = 2.f * v1 - ic1;
    ic2 = 2.f * v2 - ic2;
    low = v2;
    high = x - k * v1 - v2;
    return v1;
}

EngineSynth::EngineSynth(const EngineVoice& voice, uint32_t seed) : voice_(voice), noiseState_(seed * 2654435761u + 1) {
    voice_.cylinders = std::clamp(voice_.cylinders, 1, kMaxCylinders);
    // Each cylinder fires a little differently (its own charge, its own length of
    // pipe): what makes an engine sound lumpy rather than a buzz.
    for (int i = 0; i < voice_.cylinders; ++i) cylinderTone_[size_t(i)] = 1.f + 0.5f * voice_.unevenness * noise();
    pulseAge_.fill(1.f);
}

void EngineSynth::set(const EngineState& state) {
    target_ = state;
    if (!started_) {
        now_ = state;
        blowOffsHeard_ = state.blowOffs;
        started_ = true;
    }
}

float EngineSynth::noise() {
    noiseState_ = noiseState_ * 1664525u + 1013904223u;
    return float(noiseState_ >> 8) / float(1u << 23) - 1.f;
}

// A firing pulse: rises to 1 at tau and dies away, smooth enough not to alias.
float EngineSynth::pulse(float t, float tau) const {
    const float x = t / tau;
    return x * std::exp(1.f - x);
}

bool EngineSynth::read(float* out, size_t frames, double rate) {
    const EngineState from = now_, to = target_;
    const float dt = float(1.0 / rate);
    const int cylinders = voice_.cylinders;
    const float maxRpm = std::max(voice_.maxRpm, voice_.idleRpm + 1.f);

    // Per block: filter tunings and levels that follow slowly.
    const float load = to.load, rpmFrac = std::clamp(to.rpm / maxRpm, 0.f, 1.2f);
    const ExhaustCharacter& ex = to.exhaust;
    pipe_.tune(voice_.pipeHz * (1.f + 0.15f * rpmFrac), 2.5f, rate);
    exhaustTone_.tune(700.f + 2200.f * load + 3000.f * ex.rasp + 800.f * rpmFrac, 0.8f, rate);
    intake_.tune(350.f + 1500.f * rpmFrac, 1.3f, rate);
    const float spool = to.turbo ? std::clamp(to.boost / std::max(to.maxBoost, 0.3f), 0.f, 1.2f) : 0.f;
    const float whistleHz = 2600.f + 6000.f * spool;
    whoosh_.tune(whistleHz * 0.45f, 2.5f, rate);
    blowOff_.tune(2800.f, 0.8f, rate);
    squeal_.tune(1050.f, 5.f, rate);
    windL_.tune(220.f + 22.f * to.speed, 0.7f, rate);
    windR_.tune(240.f + 21.f * to.speed, 0.7f, rate);
    if (to.turbo && to.blowOffs > blowOffsHeard_) blowOffEnv_ = 1.f;
    blowOffsHeard_ = to.blowOffs;
    const float blowOffDecay = std::exp(-dt / 0.16f);
    const float tau = 0.0011f * (1.25f - 0.55f * load) * (1.f - 0.35f * ex.rasp);
    const float pulseLife = 10.f * tau;
    const float dcPole = 1.f - float(kTwoPi * 20.0 / rate);
    const float crackleDecay = std::exp(-dt / 0.004f);

    for (size_t f = 0; f < frames; ++f) {
        const float t = frames > 1 ? float(f) / float(frames - 1) : 1.f;
        const float rpm = to.running || from.running ? lerp(from.rpm, to.rpm, t) : 0.f;
        const float l = lerp(from.load, to.load, t);
        const float exhaustVolume = lerp(from.exhaustVolume, to.exhaustVolume, t);

        // The firings: each cylinder once per cycle of two revolutions.
        cyclePhase_ += double(std::max(rpm, 0.f)) / 120.0 / rate;
        cyclePhase_ -= std::floor(cyclePhase_);
        const int firing = int(cyclePhase_ * cylinders) % cylinders;
        if (firing != lastFiring_) {
            lastFiring_ = firing;
            // Stronger with the throttle and with the revs: an idling engine is a murmur.
            float amp = (0.3f + 0.7f * l) * (0.2f + 0.8f * std::min(rpm / maxRpm, 1.f)) *
                        cylinderTone_[size_t(firing)] * (1.f + 0.06f * noise());
            if (to.limiter) amp *= 0.05f; // the fuel is cut
            if (!to.running) amp = 0.f;
            // Unburnt fuel popping in a free-flowing exhaust on the overrun.
            if (ex.crackle > 0.f && l < 0.05f && rpm > 0.5f * maxRpm && noise() > 0.85f) crackleEnv_ = ex.crackle;
            pulseAge_[size_t(firing)] = 0.f;
            pulseAmp_[size_t(firing)] = amp;
        }
        float raw = 0.f;
        for (int c = 0; c < cylinders; ++c) {
            float& age = pulseAge_[size_t(c)];
            if (age < pulseLife) raw += pulseAmp_[size_t(c)] * pulse(age, tau);
            age += dt;
        }
        // Pulses are all pressure up: take the steady part away.
        const float ac = raw - dcIn_ + dcPole * dcOut_;
        dcIn_ = raw;
        dcOut_ = ac;

        float low, high;
        const float boomOut = pipe_.step(ac, low, high);
        exhaustTone_.step(ac, low, high);
        const float bodyOut = low + ex.rasp * 0.35f * high;
        const float pop = crackleEnv_ * noise();
        crackleEnv_ *= crackleDecay;
        const float exhaust =
            (0.9f * bodyOut + (0.5f + 1.4f * ex.boom) * boomOut + 0.8f * pop) * exhaustVolume * ex.loudness;
        const float bay = 0.3f * low; // the engine itself, heard through the bonnet

        // The intake: rushing air that breathes with the firings.
        const float intakeLevel = to.running ? rpmFrac * (0.01f + 0.12f * l) * (to.drossels ? 2.5f : 1.f) : 0.f;
        const float intake = intake_.step(noise(), low, high) * intakeLevel * (0.6f + 0.5f * std::min(raw, 1.5f));

        // The turbo: a whistle that rises with the spool, the air rushing through it,
        // and the blow-off valve's hiss when the throttle shuts on boost.
        float turbo = 0.f;
        if (spool > 0.f) {
            whistlePhase_ += whistleHz / rate;
            whistlePhase_ -= std::floor(whistlePhase_);
            turbo = (0.035f * spool * spool * float(std::sin(kTwoPi * whistlePhase_)) +
                     0.05f * spool * whoosh_.step(noise(), low, high)) *
                    to.turboSound;
        }
        if (blowOffEnv_ > 1e-4f) {
            blowOff_.step(noise(), low, high);
            const float flutter = 0.75f + 0.25f * float(std::sin(kTwoPi * 23.0 * double(blowOffEnv_)));
            turbo += 0.35f * blowOffEnv_ * blowOffEnv_ * flutter * high * to.turboSound;
            blowOffEnv_ *= blowOffDecay;
        }

        // The tyres: a wavering squeal once they slide.
        const float slide = std::clamp((lerp(from.tyreSlip, to.tyreSlip, t) - 0.15f) / 0.35f, 0.f, 1.f);
        float squeal = 0.f;
        if (slide > 0.f) {
            wobblePhase_ += 3.1 / rate;
            squealPhase_ += (880.0 + 90.0 * std::sin(kTwoPi * wobblePhase_)) / rate;
            squealPhase_ -= std::floor(squealPhase_);
            squeal = 0.09f * slide * (float(std::sin(kTwoPi * squealPhase_)) + 0.8f * squeal_.step(noise(), low, high));
        }

        // The wind: rushing noise that grows with the square of the speed.
        const float v = lerp(from.speed, to.speed, t) / 45.f;
        const float windLevel = std::min(0.06f * v * v, 0.25f);
        float windLeft = 0.f, windRight = 0.f;
        if (windLevel > 1e-4f) {
            windL_.step(noise(), windLeft, high);
            windR_.step(noise(), windRight, high);
        }

        const float centre = voice_.level * (0.22f * (exhaust + bay) + 0.3f * intake) + 0.3f * turbo;
        out[2 * f] = centre + squeal + windLevel * windLeft;
        out[2 * f + 1] = centre + squeal + windLevel * windRight;
    }
    now_ = to;
    return true;
}

} // namespace sound
