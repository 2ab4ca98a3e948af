// A traffic car heard as it passes: an EngineSound with "spatial" on a car that has no
// drivetrain, driven past the listener as the highway moves it.
#include <gtest/gtest.h>

#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "sound/EngineSound.h"
#include "tests/sound/SoundAnalysis.h"
#include "tests/support/TestEngine.h"

using namespace soundtest;

TEST(TrafficSound, PassingCarIsLouderNearAndHigherComingThanGoing) {
    t2test::TestEngine engine;
    engine::AudioMixer& mixer = engine::installAudio(*engine, true);
    engine->createObject("Cam").addComponent<engine::AudioListener>();
    engine::GameObject& car = engine->createObject("TrafficCar");
    auto& sound = car.addComponent<sound::EngineSound>();
    sound.spatial = true;
    sound.cylinders = 4;

    // 25 m/s along z, 3 m to the side: the revs it is heard at follow its speed.
    const double v = 25, dt = 1.0 / 60.0;
    std::vector<float> left;
    std::vector<double> zs;
    for (int f = 0; f < 60 * 12; ++f) {
        const double z = -150 + v * dt * f;
        car.transform.localPosition = {3.f, 0.f, float(z)};
        engine.frames(1, dt);
        for (size_t i = 0; i < mixer.lastOutput().size(); i += 2) left.push_back(mixer.lastOutput()[i]);
        zs.push_back(z);
    }
    ASSERT_NE(sound.source(), nullptr);
    EXPECT_TRUE(sound.source()->spatial);
    EXPECT_NEAR(sound.readState().rpm, sound::kTrafficIdleRpm + sound::kTrafficRpmPerMps * 25.f, 1.f);
    EXPECT_FLOAT_EQ(sound.readState().speed, 0.f) << "no wind of its own";

    // Level and pitch around a point of its path (800 samples a frame).
    auto at = [&](double z, double& level, double& hz) {
        size_t frame = 0;
        while (frame + 1 < zs.size() && zs[frame] < z) ++frame;
        const auto low = decimate(left, 6);
        level = rms(left, frame * 800, frame * 800 + 9600);
        hz = fundamentalHz(low, frame * 800 / 6, 1600, 8000, 40, 400);
    };
    double farLevel, farHz, nearLevel, nearHz, comingLevel, comingHz, goingLevel, goingHz;
    at(-140, farLevel, farHz);
    at(-0.2, nearLevel, nearHz);
    at(-40, comingLevel, comingHz);
    at(40, goingLevel, goingHz);
    EXPECT_GT(nearLevel, 8 * farLevel);
    // 2500 rpm on a four is 83 Hz; 25 m/s shifts it by about 7 % each way.
    EXPECT_NEAR(comingHz, 83.3 * 343 / (343 - 25 * 40 / std::sqrt(40 * 40 + 9.0)), 3);
    EXPECT_NEAR(goingHz, 83.3 * 343 / (343 + 25 * 40 / std::sqrt(40 * 40 + 9.0)), 3);
    EXPECT_NEAR(comingLevel, goingLevel, 0.3 * comingLevel);
}
