// The desktop mixer: an SDL device when one opens, else the null device after one
// log line. SDL's driver is chosen per test through SDL_AUDIODRIVER: "dummy" is a
// device without a sound card; an unknown name is a machine without any.
#include <cstdlib>

#include "tests/engine/audio/AudioTestSupport.h"

using namespace audiotest;

namespace {

struct Desktop : ::testing::Test {
    t2test::TestAssets assets;
    t2test::TempDir data;
    std::unique_ptr<engine::Engine> game;
    engine::AudioMixer* mixer = nullptr;

    void open(const char* driver) {
        setenv("SDL_AUDIODRIVER", driver, 1);
        engine::EngineConfig config;
        config.assetsDir = assets.path();
        config.dataDir = data.path();
        game = std::make_unique<engine::Engine>(config);
        mixer = &engine::installAudio(*game, false);
    }
    ~Desktop() override {
        game.reset();
        unsetenv("SDL_AUDIODRIVER");
    }
    engine::AudioSource& horn() {
        auto& s = game->createObject("Horn").addComponent<engine::AudioSource>();
        s.clip = "Sounds/Horn";
        s.loop = true;
        s.play();
        return s;
    }
};

} // namespace

TEST_F(Desktop, WithoutASoundCardFallsBackToTheNullDeviceWithOneLogLine) {
    LogLines logs;
    open("no-such-driver");
    EXPECT_FALSE(mixer->deviceOpen()) << "nothing is opened before the first frame";
    horn();
    for (int i = 0; i < 5; ++i) game->runFrame(0.01);
    EXPECT_FALSE(mixer->deviceOpen());
    int lines = 0;
    for (auto& l : logs.lines) lines += l.find("no sound device") != std::string::npos;
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(mixer->framesMixed(), 2400u) << "the null device keeps the game clock";
    EXPECT_GT(peak(mixer->lastOutput()), 0.1f);
}

TEST_F(Desktop, OpenDeviceIsFedTheMixAheadOfTheSpeaker) {
    open("dummy");
    auto& s = horn();
    game->runFrame(0.005);
    ASSERT_TRUE(mixer->deviceOpen()) << "SDL's dummy driver always opens";
    EXPECT_GE(mixer->lastOutput().size(), 2048u * 2) << "the first frame queues a little more than it lasted";
    for (int i = 0; i < 20; ++i) game->runFrame(0.01);
    EXPECT_TRUE(s.isPlaying());
    EXPECT_GT(peak(mixer->lastOutput()), 0.1f);
    EXPECT_GE(mixer->framesMixed(), 240u + 20u * 480u);
}
