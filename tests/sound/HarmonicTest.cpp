// The engine harmonics: a half sine of volume across their band of revs, gated by the
// throttle or the limiter, and pitched by the engine speed.
#include <gtest/gtest.h>

#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "sound/EngineAudioHarmonic.h"
#include "tests/support/TestEngine.h"

using sound::EngineAudioHarmonic;

namespace {

// Each test gets its own engine with audio installed and one object to carry the harmonic. The car
// belongs to the engine, so the pointer holds only as long as that engine does.
struct Harmonics : ::testing::Test {
    t2test::TestEngine engine;
    engine::GameObject* car = nullptr;
    Harmonics() {
        engine::installAudio(*engine, true);
        car = &engine->createObject("Car");
    }
    // Fills in the settings before Init, then hands the harmonic back by value. With volume 1 the
    // source's volume reads directly as curve times gate, and pitch 2 shows that the factor is
    // multiplied in.
    EngineAudioHarmonic make(EngineAudioHarmonic::EngineHarmonicPlayCondition condition, float lo = 2000.f,
                             float hi = 4000.f) {
        EngineAudioHarmonic h;
        h.sound = "Sounds/Engine/tone100";
        h.minRPM = lo;
        h.maxRPM = hi;
        h.volume = 1.f;
        h.pitch = 2.f;
        h.playCondition = condition;
        h.Init(*car, "Harmonic");
        return h;
    }
};

} // namespace

TEST_F(Harmonics, FadeInAndOutAcrossTheBand) {
    EngineAudioHarmonic h = make(EngineAudioHarmonic::ehpsEnyway);
    ASSERT_NE(h.source, nullptr);
    EXPECT_FLOAT_EQ(h.rpm_delta, 2000.f);
    EXPECT_TRUE(h.source->isPlaying()) << "plays at once";
    struct Case {
        float rpm, volume;
    } cases[] = {{1000, 0}, {2000, 0}, {2500, 0.7071f}, {3000, 1}, {3500, 0.7071f}, {4000, 0}, {5000, 0}};
    // The curve is sin(pi x (rpm - 2000) / 2000) inside the band and zero outside it: 2500 rpm is
    // a quarter of the way, so sin 45° = 0.7071, and 3000 is the peak. The pitch there is 2 x 3000
    // / 6000 = 1.
    for (const Case& c : cases) {
        h.SetHarmonic(c.rpm, 6000, c.rpm / 6000, false, false);
        EXPECT_NEAR(h.source->volume, c.volume, 1e-3) << c.rpm << " rpm";
        EXPECT_FLOAT_EQ(h.source->pitch, 2.f * c.rpm / 6000) << "pitch x factor";
    }
}

TEST_F(Harmonics, PlayConditionsGateTheVolume) {
    struct Case {
        EngineAudioHarmonic::EngineHarmonicPlayCondition condition;
        bool accel, limiter;
        bool heard;
    } cases[] = {
        {EngineAudioHarmonic::ehpsAccelPressed, true, false, true},
        {EngineAudioHarmonic::ehpsAccelPressed, false, false, false},
        {EngineAudioHarmonic::ehpsAccelReleased, true, false, false},
        {EngineAudioHarmonic::ehpsAccelReleased, false, true, true},
        {EngineAudioHarmonic::ehpsEnyway, false, false, true},
        {EngineAudioHarmonic::ehpsLimiter, true, false, false},
        {EngineAudioHarmonic::ehpsLimiter, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "condition " << c.condition << " accel " << c.accel << " limiter "
                                        << c.limiter);
        EngineAudioHarmonic h = make(c.condition);
        // 3000 rpm is the middle of the band, where the curve is 1, so the volume shows the gate
        // alone.
        h.SetHarmonic(3000, 6000, 0.5f, c.accel, c.limiter);
        EXPECT_FLOAT_EQ(h.v, c.heard ? 1.f : 0.f);
        EXPECT_NEAR(h.source->volume, c.heard ? 1.f : 0.f, 1e-3);
    }
}

TEST_F(Harmonics, WithoutASourceNothingHappens) {
    EngineAudioHarmonic h;
    h.minRPM = 2000;
    h.maxRPM = 4000;
    // Init was never called, so the source is null; v stays 0 although the throttle and limiter
    // are both on.
    h.SetHarmonic(3000, 6000, 0.5f, true, true); // no source, no crash, no gate change
    EXPECT_FLOAT_EQ(h.v, 0.f);
}
