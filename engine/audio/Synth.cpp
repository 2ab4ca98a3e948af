/*
 * Computes sounds from formulas, as finished clips or, for the tunes, also as a stream. The simple
 * recipes fill a mono sample vector and hand it to an AudioClip. A tune comes from TunePlayer,
 * which musicTrack runs to the end at once and TuneStream runs block by block, so both yield the
 * same samples for the same index and length. TunePlayer carries noise and filter state from one
 * sample to the next, so its frames must be asked for in order. builtinClip and builtinTune pick a
 * recipe by resource path and return nullptr for a path they do not know.
 */
#include "engine/audio/Synth.h"

#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

namespace engine::synth {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Note 69 is 440 Hz and 12 semitones double the frequency, so 57 gives 220 Hz and 81 gives 880 Hz.
double noteHz(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// A small deterministic noise source so that every build sounds the same.
struct Noise {
    uint32_t state;
    float next() {
        // Unsigned overflow wraps, which gives the generator its modulus of 2^32. The top 24 bits
        // fit a float exactly, and the result runs from -1 to just below 1.
        state = state * 1664525u + 1013904223u;
        return float(state >> 8) / float(1u << 23) - 1.f;
    }
};

} // namespace

AudioClip sine(float hz, double seconds, float amplitude, int rate) {
    const size_t n = size_t(std::llround(seconds * rate));
    std::vector<float> s(n);
    for (size_t i = 0; i < n; ++i) s[i] = amplitude * float(std::sin(kTwoPi * hz * double(i) / rate));
    return AudioClip(std::move(s), 1, rate, "sine");
}

AudioClip engineTone(float fundamentalHz, int harmonics, int rate) {
    // periods * rate / fundamental samples, rounded; the loop then decides the pitch.
    const double periods = std::max(1.0, std::round(fundamentalHz * 0.5));
    // At 110 Hz this is 55 periods in exactly 24000 samples. At 35 Hz, 18 periods would need
    // 24685.7 samples, so n is 24686 and the tone sounds at about 34.9996 Hz.
    const size_t n = size_t(std::max(1.0, std::round(periods * rate / fundamentalHz)));
    std::vector<float> s(n, 0.f);
    float norm = 0.f;
    // Dividing by the sum of the weights keeps the peak within 0.8 however many harmonics are
    // added.
    for (int k = 1; k <= harmonics; ++k) norm += (k % 2 ? 1.f : 0.6f) / float(k);
    for (int k = 1; k <= harmonics; ++k) {
        const float a = (k % 2 ? 1.f : 0.6f) / float(k) / norm * 0.8f;
        const double phase0 = 0.37 * k; // spread phases: a smoother, less buzzy peak
        // Harmonic k completes periods * k whole cycles in n samples, so the loop closes whatever
        // phase0 is.
        for (size_t i = 0; i < n; ++i)
            s[i] += a * float(std::sin(kTwoPi * periods * k * double(i) / double(n) + phase0));
    }
    return AudioClip(std::move(s), 1, rate, "engine tone");
}

AudioClip horn(double seconds) {
    const size_t n = size_t(seconds * kRate);
    std::vector<float> s(n);
    const double f1 = 400.0, f2 = 500.0; // the usual two-tone pair
    for (size_t i = 0; i < n; ++i) {
        const double t = double(i) / kRate;
        // The smallest ramp wins: 10 ms of rise, 30 ms of fall. A horn shorter than 40 ms never
        // reaches full level.
        const double env = std::min({1.0, t / 0.01, (seconds - t) / 0.03});
        double v = 0;
        for (int k = 1; k <= 5; ++k) v += (std::sin(kTwoPi * f1 * k * t) + std::sin(kTwoPi * f2 * k * t)) / (k * 1.0);
        // tanh flattens the summed harmonics and bounds the result to 0.25 either way.
        s[i] = float(0.25 * env * std::tanh(1.5 * v));
    }
    return AudioClip(std::move(s), 1, kRate, "horn");
}

AudioClip click() {
    const size_t n = size_t(0.02 * kRate);
    std::vector<float> s(n);
    Noise noise{7};
    for (size_t i = 0; i < n; ++i) {
        const double t = double(i) / kRate;
        // The decay leaves e^-8, about 0.0003 of the starting level, when the clip ends at 20 ms.
        s[i] = float(std::exp(-t * 400.0) * (0.6 * std::sin(kTwoPi * 2000.0 * t) + 0.2 * noise.next()));
    }
    return AudioClip(std::move(s), 1, kRate, "click");
}

AudioClip chime() {
    const size_t n = size_t(0.6 * kRate);
    std::vector<float> s(n);
    for (size_t i = 0; i < n; ++i) {
        const double t = double(i) / kRate;
        // The second note counts time from its own entry, so its sine starts at zero and joins
        // without a step.
        const double second = t > 0.12 ? std::exp(-(t - 0.12) * 7.0) * std::sin(kTwoPi * noteHz(88) * (t - 0.12)) : 0.0;
        const double first = std::exp(-t * 7.0) * std::sin(kTwoPi * noteHz(84) * t);
        const double attack = std::min(1.0, t / 0.003);
        s[i] = float(0.35 * attack * (first + second));
    }
    return AudioClip(std::move(s), 1, kRate, "chime");
}

namespace {

struct Tune {
    double bpm;
    int root;                                 // MIDI note of the key
    std::array<std::array<int, 3>, 4> chords; // semitones above the root, one chord per bar
    std::array<int, 4> bassSteps;             // bass offsets within a bar, one per beat (added to chord root)
    // For example, 0x1010 sets bits 4 and 12, the second and fourth beats, and 0x5555 sets the
    // even sixteenths, which are the eighth notes.
    uint16_t kick, snare, hat;                // 16-step patterns, bit i = sixteenth i
    int padHarmonics;
};

// Three tunes in different keys and tempos.
const std::array<Tune, 3> kTunes = {{
    {120,
     57,
     {{{0, 3, 7}, {-4, 0, 3}, {-9, -5, -2}, {-2, 2, 5}}},
     {0, 0, 7, 0},
     0x0101 | 0x0400,
     0x1010,
     0x5555,
     3}, // A minor
    {96,
     60,
     {{{0, 4, 7}, {-3, 0, 4}, {5, 9, 12}, {7, 11, 14}}},
     {0, 7, 12, 7},
     0x0101 | 0x0020,
     0x1010,
     0xffff,
     2}, // C major
    {140,
     62,
     {{{0, 3, 7}, {5, 8, 12}, {-2, 2, 5}, {3, 7, 10}}},
     {0, 12, 0, 10},
     0x1111,
     0x1010 | 0x8000,
     0x5555,
     4}, // D minor
}};

} // namespace

// 28, 32 and 36 seconds for indices 0, 1 and 2.
double builtinTrackLength(int index) { return 28.0 + 4.0 * (index % 3); }

namespace {

// Plays a tune sample by sample, in order: what a clip of it holds and what its
// stream hands out block by block.
class TunePlayer {
public:
    // The double modulo folds negative indices into 0..2 as well: -1 picks the third tune.
    TunePlayer(int index, double seconds)
        : tune_(kTunes[size_t(((index % 3) + 3) % 3)]), seconds_(seconds), noise_{uint32_t(1234 + index)} {}
    size_t frames() const { return size_t(std::llround(seconds_ * kRate)); }

    // Sample i (the next one) of both channels.
    void next(size_t i, float& left, float& right) {
        const Tune& tune = tune_;
        const double seconds = seconds_;
        // At 120 bpm a beat lasts 0.5 s, a step 0.125 s and a bar 2 s, so t = 4.3 s falls 0.3 s
        // into bar 2, on beat 0 and step 2.
        const double beat = 60.0 / tune.bpm, step = beat / 4.0, bar = beat * 4.0;
        const double t = double(i) / kRate;
        const int barIndex = int(t / bar);
        const double inBar = t - barIndex * bar;
        const auto& chord = tune.chords[size_t(barIndex % 4)];
        const int stepIndex = int(inBar / step);
        const double inStep = inBar - stepIndex * step;
        const int beatIndex = int(inBar / beat);
        const double inBeat = inBar - beatIndex * beat;

        // Pad: the chord's three notes, a few harmonics each, swelling per bar.
        double pad = 0.0;
        // Zero at both ends of the bar, which hides the jump when the chord's frequencies change.
        const double padEnv =
            std::min(1.0, inBar / 0.15) * (0.7 + 0.3 * std::exp(-inBar * 1.5)) * std::min(1.0, (bar - inBar) / 0.05);
        for (int note : chord) {
            const double f = noteHz(tune.root + note);
            for (int k = 1; k <= tune.padHarmonics; ++k) pad += std::sin(kTwoPi * f * k * t) / (k * k);
        }
        pad *= 0.07 * padEnv;

        // Bass: one note per beat, two octaves below the chord.
        const double bf = noteHz(tune.root + chord[0] - 24 + tune.bassSteps[size_t(beatIndex)]);
        // The bass sines run on the track's time, so a new note begins at an arbitrary phase; the
        // 5 ms rise and 10 ms fall keep that from clicking.
        const double bassEnv =
            std::min(1.0, inBeat / 0.005) * std::exp(-inBeat * 3.0) * std::min(1.0, (beat - inBeat) / 0.01);
        const double bass = 0.22 * bassEnv * (std::sin(kTwoPi * bf * t) + 0.3 * std::sin(kTwoPi * 2 * bf * t));

        // Drums on sixteenths.
        const uint16_t bit = uint16_t(1u << stepIndex);
        double drums = 0.0;
        // Drawn on each sample, drum or not, so the noise sequence does not depend on the
        // patterns.
        const double white = noise_.next();
        if (tune.kick & bit) {
            // f slides from 140 Hz towards 50 Hz after the hit, which gives the drum its falling
            // pitch.
            const double f = 50.0 + 90.0 * std::exp(-inStep * 30.0);
            drums += 0.5 * std::exp(-inStep * 18.0) * std::sin(kTwoPi * f * inStep);
        }
        if (tune.snare & bit)
            drums += 0.22 * std::exp(-inStep * 25.0) * (white + 0.5 * std::sin(kTwoPi * 190.0 * inStep));
        // A one-pole low-pass of the noise; subtracting it leaves the high part for the hat. It
        // also runs on steps without a hat, so its state is current when one begins.
        hatFilter_ = 0.6 * hatFilter_ + 0.4 * white;
        if (tune.hat & bit) drums += 0.08 * std::exp(-inStep * 80.0) * (white - hatFilter_);

        // Fade in and out over the track's first and last half second.
        const double fade = std::min({1.0, t / 0.5, (seconds - t) / 0.5});
        const double centre = bass + drums;
        // tanh keeps both channels within -1..1 when the parts add up. The pad's unequal gains are
        // the only difference between left and right.
        left = float(fade * std::tanh(centre + pad * 1.1));
        right = float(fade * std::tanh(centre + pad * 0.9));
    }

private:
    const Tune& tune_;
    double seconds_;
    Noise noise_;
    double hatFilter_ = 0.0;
};

// A built-in tune made as it plays, a block a frame, so starting one costs nothing.
class TuneStream : public AudioStream {
public:
    TuneStream(int index, double seconds) : player_(index, seconds), frames_(player_.frames()) {}
    // Past the end the block is filled with zeros, since the caller expects all of it overwritten.
    // The result turns false with the block that reaches the last frame and stays false, as at_
    // never goes back.
    bool read(float* out, size_t frames, double) override {
        for (size_t f = 0; f < frames; ++f, ++at_) {
            if (at_ < frames_) player_.next(at_, out[2 * f], out[2 * f + 1]);
            else out[2 * f] = out[2 * f + 1] = 0.f;
        }
        return at_ < frames_;
    }

private:
    // Must stay declared before frames_, which is initialised from it.
    TunePlayer player_;
    size_t frames_;
    size_t at_ = 0;
};

// Matches only the exact names track1 to track3, giving 0 to 2.
int builtinTrackIndex(std::string_view path) {
    for (int i = 0; i < 3; ++i)
        if (path == "Sounds/Music/track" + std::to_string(i + 1)) return i;
    return -1;
}

} // namespace

AudioClip musicTrack(int index, double seconds) {
    TunePlayer player(index, seconds);
    const size_t n = player.frames();
    std::vector<float> s(n * 2, 0.f);
    for (size_t i = 0; i < n; ++i) player.next(i, s[2 * i], s[2 * i + 1]);
    return AudioClip(std::move(s), 2, kRate, "track" + std::to_string(index + 1));
}

// seconds is written only on a match; otherwise the caller's value stays.
std::shared_ptr<AudioStream> builtinTune(std::string_view path, double& seconds) {
    const int i = builtinTrackIndex(path);
    if (i < 0) return nullptr;
    seconds = builtinTrackLength(i);
    return std::make_shared<TuneStream>(i, seconds);
}

std::shared_ptr<const AudioClip> builtinClip(std::string_view path) {
    // Remakes the clip under the requested path in place of the recipe's own name.
    auto named = [&](AudioClip c) {
        return std::make_shared<const AudioClip>(c.samples(), c.channels(), c.sampleRate(), std::string(path));
    };
    constexpr std::string_view tone = "Sounds/Engine/tone";
    if (path.substr(0, tone.size()) == tone) {
        const std::string_view digits = path.substr(tone.size());
        int hz = 0;
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), hz);
        // The whole rest of the path must be a number in range: tone110 passes, while tone,
        // tone110x and tone9 give nullptr.
        if (ec == std::errc{} && end == digits.data() + digits.size() && hz >= 10 && hz <= 5000)
            return named(engineTone(float(hz)));
        return nullptr;
    }
    if (path == "Sounds/Horn") return named(horn());
    if (path == "Sounds/UI/click") return named(click());
    if (path == "Sounds/UI/chime") return named(chime());
    if (const int i = builtinTrackIndex(path); i >= 0) return named(musicTrack(i, builtinTrackLength(i)));
    return nullptr;
}

} // namespace engine::synth
