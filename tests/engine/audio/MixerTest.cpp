// The mixer into the null device: what a source plays, how loud, how fast, when it
// ends, and how sources add up.
#include "tests/engine/audio/AudioTestSupport.h"

using namespace audiotest;
using engine::AudioSource;
namespace synth = engine::synth;

using Mixer = AudioTest;

TEST_F(Mixer, NullDeviceMixesExactlyTheFrameTime) {
    frames(3, 0.01);
    EXPECT_EQ(mixer->lastOutput().size(), 480u * 2);
    EXPECT_EQ(mixer->framesMixed(), 1440u);
    frames(3, 1.0 / 60.0); // 800 frames each, the fraction carried over
    EXPECT_EQ(mixer->framesMixed(), 1440u + 2400u);
    EXPECT_FALSE(mixer->deviceOpen());
}

TEST_F(Mixer, SpectrumPeakAndLevelFollowFrequencyVolumeAndPitch) {
    // Bins are 375 Hz wide at 48 kHz (64 bins over 128 samples).
    struct Case {
        float hz, volume, pitch;
        int bin;
    } cases[] = {{440, 0.5f, 1, 1},  {440, 0.25f, 1, 1}, {1500, 0.5f, 1, 4},
                 {1500, 0.5f, 2, 8}, {440, 0.5f, 2, 2},  {3000, 0.4f, 0.5f, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.hz << " Hz, volume " << c.volume << ", pitch " << c.pitch);
        AudioSource& s = source(synth::sine(c.hz, 2.0), c.volume, c.pitch);
        frames(1, 0.1);
        std::vector<float> spectrum(64);
        s.getSpectrumData(spectrum, 0);
        EXPECT_EQ(peakBin(spectrum), c.bin);
        std::vector<float> out(4800);
        s.getOutputData(out, 0);
        EXPECT_NEAR(rms(out), c.volume / std::sqrt(2.f), 0.01f);
        EXPECT_NEAR(measuredHz(out, 48000), c.hz * c.pitch, c.hz * c.pitch * 0.005);
        EXPECT_EQ(channel(0), out) << "a lone quiet source is the mix";
        EXPECT_EQ(channel(1), out) << "a mono clip plays on both channels";
        s.stop();
    }
}

TEST_F(Mixer, BinCentredSineReadsHalfItsAmplitude) {
    AudioSource& s = source(synth::sine(1500, 1.0, 0.6f));
    frames(1);
    std::vector<float> spectrum(64);
    s.getSpectrumData(spectrum, 0);
    EXPECT_NEAR(spectrum[4], 0.3f, 1e-3f);
    EXPECT_NEAR(spectrum[3] + spectrum[5] + spectrum[0], 0.f, 1e-3f);
}

TEST_F(Mixer, NonLoopingClipStopsAtItsEndAndStopSilencesAtOnce) {
    AudioSource& once = source(synth::sine(500, 0.25), 0.5f);
    frames(14); // 0.233 s
    EXPECT_TRUE(once.isPlaying());
    EXPECT_NEAR(once.time(), 14 / 60.0, 1e-6);
    frames(1); // 0.25 s: the last sample went out in this frame
    EXPECT_FALSE(once.isPlaying());
    frames(1);
    EXPECT_EQ(peak(channel(0)), 0.f);

    AudioSource& looped = source(synth::sine(500, 0.25), 0.5f, 1.f, true);
    frames(40);
    EXPECT_TRUE(looped.isPlaying());
    EXPECT_GT(peak(channel(0)), 0.4f);
    looped.stop();
    frames(1);
    EXPECT_FALSE(looped.isPlaying());
    EXPECT_EQ(peak(channel(0)), 0.f) << "nothing of a stopped source is heard in the next frame";
    EXPECT_EQ(peak(channel(1)), 0.f);
}

TEST_F(Mixer, LoopPointIsSeamless) {
    // 1000 Hz over 0.1 s: a whole number of periods, so any step at the seam is the mixer's.
    // A sine's largest sample step is 2 pi f / rate times its amplitude.
    struct Case {
        engine::AudioClip clip;
        float pitch;
    } cases[] = {{synth::sine(1000, 0.1, 0.5f), 1.f},
                 {synth::sine(1000, 0.1, 0.5f), 1.37f},
                 {synth::engineTone(110), 1.f},
                 {synth::engineTone(47), 0.8f}};
    for (auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.clip.name() << " at pitch " << c.pitch);
        // The largest step inside the clip, then through several loops at the mixer.
        float inside = 0.f;
        for (size_t i = 1; i < c.clip.frames(); ++i)
            inside = std::max(inside, std::fabs(c.clip.samples()[i] - c.clip.samples()[i - 1]));
        AudioSource& s = source(c.clip, 1.f, c.pitch, true);
        std::vector<float> all;
        for (int f = 0; f < 60; ++f) {
            frames(1);
            const auto ch = channel(0);
            all.insert(all.end(), ch.begin(), ch.end());
        }
        float worst = 0.f;
        for (size_t i = 1; i < all.size(); ++i) worst = std::max(worst, std::fabs(all[i] - all[i - 1]));
        EXPECT_LE(worst, inside * std::max(1.f, c.pitch) * 1.01f + 1e-4f);
        EXPECT_TRUE(s.isPlaying());
        s.stop();
    }
}

TEST_F(Mixer, SourcesSumThenTheLimiterHoldsTheMixWithinOne) {
    AudioSource& a = source(synth::sine(440, 2.0), 0.3f);
    AudioSource& b = source(synth::sine(1500, 2.0), 0.2f);
    frames(1);
    std::vector<float> oa(800), ob(800);
    a.getOutputData(oa, 0);
    b.getOutputData(ob, 0);
    const auto mix = channel(0);
    for (size_t i = 0; i < mix.size(); ++i)
        ASSERT_FLOAT_EQ(mix[i], oa[i] + ob[i]) << "below the knee the mix is the sum";
    a.stop();
    b.stop();

    // Three full-scale sines in phase: a sum of 3.
    for (int i = 0; i < 3; ++i) source(synth::sine(440, 2.0), 1.f);
    frames(1, 0.1);
    const auto loud = channel(0);
    EXPECT_LE(peak(loud), 1.f);
    EXPECT_GT(peak(loud), 0.95f);
    for (float x : {-5.f, -1.f, -0.9f, 0.5f, 0.8f, 0.81f, 1.2f, 100.f}) {
        EXPECT_LE(std::fabs(engine::softLimit(x)), 1.f);
        EXPECT_LE(std::fabs(engine::softLimit(x)), std::fabs(x));
    }
    float previous = 0.f;
    for (float x = 0.05f; x < 2.f; x += 0.05f) {
        EXPECT_GT(engine::softLimit(x), previous) << "the limiter keeps the order of levels, at " << x;
        previous = engine::softLimit(x);
    }
    EXPECT_LT(engine::softLimit(1.f), 0.97f) << "a soft knee: full scale is already bent";
}

TEST_F(Mixer, SpatialSourcesFallOffWithDistanceAndPanToTheirSide) {
    engine().createObject("Ear").addComponent<engine::AudioListener>();
    struct Case {
        glm::vec3 at;
        float left, right;
    } cases[] = {{{0, 0, 0.5f}, 0.5f, 0.5f},
                 {{0, 0, 4}, 0.125f, 0.125f},
                 {{8, 0, 0}, 0.f, 0.0625f},
                 {{-2, 0, 0}, 0.25f, 0.f},
                 {{0, 0, 1000}, 0.5f / 500.f, 0.5f / 500.f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.at.x << " " << c.at.z);
        AudioSource& s = source(synth::sine(1500, 2.0), 0.5f);
        s.spatial = true;
        s.minDistance = 1.f;
        s.maxDistance = 500.f;
        s.gameObject().setPosition(c.at);
        frames(1);
        std::vector<float> l(800), r(800);
        s.getOutputData(l, 0);
        s.getOutputData(r, 1);
        EXPECT_NEAR(peak(l), c.left, 0.002f);
        EXPECT_NEAR(peak(r), c.right, 0.002f);
        s.stop();
    }
}

TEST_F(Mixer, OutputDataBeforePlayingIsSilentAndDisabledSourcesAreNotHeard) {
    AudioSource& s = source(synth::sine(440, 2.0), 0.5f);
    std::vector<float> out(128, 1.f);
    s.getOutputData(out, 0);
    EXPECT_EQ(peak(out), 0.f);
    frames(1);
    EXPECT_GT(peak(channel(0)), 0.4f);
    s.gameObject().setActive(false);
    frames(1);
    EXPECT_EQ(peak(channel(0)), 0.f);
    EXPECT_FALSE(s.isPlaying());
}
