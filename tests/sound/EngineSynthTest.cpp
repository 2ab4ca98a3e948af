// The synthesised engine note heard on its own: its pitch follows the firing of the
// cylinders, the throttle brightens it, the limiter cuts it, and the turbo, the
// exhaust parts, the tyres and the wind each add their own sound.
#include <gtest/gtest.h>

#include "sound/EngineSynth.h"
#include "tests/sound/SoundAnalysis.h"

using namespace soundtest;
using sound::EngineState;
using sound::EngineSynth;
using sound::EngineVoice;

namespace {

constexpr double kRate = 48000;

EngineVoice voice(int cylinders, float maxRpm = 6000.f) {
    EngineVoice v;
    v.cylinders = cylinders;
    v.maxRpm = maxRpm;
    return v;
}

// Plays `seconds` of the state in frame-sized blocks and returns the left channel,
// without the first `settle` seconds (the glide in).
std::vector<float> play(EngineSynth& synth, const EngineState& s, double seconds = 1.0, double settle = 0.5) {
    synth.set(s);
    std::vector<float> block(800 * 2), left;
    const int skip = int(settle * 60);
    for (int b = 0; b < int(seconds * 60) + skip; ++b) {
        synth.set(s);
        synth.read(block.data(), 800, kRate);
        if (b >= skip)
            for (size_t i = 0; i < 800; ++i) left.push_back(block[2 * i]);
    }
    return left;
}

EngineState revving(float rpm, float load) {
    EngineState s;
    s.rpm = rpm;
    s.load = load;
    s.exhaustVolume = 0.8f;
    return s;
}

// Share of the energy from the note's fourth harmonic up: how bright it is.
double brightness(const std::vector<float>& s) {
    const double high = bandEnergy(s, 0, 4800, kRate, 450, 4000);
    const double all = bandEnergy(s, 0, 4800, kRate, 20, 4000);
    return all > 0 ? high / all : 0;
}

} // namespace

TEST(EngineSynth, PitchIsTheFiringFrequencyOfTheCylindersAndRevs) {
    struct Case {
        int cylinders;
        float rpm;
        double hz; // cylinders x rpm / 120
    } cases[] = {{4, 3000, 100}, {4, 5400, 180}, {2, 4800, 80}, {8, 1500, 100}, {8, 4500, 300}, {4, 1200, 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cylinders << " cylinders at " << c.rpm << " rpm");
        EXPECT_FLOAT_EQ(EngineSynth::firingHz(c.cylinders, c.rpm), float(c.hz));
        for (float load : {0.f, 1.f}) {
            EngineSynth synth(voice(c.cylinders));
            const auto note = decimate(play(synth, revving(c.rpm, load)), 6); // 8 kHz
            EXPECT_NEAR(fundamentalHz(note, 0, 3200, 8000, 20, 600), c.hz, c.hz * 0.03) << "load " << load;
            EXPECT_GT(rms(note), 0.01);
        }
    }
}

TEST(EngineSynth, ThrottleMakesTheNoteLouderAndBrighter) {
    EngineSynth idle(voice(4)), pulling(voice(4));
    const auto off = play(idle, revving(3500, 0.f)), on = play(pulling, revving(3500, 1.f));
    EXPECT_GT(rms(on), 1.5 * rms(off));
    EXPECT_GT(brightness(on), 1.3 * brightness(off));
}

TEST(EngineSynth, LimiterCutsTheFiringsAndAStoppedEngineIsSilent) {
    EngineSynth free(voice(4)), cut(voice(4)), stopped(voice(4));
    EngineState s = revving(5950, 1.f);
    const double level = rms(play(free, s));
    s.limiter = true;
    EXPECT_LT(rms(play(cut, s)), 0.3 * level);
    s = revving(0, 0.f);
    s.running = false;
    EXPECT_LT(rms(play(stopped, s)), 1e-4);
}

TEST(EngineSynth, TurboWhistlesWithBoostAndBlowsOffWhenTheThrottleShuts) {
    EngineState s = revving(4500, 1.f);
    s.turbo = true;
    s.maxBoost = 0.8f;
    EngineSynth plain(voice(4)), boosted(voice(4)), lifted(voice(4));
    const auto without = play(plain, s);
    s.boost = 0.8f;
    const auto with = play(boosted, s);
    // The whistle sits near 8.6 kHz at full spool.
    EXPECT_GT(bandEnergy(with, 0, 4800, kRate, 8000, 9200), 20 * bandEnergy(without, 0, 4800, kRate, 8000, 9200));

    // Lifting off on boost: one release hisses, loudest at once, gone in a second.
    s = revving(4500, 0.f);
    s.turbo = true;
    s.maxBoost = 0.8f;
    play(lifted, s, 0.1);
    const auto before = play(lifted, s, 0.2, 0);
    s.blowOffs = 1;
    const auto hiss = play(lifted, s, 0.2, 0);
    const auto later = play(lifted, s, 1.0, 0);
    const double quiet = bandEnergy(before, 0, 4800, kRate, 2500, 6000);
    EXPECT_GT(bandEnergy(hiss, 0, 4800, kRate, 2500, 6000), 30 * quiet);
    EXPECT_LT(bandEnergy(later, later.size() - 4800, 4800, kRate, 2500, 6000), 3 * quiet);
}

TEST(EngineSynth, ExhaustPartsAndLevelShowInTheNote) {
    EngineState s = revving(4000, 1.f);
    EngineSynth stock(voice(4)), sport(voice(4)), inside(voice(4));
    const auto a = play(stock, s);
    s.exhaust = {1.5f, 0.8f, 0.85f, 0.6f};
    const auto b = play(sport, s);
    EXPECT_GT(rms(b), 1.3 * rms(a)) << "a louder pipe";
    EXPECT_GT(brightness(b), 1.2 * brightness(a)) << "a raspier one";
    s = revving(4000, 1.f);
    s.exhaustVolume = 0.35f; // from the driver's seat
    EXPECT_LT(rms(play(inside, s)), 0.7 * rms(a));
}

TEST(EngineSynth, TyresSquealWhenTheySlideAndTheWindGrowsWithSpeed) {
    struct Case {
        float slip, speed;
        double lo, hi; // the band it shows in, Hz
        double gain;   // at least this much more energy there than the plain note
    } cases[] = {{0.6f, 0.f, 800, 1100, 100}, {0.f, 40.f, 100, 800, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "slip " << c.slip << ", speed " << c.speed);
        EngineSynth plain(voice(4)), with(voice(4));
        EngineState s = revving(1500, 0.f);
        s.running = false; // the engine off, rolling
        const auto a = play(plain, s);
        s.tyreSlip = c.slip;
        s.speed = c.speed;
        const auto b = play(with, s);
        EXPECT_GT(bandEnergy(b, 0, 4800, kRate, c.lo, c.hi), c.gain * bandEnergy(a, 0, 4800, kRate, c.lo, c.hi));
    }
    // A small slip, as when rolling, does not squeal.
    EngineSynth plain(voice(4)), rolling(voice(4));
    EngineState s = revving(1500, 0.f);
    const auto a = play(plain, s);
    s.tyreSlip = 0.05f;
    EXPECT_EQ(play(rolling, s), a);
}
