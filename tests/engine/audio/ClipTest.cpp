// Clips by resource path: WAV files, Ogg files, built-in recipes, and the errors for
// the missing and the malformed.
#include "tests/engine/audio/AudioTestSupport.h"
#include "tests/engine/audio/SineOgg.h"

using namespace audiotest;
using engine::AudioError;
using engine::AudioSource;

using Clips = AudioTest;

TEST_F(Clips, Pcm16WavLoadsWithItsLengthRateAndSamples) {
    struct Case {
        int channels, rate;
        size_t frames;
    } cases[] = {{1, 22050, 8000}, {2, 44100, 4410}, {1, 48000, 1}};
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channels << " channels at " << c.rate);
        std::vector<int16_t> pcm(c.frames * size_t(c.channels));
        for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = int16_t((int(i) * 997) % 65536 - 32768);
        const std::string path = "Sounds/test" + std::to_string(n++);
        assets.writeFile("resources/" + path + ".wav", wav16(pcm, c.channels, c.rate));
        auto clip = mixer->loadClip(path);
        EXPECT_EQ(clip->channels(), c.channels);
        EXPECT_EQ(clip->sampleRate(), c.rate);
        ASSERT_EQ(clip->frames(), c.frames);
        EXPECT_NEAR(clip->length(), double(c.frames) / c.rate, 1e-9);
        for (size_t i = 0; i < pcm.size(); ++i) ASSERT_NEAR(clip->samples()[i], pcm[i] / 32768.f, 1e-6f) << i;
        EXPECT_EQ(mixer->loadClip(path + ".wav"), mixer->loadClip(path + ".wav")) << "loaded once, then shared";
    }
}

TEST_F(Clips, OggLoadsWithItsLengthAndPlaysItsTone) {
    const std::string ogg = fromBase64(kSineOggBase64);
    assets.writeFile("resources/Sounds/sine.ogg", ogg);
    auto clip = mixer->loadClip("Sounds/sine");
    EXPECT_EQ(clip->channels(), 1);
    EXPECT_EQ(clip->sampleRate(), 22050);
    EXPECT_EQ(clip->frames(), 11025u);
    EXPECT_NEAR(rms(clip->samples()), 0.49f / std::sqrt(2.f), 0.02f);
    EXPECT_NEAR(measuredHz(clip->samples(), 22050), 441.0, 1.0);

    // A cut-off file is an error, not a crash or a half clip.
    assets.writeFile("resources/Sounds/cut.ogg", ogg.substr(0, ogg.size() / 3));
    EXPECT_THROW(mixer->loadClip("Sounds/cut"), AudioError);
}

TEST_F(Clips, WavAtAnotherRatePlaysAtItsOwnSpeed) {
    std::vector<int16_t> pcm(22050); // one second at 22.05 kHz, 441 Hz
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = int16_t(16000 * std::sin(2 * 3.14159265358979 * 441.0 * double(i) / 22050.0));
    assets.writeFile("resources/Sounds/slow.wav", wav16(pcm, 1, 22050));
    auto& s = engine().createObject("Player").addComponent<AudioSource>();
    s.clip = "Sounds/slow";
    s.play();
    frames(1, 0.1);
    std::vector<float> out(4800);
    s.getOutputData(out, 0);
    EXPECT_NEAR(measuredHz(out, 48000), 441.0, 2.0);
    frames(9, 0.1);
    frames(1, 0.02);
    EXPECT_FALSE(s.isPlaying()) << "a one-second clip is over after a second, whatever its rate";
}

TEST_F(Clips, MissingAndMalformedFilesAreClearErrors) {
    assets.writeFile("resources/Sounds/broken.wav", "RIFF\x10\0\0\0WAVEjunkjunk");
    assets.writeFile("resources/Sounds/broken.ogg", "OggS not really a vorbis stream");
    assets.writeFile("resources/Sounds/empty.ogg", "");
    assets.writeFile("resources/Sounds/empty.wav", "");
    struct Case {
        const char* path;
        const char* says;
    } cases[] = {{"Sounds/nothing", "Sounds/nothing: no sound of that name"},
                 {"Sounds/broken", "broken.wav: not a readable WAV"},
                 {"Sounds/broken.ogg", "broken.ogg: not a readable Ogg Vorbis"},
                 {"Sounds/empty.ogg", "empty.ogg: not a readable Ogg Vorbis"},
                 {"Sounds/empty", "empty.wav: not a readable WAV"},
                 {"../outside", "not a plain relative"},
                 {"Sounds/Engine/toneX", "no sound of that name"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        try {
            mixer->loadClip(c.path);
            ADD_FAILURE() << "loaded";
        } catch (const AudioError& e) { EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what(); }
    }
}

TEST_F(Clips, SourceWithAMissingClipLogsAndStaysSilent) {
    LogLines logs;
    auto& s = engine().createObject("Radio").addComponent<AudioSource>();
    s.clip = "Sounds/Music/nothing";
    s.play();
    EXPECT_FALSE(s.isPlaying());
    EXPECT_TRUE(logs.has("Radio"));
    EXPECT_TRUE(logs.has("Sounds/Music/nothing"));
    frames(2);
    EXPECT_EQ(peak(channel(0)), 0.f);
}

TEST_F(Clips, SceneFileSourcesReadTheirFieldsAndPlayOnAwake) {
    assets.writeScene("garage", nlohmann::json::parse(R"({"objects": [
        {"name": "Ear", "components": [{"type": "AudioListener"}]},
        {"name": "Idle", "position": [0, 0, 2], "components": [{"type": "AudioSource", "clip": "Sounds/Engine/tone60",
            "loop": true, "volume": 0.5, "pitch": 1.5, "playOnAwake": true, "spatial": true, "minDistance": 2, "maxDistance": 50}]},
        {"name": "Horn", "components": [{"type": "AudioSource", "clip": "Sounds/Horn"}]}
    ]})"));
    engine().loadSceneNow("garage");
    auto* idle = engine().find("Idle")->getComponent<AudioSource>();
    auto* horn = engine().find("Horn")->getComponent<AudioSource>();
    ASSERT_TRUE(idle && horn);
    EXPECT_TRUE(idle->loop);
    EXPECT_FLOAT_EQ(idle->volume, 0.5f);
    EXPECT_FLOAT_EQ(idle->pitch, 1.5f);
    EXPECT_TRUE(idle->spatial);
    EXPECT_FLOAT_EQ(idle->minDistance, 2.f);
    EXPECT_FLOAT_EQ(idle->maxDistance, 50.f);
    EXPECT_TRUE(idle->isPlaying());
    EXPECT_FALSE(horn->isPlaying());
    frames(120);
    EXPECT_TRUE(idle->isPlaying());
    EXPECT_GT(peak(channel(0)), 0.1f);
    horn->play();
    frames(30);
    EXPECT_TRUE(horn->isPlaying());
    frames(30);
    EXPECT_FALSE(horn->isPlaying()) << "the horn is 0.8 s long";
}
