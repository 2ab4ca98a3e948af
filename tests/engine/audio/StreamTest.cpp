// Sources made as they play: a stream's blocks go into the mix at the source's volume
// and pitch, a moving spatial source is shifted by the Doppler effect, and the mix is
// written to a WAV file that reads back as it was played.
#include <cmath>
#include <numbers>

#include "engine/audio/WavWriter.h"
#include "tests/engine/audio/AudioTestSupport.h"

using namespace audiotest;
using engine::AudioSource;

namespace {

// A sine that counts its time by the rate it is given, so it follows pitch and Doppler.
struct SineStream : engine::AudioStream {
    double hz, phase = 0;
    double seconds = 1e9; // ends after this long
    explicit SineStream(double f) : hz(f) {}
    bool read(float* out, size_t frames, double rate) override {
        for (size_t i = 0; i < frames; ++i) {
            out[2 * i] = out[2 * i + 1] = float(0.5 * std::sin(2 * std::numbers::pi * phase));
            phase += hz / rate;
            seconds -= 1 / rate;
        }
        return seconds > 0;
    }
};

struct Streams : AudioTest {
    // A listener at the origin and, on an object "Car" of its own, a spatial 500 Hz sine,
    // not yet playing.
    AudioSource& spatialSine(float minDistance) {
        engine().createObject("Ear").addComponent<engine::AudioListener>();
        auto& s = engine().createObject("Car").addComponent<AudioSource>();
        s.setStream(std::make_shared<SineStream>(500));
        s.spatial = true;
        s.minDistance = minDistance;
        return s;
    }
};

} // namespace

TEST_F(Streams, StreamPlaysAtItsVolumeAndPitchAndEndsWhenItSays) {
    auto& s = engine().createObject("Synth").addComponent<AudioSource>();
    auto stream = std::make_shared<SineStream>(400);
    stream->seconds = 0.5;
    s.setStream(stream);
    s.volume = 0.5f;
    s.pitch = 1.5f;
    s.play();
    frames(6, 0.05);
    EXPECT_NEAR(measuredHz(channel(0), 48000), 600, 3);
    EXPECT_NEAR(rms(channel(0)), 0.25 / std::sqrt(2.0), 0.01);
    frames(6, 0.05);
    EXPECT_FALSE(s.isPlaying()) << "the stream ended";
    frames(1, 0.05);
    EXPECT_EQ(peak(channel(0)), 0.f);
    s.setClip(std::make_shared<const engine::AudioClip>(engine::synth::sine(300, 1)));
    EXPECT_EQ(s.stream(), nullptr) << "a clip replaces the stream";
}

TEST_F(Streams, PassingSpatialSourceIsPitchedUpThenDownByTheDopplerEffect) {
    auto& s = spatialSine(5.f);
    engine::GameObject& car = s.gameObject();
    s.doppler = 1.f;
    s.play();
    // 30 m/s past the listener along z, 3 m to its side.
    const double v = 30, dt = 0.02;
    std::vector<std::pair<double, double>> heard; // z, Hz
    for (int f = 0; f < 200; ++f) {
        const double z = -100 + v * dt * f;
        car.transform.localPosition = {3.f, 0.f, float(z)};
        frames(1, dt);
        if (f > 1 && std::fabs(z) > 20) heard.emplace_back(z, measuredHz(channel(0), 48000));
    }
    const double up = 500 * 343 / (343 - v), down = 500 * 343 / (343 + v);
    for (auto [z, hz] : heard) EXPECT_NEAR(hz, z < 0 ? up : down, 6) << "at z = " << z;
    EXPECT_NEAR(engine::dopplerShift({0, 0, 10}, {0, 0, 0}, {0, 0, 30}, 1.f), (343 + 30) / 343.f, 1e-4)
        << "a listener driving towards a standing source hears it higher";
    EXPECT_FLOAT_EQ(engine::dopplerShift({0, 0, 10}, {0, 0, -300}, {0, 0, 300}, 1.f), 2.f) << "kept within twice";
}

TEST_F(Streams, FarSpatialSourceFallsOffWithDistance) {
    auto& s = spatialSine(4.f);
    engine::GameObject& car = s.gameObject();
    s.play();
    double last = 1;
    for (float d : {2.f, 4.f, 16.f, 64.f, 200.f}) {
        car.transform.localPosition = {0.f, 0.f, d};
        frames(2, 0.02);
        const double level = rms(channel(0)) / (0.5 / std::sqrt(2.0));
        EXPECT_NEAR(level, std::min(1.f, 4.f / d), 0.02) << d << " m";
        EXPECT_LE(level, last + 1e-6);
        last = level;
    }
}

TEST_F(Streams, RecordingHoldsTheMixAsSixteenBitPcm) {
    const auto file = data.path() / "mix.wav";
    mixer->recordTo(std::make_unique<engine::WavWriter>(file, 48000, 2));
    auto& s = source(engine::synth::sine(440, 2.0, 0.5f), 1.f, 1.f, true);
    std::vector<float> played;
    for (int f = 0; f < 90; ++f) { // 1.5 s: the header was brought up to date on the way
        frames(1);
        const auto left = channel(0);
        played.insert(played.end(), left.begin(), left.end());
    }
    const auto midway = engine::AudioClip::loadFile(file, "mix.wav");
    EXPECT_EQ(midway->frames(), 48000u) << "a killed run leaves all but its last second";
    s.stop();
    EXPECT_TRUE(mixer->finishRecording());
    const auto clip = engine::AudioClip::loadFile(file, "mix.wav");
    ASSERT_EQ(clip->frames(), played.size());
    EXPECT_EQ(clip->channels(), 2);
    for (size_t i = 0; i < played.size(); i += 97) ASSERT_NEAR(clip->sample(i, 0), played[i], 1.f / 32000) << i;
    EXPECT_FALSE(mixer->finishRecording()) << "nothing left to finish";
    EXPECT_THROW(engine::WavWriter(data.path() / "no" / "such.wav", 48000, 2), engine::AudioError);
}
