// A whole drive heard through --audio-out: the full-throttle run on the test ground,
// headless, written to a WAV file exactly as long as the run, and what the file holds:
// the engine note rising through each gear and dropping at each shift.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <fstream>
#include <regex>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/audio/AudioClip.h"
#include "engine/prefs/EncryptedStore.h"
#include "sound/AudioTrack.h"
#include "tests/sound/SoundAnalysis.h"
#include "tests/support/TestEngine.h"

using namespace soundtest;

namespace {

const std::string kScript = std::string(T2_SOURCE_DIR) + "/assets/scripts/polygon-full-throttle.t2play";

using t2test::slurp;

// The music off, so that the file holds the car alone.
void musicOff(const t2test::TempDir& data) {
    const auto settings = nlohmann::json::parse(slurp(std::string(T2_SOURCE_DIR) + "/assets/config/settings.json"));
    engine::EncryptedStore store(data.path() / "progress.t2s", settings["prefs"]["encryption_key"].get<std::string>());
    store.setInt(sound::kVolumeKey, 0);
    store.save();
}

struct Heard {
    int exitCode = -1;
    double gameSeconds = 0; // the run's game time, from its log
    std::shared_ptr<const engine::AudioClip> wav;
    std::vector<float> left;
    std::string err;
};

Heard drive(const std::string& car, const t2test::TempDir& data, const std::string& extra = "") {
    const auto wav = data.path() / "run.wav", err = data.path() / "err.txt";
    const std::string cmd = std::string(T2_BINARY) + " --headless --scene polygon --car " + car + " --script " +
                            kScript + " --data-dir " + data.path().string() + " --audio-out " + wav.string() + " " +
                            extra + " >/dev/null 2>" + err.string();
    const int status = std::system(cmd.c_str());
    Heard h;
    h.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    h.err = slurp(err);
    std::smatch m;
    const std::string log = slurp(data.path() / "t2.log");
    if (std::regex_search(log, m, std::regex(R"(run ended after \d+ frames, ([0-9.]+) s of game time)")))
        h.gameSeconds = std::stod(m[1].str());
    if (std::filesystem::exists(wav)) {
        h.wav = engine::AudioClip::loadFile(wav, "run.wav");
        for (size_t i = 0; i < h.wav->frames(); ++i) h.left.push_back(h.wav->sample(i, 0));
    }
    return h;
}

// The note's fundamental every 0.1 s (0 where none is heard), from 8 kHz samples.
std::vector<double> pitchTrack(const std::vector<float>& left, double fromSeconds, double toSeconds) {
    const auto low = decimate(left, 6);
    std::vector<double> track;
    for (double t = fromSeconds; t < toSeconds; t += 0.1)
        track.push_back(fundamentalHz(low, size_t(t * 8000), 1600, 8000, 25, 500));
    return track;
}

std::string show(const std::vector<double>& track) {
    std::ostringstream out;
    for (size_t i = 0; i < track.size(); ++i) out << (i % 10 ? " " : "\n") << int(track[i]);
    return out.str();
}

// The shifts: where the pitch falls by more than a sixth within a second (indices of
// the lowest reading after each fall).
std::vector<size_t> drops(const std::vector<double>& track) {
    std::vector<size_t> at;
    for (size_t i = 0; i + 10 < track.size(); ++i) {
        if (track[i] <= 0 || (!at.empty() && i < at.back() + 10)) continue;
        size_t low = i;
        for (size_t k = i + 1; k <= i + 10; ++k)
            if (track[k] > 0 && track[k] < track[low]) low = k;
        if (track[low] < track[i] * 5 / 6) {
            while (low + 1 < track.size() && track[low + 1] > 0 && track[low + 1] <= track[low]) ++low;
            at.push_back(low);
        }
    }
    return at;
}

} // namespace

TEST(RunSound, FullThrottleRunIsHeardWholeAndItsNoteFollowsTheGears) {
    t2test::TempDir data;
    musicOff(data);
    const Heard h = drive("Vaz2107", data);
    ASSERT_EQ(h.exitCode, 0) << h.err;
    ASSERT_TRUE(h.wav);
    EXPECT_EQ(h.wav->sampleRate(), 48000);
    EXPECT_EQ(h.wav->channels(), 2);
    ASSERT_GT(h.gameSeconds, 48.0);
    EXPECT_NEAR(double(h.wav->frames()), h.gameSeconds * 48000, 1.0) << "exactly the run's game time";

    // Not silent at any moment of the drive.
    for (double t = 1; t < 47; t += 1) EXPECT_GT(rms(h.left, size_t(t * 48000), size_t((t + 1) * 48000)), 0.01) << t;

    // From the start to the lift at 48 s: the note climbs in each gear and drops at each
    // change up, and every drop is followed by a climb again.
    const auto track = pitchTrack(h.left, 0.6, 47.5);
    const auto shifts = drops(track);
    ASSERT_GE(shifts.size(), 3u) << "first to fourth at least:" << show(track);
    for (size_t k = 0; k < shifts.size(); ++k) {
        const size_t from = shifts[k], to = k + 1 < shifts.size() ? shifts[k + 1] : track.size() - 1;
        ASSERT_GT(to, from + 5) << show(track);
        // The climb: the note at the end of the gear is well above where it landed.
        double landed = 0, top = 0;
        for (size_t i = from; i < from + 3; ++i) landed = std::max(landed, track[i]);
        for (size_t i = to - 4; i < to; ++i) top = std::max(top, track[i]);
        EXPECT_GT(top, landed * 1.15) << "gear " << k + 2 << " climbs:" << show(track);
    }
}

TEST(RunSound, EachCarHasItsOwnNote) {
    // The Oka's twin fires half as often as a four: at the same revs its note sits an
    // octave lower; the Volga's four and the Gelik's eight are above it.
    std::map<std::string, double> highest;
    for (const std::string car : {"Oka", "Volga", "Gelik"}) {
        t2test::TempDir data;
        musicOff(data);
        const Heard h = drive(car, data);
        ASSERT_EQ(h.exitCode, 0) << h.err;
        const auto track = pitchTrack(h.left, 0.6, 12);
        std::vector<double> sorted = track;
        std::sort(sorted.begin(), sorted.end());
        highest[car] = sorted[sorted.size() * 9 / 10]; // the top of its gears, not a stray reading
    }
    EXPECT_LT(highest["Oka"], 0.7 * highest["Volga"]);
    EXPECT_LT(highest["Volga"], highest["Gelik"]);
}

TEST(RunSound, AnUnwritableFileStopsTheRunBeforeItStarts) {
    t2test::TempDir data;
    const std::string cmd = std::string(T2_BINARY) + " --headless --scene polygon --frames 2 --data-dir " +
                            data.path().string() + " --audio-out " + (data.path() / "no/such/dir.wav").string() +
                            " >/dev/null 2>" + (data.path() / "err.txt").string();
    const int status = std::system(cmd.c_str());
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_NE(slurp(data.path() / "err.txt").find("no/such/dir.wav"), std::string::npos);
}
