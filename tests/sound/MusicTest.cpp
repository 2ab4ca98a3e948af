// The music player on "Tracker" and the spectrum display: the four saved volume steps,
// random tracks one after the other, the scrolling track name, and the bars.
#include <gtest/gtest.h>

#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/Synth.h"
#include "engine/core/GameObject.h"
#include "engine/prefs/EncryptedStore.h"
#include "engine/widgets/RectTransform.h"
#include "engine/widgets/Text.h"
#include "sound/AudioFx.h"
#include "sound/AudioTrack.h"
#include "tests/support/TestEngine.h"

using sound::AudioFx;
using sound::AudioTrack;

namespace {

// Each test starts from a fresh engine and data folder, so no saved volume carries over from
// another test. The mixer pointer belongs to the engine made here and must not be used after
// engine.restart().
struct Music : ::testing::Test {
    t2test::TestEngine engine;
    engine::AudioMixer* mixer = nullptr;
    Music() { mixer = &engine::installAudio(*engine, true); }

    // A track of its own under Sounds/Music/.
    void track(const std::string& name, double seconds) {
        mixer->putClip("Sounds/Music/" + name,
                       std::make_shared<const engine::AudioClip>(engine::synth::sine(300, seconds, 0.5f)));
    }
    // The track list is set before a frame runs, because the player loads its first track from it
    // during the frames. The returned reference lives as long as the engine's object.
    AudioTrack& tracker(std::vector<std::string> tracks) {
        auto& t = engine->createObject("Tracker").addComponent<AudioTrack>();
        t.tracks = std::move(tracks);
        return t;
    }
};

} // namespace

TEST_F(Music, VolumeStepsFromTwoGoFullSilentThenOneThirdAndAreSaved) {
    track("a", 5);
    AudioTrack& t = tracker({"a"});
    engine.frames(1);
    ASSERT_NE(t.source(), nullptr);
    EXPECT_EQ(t.volume, 2) << "the default";
    EXPECT_FLOAT_EQ(t.source()->volume, 2.f / 3.f);
    // From the default 2 the step goes to 3, wraps to 0 and then reaches 1; the level is step / 3.
    for (auto [step, level] : {std::pair{3, 1.f}, {0, 0.f}, {1, 1.f / 3.f}}) {
        t.SwitchVolume();
        EXPECT_EQ(t.volume, step);
        EXPECT_FLOAT_EQ(t.source()->volume, level);
        // The fallback of -1 is no valid step, so a step that was never saved fails here, even
        // step 0.
        EXPECT_EQ(engine->securePrefs().getInt(sound::kVolumeKey, -1), step);
    }
    // This destroys the old engine and its objects, so t is dead from here on and a new tracker
    // has to be made.
    engine.restart(); // the step is read back on the next start
    AudioTrack& again = tracker({"a"});
    engine.frames(1);
    EXPECT_EQ(again.volume, 1);
    EXPECT_FLOAT_EQ(again.source()->volume, 1.f / 3.f);
}

TEST_F(Music, PlaysRandomTracksOneAfterTheOther) {
    track("short1", 0.5);
    track("short2", 0.5);
    AudioTrack& t = tracker({"short1", "short2"});
    engine.frames(2);
    ASSERT_TRUE(t.source()->isPlaying()) << "the first track starts on the first frame after the start";
    EXPECT_TRUE(t.TrackName == "short1" || t.TrackName == "short2") << t.TrackName;
    // The switch time is the game time at which the half-second track ends; the tolerance is a
    // little over one frame (0.0167 s).
    EXPECT_NEAR(t.min_switch_time, engine->time().gameTime + 0.5, 0.02);
    int started = 0;
    for (int f = 0; f < 180; ++f) {
        const double before = t.min_switch_time;
        engine.frames(1);
        // A start is counted by the change of switch time, not by the name, since the random
        // choice may pick the same track twice running.
        if (t.min_switch_time != before) ++started;
        EXPECT_TRUE(t.source()->isPlaying() || f == 179 || t.min_switch_time >= engine->time().gameTime)
            << "never a silent gap longer than a frame";
    }
    // Six such tracks would fill the 180 frames exactly; asking for four leaves room for the
    // frames lost at each change.
    EXPECT_GE(started, 4) << "3 s of half-second tracks";
    const std::string before = t.TrackName;
    t.SwitchTrack();
    EXPECT_TRUE(t.source()->isPlaying());
    // No frame has run since SwitchTrack, so the position is still zero.
    EXPECT_NEAR(t.source()->time(), 0.0, 1e-9) << "a new track from its start";
}

TEST_F(Music, TrackNameScrollsFifteenCharactersAtATime) {
    struct Case {
        std::string name;
        std::vector<std::string> shown; // the label's texts in turn
    } cases[] = {
        {"TenLetters", {"TenLetters"}},
        {"TwentyLettersOfName", // 19: scrolls through 5 positions
         {"TwentyLettersOf", "wentyLettersOfN", "entyLettersOfNa", "ntyLettersOfNam", "tyLettersOfName",
          "TwentyLettersOf"}},
        {"TwentyCharactersName", // 20: through 6 positions, then from the start again
         {"TwentyCharacter", "wentyCharacters", "entyCharactersN", "ntyCharactersNa", "tyCharactersNam",
          "yCharactersName", "TwentyCharacter"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An engine for each case, so that the label and the scroll position start anew.
        t2test::TestEngine fresh;
        engine::installAudio(*fresh, true)
            .putClip("Sounds/Music/" + c.name,
                     std::make_shared<const engine::AudioClip>(engine::synth::sine(300, 30, 0.5f)));
        auto& label = fresh->createObject("Label").addComponent<engine::Text>();
        auto& t = fresh->createObject("Tracker").addComponent<AudioTrack>();
        t.tracks = {c.name};
        t.audioText = &label;
        std::vector<std::string> seen; // each new text of the label
        // Six seconds of frames against a 30 s clip: the track does not end meanwhile, so the
        // label changes by scrolling alone.
        for (int f = 0; f < 60 * 6; ++f) {
            fresh.frames(1);
            // Empty until the first track is loaded, on the frame after the first.
            if (!label.text.empty() && (seen.empty() || seen.back() != label.text)) seen.push_back(label.text);
        }
        // Scrolling goes on past the listed texts, so the surplus is cut off. Too few texts still
        // fail, as the list is then only as long as what was seen.
        seen.resize(std::min(seen.size(), c.shown.size()));
        EXPECT_EQ(seen, c.shown);
        if (c.name.size() <= sound::kShownNameChars) { EXPECT_EQ(t.txtStart, 1) << "the start never moves on"; }
    }
}

TEST_F(Music, SpectrumBarsFollowTheMusic) {
    track("sine", 5);
    auto& fxObject = engine->createObject("Spectrum");
    AudioFx& fx = fxObject.addComponent<AudioFx>();
    // Sixteen children in order, one for each entry expected in fx.images; the width of 4 is there
    // to show that only the height is written.
    for (int i = 0; i < 16; ++i) {
        auto& bar = engine->createObject("Bar" + std::to_string(i));
        bar.setParent(&fxObject, false);
        bar.addComponent<engine::RectTransform>().sizeDelta = {4.f, 0.f};
    }
    AudioTrack& t = tracker({"sine"});
    t.Audio_fx = &fx;
    // A 1500 Hz tone sits on bin 4 (375 Hz a bin), where it reads half its amplitude.
    mixer->putClip("Sounds/Music/sine",
                   std::make_shared<const engine::AudioClip>(engine::synth::sine(1500, 5, 0.6f * 1.5f)));
    engine.frames(3);
    ASSERT_EQ(fx.images.size(), 16u);
    EXPECT_EQ(fx.source, t.source());
    // 0.9 x 2/3 = 0.6, so bin 4 reads half of that, 0.3.
    const float played = 0.9f * 2.f / 3.f; // the clip at volume step 2
    // The RMS of a sine is its amplitude over the root of 2: 0.6 / 1.414 = 0.424.
    EXPECT_NEAR(fx.RmsValue, played / std::sqrt(2.f), 0.01f);
    // Decibels are taken against a reference of 0.1: 20 x log10(4.24) is about 12.6.
    EXPECT_NEAR(fx.DbValue, 20.f * std::log10(played / std::sqrt(2.f) / 0.1f), 0.2f);
    EXPECT_NEAR(fx.PitchValue, 1500.f, 1.f);
    EXPECT_FLOAT_EQ(fx.images[0]->sizeDelta.y, 0.f) << "bar 0 is always flat";
    EXPECT_FLOAT_EQ(fx.images[4]->sizeDelta.y, 40.f) << "0.3 x 4 x 70, capped at 40";
    // Two bins away from the tone almost nothing is left, so the energy has not spread over the
    // bars.
    EXPECT_LT(fx.images[2]->sizeDelta.y, 1.f);
    EXPECT_FLOAT_EQ(fx.images[4]->sizeDelta.x, 4.f) << "width unchanged";
}

TEST_F(Music, BuiltInTunesPlayAsTheyAreMadeAndLastTheirLength) {
    // No clip is put under this name, so the player has to fall back on the built-in tune. Tune
    // numbers count from zero: track2 is number 1.
    AudioTrack& t = tracker({"track2"});
    engine.frames(2);
    ASSERT_TRUE(t.source()->isPlaying());
    EXPECT_NE(t.source()->stream(), nullptr) << "made block by block, not all at once";
    EXPECT_NEAR(t.min_switch_time - engine->time().gameTime, engine::synth::builtinTrackLength(1), 0.05);
    engine.frames(60);
    // 4800 samples are the last 0.1 s at 48 kHz, taken after a second of play.
    std::vector<float> heard(4800);
    t.source()->getOutputData(heard, 0);
    double sum = 0;
    for (float x : heard) sum += double(x) * x;
    EXPECT_GT(std::sqrt(sum / 4800), 0.02) << "the tune is heard";
    // The same notes as the whole track made at once.
    double seconds = 0;
    auto tune = engine::synth::builtinTune("Sounds/Music/track2", seconds);
    ASSERT_NE(tune, nullptr);
    // 4800 frames of two interleaved channels.
    std::vector<float> block(4800 * 2);
    EXPECT_TRUE(tune->read(block.data(), 4800, 48000));
    // Uses the length that builtinTune wrote into seconds, so both are made for the same duration.
    const auto whole = engine::synth::musicTrack(1, seconds);
    // Compared for exact equality, not within a tolerance; ASSERT stops at the first sample that
    // differs.
    for (size_t i = 0; i < block.size(); ++i) ASSERT_EQ(block[i], whole.samples()[i]) << i;
    EXPECT_EQ(engine::synth::builtinTune("Sounds/Music/other", seconds), nullptr);
}
