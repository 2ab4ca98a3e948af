// The built-in recipes: music tracks, the engine tone and the interface sounds.
#include "tests/engine/audio/AudioTestSupport.h"

using namespace audiotest;
namespace synth = engine::synth;

namespace {

// DFT magnitude of a whole clip at integer bin k (frequency k × rate / frames).
double binMagnitude(const std::vector<float>& s, size_t k) {
    double re = 0, im = 0;
    const double w = 2 * 3.14159265358979323846 / double(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        const double a = w * double((k * i) % s.size());
        re += s[i] * std::cos(a);
        im -= s[i] * std::sin(a);
    }
    return std::sqrt(re * re + im * im) / double(s.size());
}

} // namespace

using Synth = AudioTest;

TEST_F(Synth, MusicTracksAreTheRequestedLengthAudibleBoundedAndDistinct) {
    std::vector<engine::AudioClip> tracks;
    for (int i = 0; i < 3; ++i) tracks.push_back(synth::musicTrack(i, 6.0 + i));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const auto& t = tracks[size_t(i)];
        EXPECT_EQ(t.channels(), 2);
        EXPECT_EQ(t.frames(), size_t((6 + i) * 48000));
        EXPECT_GT(rms(t.samples()), 0.05f);
        EXPECT_LE(peak(t.samples()), 1.f);
        // Every second has sound in it: no dead stretches.
        for (int sec = 1; sec + 1 < 6 + i; ++sec) {
            std::vector<float> part(t.samples().begin() + sec * 96000, t.samples().begin() + (sec + 1) * 96000);
            EXPECT_GT(rms(part), 0.02f) << "second " << sec;
        }
    }
    for (int a = 0; a < 3; ++a)
        for (int b = a + 1; b < 3; ++b) {
            std::vector<float> diff(96000 * 4);
            for (size_t i = 0; i < diff.size(); ++i)
                diff[i] = tracks[size_t(a)].samples()[i + 96000] - tracks[size_t(b)].samples()[i + 96000];
            EXPECT_GT(rms(diff), 0.05f) << a << " and " << b;
        }
}

TEST_F(Synth, BuiltinTracksAnswerToTheMusicFolderAndPlayToTheirEnd) {
    for (int i = 1; i <= 3; ++i) {
        auto clip = mixer->loadClip("Sounds/Music/track" + std::to_string(i));
        EXPECT_GE(clip->length(), 20.0);
        EXPECT_LE(clip->length(), 40.0);
        EXPECT_EQ(clip->sampleRate(), 48000);
    }
    auto& radio = engine().createObject("Tracker").addComponent<engine::AudioSource>();
    radio.clip = "Sounds/Music/track1";
    radio.play();
    const double length = radio.loadedClip()->length();
    frames(int(length * 10) - 1, 0.1);
    EXPECT_TRUE(radio.isPlaying());
    frames(2, 0.1);
    EXPECT_FALSE(radio.isPlaying());
}

TEST_F(Synth, EngineToneHasItsFundamentalWhereAsked) {
    for (float f : {55.f, 110.f, 233.f}) {
        SCOPED_TRACE(f);
        const auto tone = synth::engineTone(f);
        const auto& s = tone.samples();
        // Bins of the whole loop are rate / frames apart; the fundamental is the
        // lowest bin with energy and the strongest.
        const double binHz = 48000.0 / double(s.size());
        const size_t expected = size_t(std::lround(f / binHz));
        size_t lowest = 0, strongest = 0;
        double best = 0;
        for (size_t k = 1; k <= expected * 3; ++k) {
            const double m = binMagnitude(s, k);
            if (!lowest && m > 0.01) lowest = k;
            if (m > best) best = m, strongest = k;
        }
        EXPECT_EQ(lowest, expected);
        EXPECT_EQ(strongest, expected);
        EXPECT_NEAR(double(lowest) * binHz, f, f * 0.01);
        EXPECT_GT(binMagnitude(s, expected * 2), 0.01) << "a stack, not a sine";
        EXPECT_LE(peak(s), 1.f);
    }
    // As the builtin path names it.
    auto tone = mixer->loadClip("Sounds/Engine/tone110");
    EXPECT_NEAR(measuredHz(tone->samples(), 48000), 110.0, 25.0); // crossings see the stack, so only roughly
}

TEST_F(Synth, InterfaceSoundsAndHornAreShortAndAudible) {
    for (const char* path : {"Sounds/UI/click", "Sounds/UI/chime", "Sounds/Horn"}) {
        SCOPED_TRACE(path);
        auto clip = mixer->loadClip(path);
        EXPECT_GT(clip->length(), 0.005);
        EXPECT_LT(clip->length(), 1.5);
        EXPECT_GT(peak(clip->samples()), 0.1f);
        EXPECT_LE(peak(clip->samples()), 1.f);
        EXPECT_LT(std::fabs(clip->samples().back()), 0.02f) << "ends quietly, without a click";
    }
}
