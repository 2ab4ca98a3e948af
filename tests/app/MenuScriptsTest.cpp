// The shipped menu scripts played headless on a fresh data folder, as a player's taps:
// choosing the Volga makes the next test-ground run drive the Volga, and switching the
// language through the options turns every label Russian and saves "Lang".
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/audio/AudioClip.h"
#include "engine/prefs/PlainStore.h"
#include "tests/support/TestEngine.h"

namespace {

using t2test::slurp;

std::string script(const char* name) { return std::string(T2_SOURCE_DIR) + "/assets/scripts/" + name; }

// Plays a script in a scene; returns the dumped lines (scene first, then the labels).
std::vector<nlohmann::json> play(const std::string& scene, const std::string& file, const t2test::TempDir& data,
                                 const std::string& extra = "") {
    const auto out = data.path() / "out.txt";
    const std::string cmd = std::string(T2_BINARY) + " --headless --scene " + scene + " --script " + file +
                            " --dump-ui --data-dir " + data.path().string() + " " + extra + " >" + out.string() +
                            " 2>/dev/null";
    const int status = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
    std::vector<nlohmann::json> lines;
    std::istringstream in(slurp(out));
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    return lines;
}

// Writes a script of taps on the named elements, one a second from `first` seconds on,
// then quits a second after the last or at quitAt, whichever is later.
std::string taps(const t2test::TempDir& data, const std::vector<std::string>& elements, double quitAt = 0.0,
                 double first = 1.0) {
    static int n = 0;
    const auto file = data.path() / ("taps" + std::to_string(n++) + ".t2play");
    std::ofstream out(file);
    double at = first;
    for (const std::string& e : elements) {
        out << "at " << at << " pointer down element \"" << e << "\"\n";
        out << "at " << at + 0.1 << " pointer up element \"" << e << "\"\n";
        at += 1.0;
    }
    out << "at " << std::max(at + 1.0, quitAt) << " quit\n";
    return file.string();
}

std::string textOf(const std::vector<nlohmann::json>& lines, const std::string& object) {
    for (const auto& l : lines)
        if (l.value("object", "") == object) return l["text"];
    return "<no label " + object + ">";
}

bool hasText(const std::vector<nlohmann::json>& lines, const std::string& text) {
    for (const auto& l : lines)
        if (l.contains("text") && l["text"] == text) return true;
    return false;
}

TEST(MenuScripts, ChoosingTheVolgaMakesTheTestGroundDriveIt) {
    t2test::TempDir data;
    const auto menu = play("menu", script("menu-select-volga.t2play"), data);
    ASSERT_FALSE(menu.empty());
    EXPECT_EQ(menu[0]["scene"], "menu");
    EXPECT_TRUE(hasText(menu, "Drive")) << "and the script came back to the main page";

    const auto run = play("polygon", script("polygon-full-throttle.t2play"), data);
    ASSERT_FALSE(run.empty());
    EXPECT_EQ(run[0]["scene"], "polygon");
    const std::string log = slurp(data.path() / "t2.log");
    EXPECT_NE(log.find("playerCar:Volga"), std::string::npos) << log;
    EXPECT_EQ(log.find("playerCar:Niva"), std::string::npos);
    bool timed = false;
    for (const auto& l : run)
        if (l.value("object", "") == "la100kmh") timed = l["text"].get<std::string>().find(" s") != std::string::npos;
    EXPECT_TRUE(timed) << "the run was timed";
}

TEST(MenuScripts, SwitchingToRussianTurnsTheLabelsAndSavesIt) {
    t2test::TempDir data;
    const auto lines = play("menu", script("menu-language-ru.t2play"), data);
    EXPECT_TRUE(hasText(lines, "Качество картинки"));
    EXPECT_TRUE(hasText(lines, "Время суток")) << "the page's tab";
    EXPECT_TRUE(hasText(lines, "Русский")) << "the language button names the language now";
    for (const char* english : {"Picture quality", "Options", "Back", "Language"})
        EXPECT_FALSE(hasText(lines, english)) << english;
    EXPECT_EQ(engine::PlainStore(data.path() / "prefs.json").getString("Lang", ""), "RU");
}

TEST(MenuScripts, TheGarageButtonShowsTheBoardInTheMenusLanguageAndBackLeadsHome) {
    struct Case {
        std::vector<std::string> taps;
        const char* power;
        const char* back;
    } cases[] = {{{"Garage"}, "POWER:", "Back"}, // a first start: the English the menu showed
                 {{"Language", "Garage"}, "МОЩЬ:", "Назад"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.power);
        t2test::TempDir data;
        const auto garage = play("menu", taps(data, c.taps, 4.0), data);
        ASSERT_FALSE(garage.empty());
        EXPECT_EQ(garage[0]["scene"], "garage");
        for (const char* board : {"l2101", "l2106", "l2107", "l2115", "lUaz"})
            EXPECT_EQ(textOf(garage, board).rfind(c.power, 0), 0u) << board << ": " << textOf(garage, board);
        EXPECT_TRUE(hasText(garage, c.back));

        const auto home = play("garage", taps(data, {"BackButton"}, 3.0), data);
        ASSERT_FALSE(home.empty());
        EXPECT_EQ(home[0]["scene"], "menu");
    }
}

// Loudness of the left channel between two moments of the run.
double rms(const engine::AudioClip& wav, double from, double to) {
    const size_t a = size_t(from * wav.sampleRate()), b = std::min(size_t(to * wav.sampleRate()), wav.frames());
    double sum = 0.0;
    for (size_t i = a; i < b; ++i) sum += double(wav.sample(i, 0)) * wav.sample(i, 0);
    return b > a ? std::sqrt(sum / double(b - a)) : 0.0;
}

TEST(MenuScripts, TheMenuPlaysMusicAndTheMusicButtonStepsItsVolume) {
    t2test::TempDir data;
    const auto wav = data.path() / "menu.wav";
    // From the saved step 2: taps at 1 s, 2 s and 3 s make it 3, then 0 (silent), then 1.
    const auto lines = play("menu", taps(data, {"Music", "Music", "Music"}), data, "--audio-out " + wav.string());
    const auto clip = engine::AudioClip::loadFile(wav, "menu.wav");
    ASSERT_TRUE(clip);
    const double two = rms(*clip, 0.3, 1.0), three = rms(*clip, 1.3, 2.0), none = rms(*clip, 2.3, 3.0),
                 one = rms(*clip, 3.3, 4.0);
    // The car on show idles under the music, so silence is its note alone.
    EXPECT_GT(three, two);
    EXPECT_GT(two, one);
    EXPECT_GT(one, none);
    EXPECT_LT(none, two / 2) << "music is heard at the saved step, and gone at step 0";
    const std::string name = textOf(lines, "TrackName");
    EXPECT_EQ(name.rfind("track", 0), 0u) << "the track's name on its label: " << name;
}

TEST(MenuScripts, TheAdButtonShowsAHouseAd) {
    t2test::TempDir data;
    // The scheduler loads an ad ahead of time (a second); the tap at 3 s shows it.
    const auto lines = play("menu", taps(data, {"Adware"}, 5.0, 3.0), data);
    bool card = false;
    for (const auto& l : lines) card = card || l.value("object", "").rfind("HouseAd", 0) == 0;
    EXPECT_TRUE(card) << "the card is on screen";
    EXPECT_NE(slurp(data.path() / "t2.log").find("HouseAds: showing"), std::string::npos);
}

} // namespace
