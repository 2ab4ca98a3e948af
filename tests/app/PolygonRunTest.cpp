// The test ground played end to end by the shipped script, headless, as a player would:
// the labels the run leaves on screen, the best 0-100 time it saves, and a slower run
// that does not replace it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include <nlohmann/json.hpp>

#include "catalogue/SavedKeys.h"
#include "engine/prefs/EncryptedStore.h"
#include "modes/Measure.h"
#include "tests/support/TestEngine.h"

namespace {

struct PlayResult {
    int exitCode;
    std::string scene;                         // the scene the run ended in
    std::map<std::string, std::string> labels; // object name -> text
    std::string err;
};

using t2test::slurp;

PlayResult play(const std::string& args, const t2test::TempDir& data) {
    const auto out = data.path() / "out.txt", err = data.path() / "err.txt";
    const std::string cmd = std::string(T2_BINARY) + " --headless --scene polygon --dump-ui --data-dir " +
                            data.path().string() + " " + args + " >" + out.string() + " 2>" + err.string();
    const int status = std::system(cmd.c_str());
    PlayResult r{WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), {}, {}, slurp(err)};
    std::istringstream lines(slurp(out));
    for (std::string line; std::getline(lines, line);) {
        const auto j = nlohmann::json::parse(line); // every line is one JSON object
        if (j.contains("scene")) r.scene = j.at("scene").get<std::string>();
        else r.labels[j.at("object").get<std::string>()] = j.at("text").get<std::string>();
    }
    return r;
}

// The same run on the panel's pedals and through the named throttle and brake controls.
const std::string kScript = std::string(T2_SOURCE_DIR) + "/assets/scripts/polygon-full-throttle.t2play";
const std::string kButtonScript = std::string(T2_SOURCE_DIR) + "/assets/scripts/polygon-throttle-button.t2play";

float savedBest(const t2test::TempDir& data, float& check) {
    const auto settings = nlohmann::json::parse(slurp(std::string(T2_SOURCE_DIR) + "/assets/config/settings.json"));
    engine::EncryptedStore store(data.path() / "progress.t2s", settings["prefs"]["encryption_key"].get<std::string>());
    check = store.getFloat(bestTime::kCheckKey, -1.f);
    return store.getFloat(keys::kResult100, -1.f);
}

// The time on the best-time label, "My time: 07.45", or -1.
double myTime(const std::string& label) {
    std::smatch m;
    return std::regex_match(label, m, std::regex(R"(My time: (\d\d+\.\d\d))")) ? std::stod(m[1].str()) : -1.0;
}

// The number in a "prefix:12.34 s" label.
std::string seconds(const std::string& label) {
    std::smatch m;
    return std::regex_search(label, m, std::regex(R"(:(\d*\.\d\d) s$)")) ? m[1].str() : "";
}

TEST(PolygonRun, FullThrottleRunShowsItsResultsAndKeepsOnlyTheBestTime) {
    t2test::TempDir data;
    const PlayResult fast = play("--car Gelik --script " + kScript, data);
    ASSERT_EQ(fast.exitCode, 0) << fast.err;
    EXPECT_EQ(fast.err.find("error"), std::string::npos) << fast.err;
    EXPECT_EQ(fast.err.find("script line"), std::string::npos) << "every pedal was found: " << fast.err;
    EXPECT_EQ(fast.scene, "polygon") << "the car stopped short of the end wall";
    const auto& l = fast.labels;
    const std::regex time(R"(\d*\.\d\d s)");
    auto matches = [](const std::string& text, const std::string& prefix, const std::regex& value) {
        return text.rfind(prefix, 0) == 0 && std::regex_match(text.substr(prefix.size()), value);
    };
    EXPECT_TRUE(matches(l.at("la100kmh"), "Accel 0-100 km/h:", time)) << l.at("la100kmh");
    EXPECT_TRUE(matches(l.at("la150kmh"), "Accel 0-150 km/h:", time)) << l.at("la150kmh");
    EXPECT_TRUE(matches(l.at("la400m"), "Time 0-400 m:", time)) << l.at("la400m");
    EXPECT_TRUE(matches(l.at("la1000m"), "Time 0-1000 m:", time)) << l.at("la1000m");
    EXPECT_TRUE(matches(l.at("laMaxSpeed"), "Max Speed:", std::regex(R"(1[5-9]\d km/h)"))) << l.at("laMaxSpeed");
    EXPECT_EQ(l.at("la200kmh"), "Accel 0-200 km/h:-") << "this car does not reach 200";
    EXPECT_EQ(l.at("la100200kmh"), "Accel 100-200 km/h:-");
    EXPECT_EQ(l.count("laWait"), 0u) << "hidden once the run started";
    EXPECT_EQ(l.at("lbResult100kmh"), "My time: no result yet") << "read when the scene opened";
    const double t100 = std::stod(seconds(l.at("la100kmh")));
    EXPECT_GT(t100, 5.0);
    EXPECT_LT(t100, std::stod(seconds(l.at("la150kmh"))));
    EXPECT_LT(std::stod(seconds(l.at("la400m"))), std::stod(seconds(l.at("la1000m"))));

    float check = 0.f;
    const float best = savedBest(data, check);
    EXPECT_NEAR(best, t100, 0.006);
    EXPECT_FLOAT_EQ(check, best + float(bestTime::kOffset));

    // A slower car on the same data: its time is worse, the best stays.
    const PlayResult slow = play("--car Oka --script " + kButtonScript, data);
    ASSERT_EQ(slow.exitCode, 0) << slow.err;
    EXPECT_GT(std::stod(seconds(slow.labels.at("la100kmh"))), t100);
    EXPECT_NEAR(myTime(slow.labels.at("lbResult100kmh")), t100, 1e-9) << slow.labels.at("lbResult100kmh");
    EXPECT_FLOAT_EQ(savedBest(data, check), best);

    // The label of the next visit still shows the first run's time.
    const PlayResult next = play("--frames 2", data);
    EXPECT_NEAR(myTime(next.labels.at("lbResult100kmh")), t100, 1e-9) << next.labels.at("lbResult100kmh");
    EXPECT_EQ(next.labels.at("laWait"), "Press the accelerator to start the run");
}

} // namespace

namespace {

TEST(PolygonRun, BadScriptStopsBeforeTheRunWithOneLine) {
    t2test::TempDir data;
    std::ofstream(data.path() / "bad.t2play") << "at 1 button down Throttle\nat 2 press Brake\n";
    const PlayResult r = play("--script " + (data.path() / "bad.t2play").string(), data);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, "t2: " + (data.path() / "bad.t2play").string() +
                         ":2: unknown action 'press' (pointer, key, pad, padaxis, button, axis, type, quit)\n");
    EXPECT_TRUE(r.labels.empty());
    EXPECT_EQ(r.scene, "");
}

} // namespace

// Seen from outside, the screen shows the speed and the gear the car is in; from the
// seat it leaves them to the dashboard.
TEST(PolygonRun, OutsideViewsShowTheSpeedAndGearOnTheScreen) {
    t2test::TempDir data;
    std::ofstream(data.path() / "out.t2play") << "at 0.5 key down V\nat 0.6 key up V\n"
                                                 "at 1 button down Throttle\nat 5 quit\n";
    const PlayResult out = play("--car Gelik --script " + (data.path() / "out.t2play").string(), data);
    ASSERT_EQ(out.exitCode, 0) << out.err;
    ASSERT_TRUE(out.labels.contains("ReadoutSpeed")) << "shown outside";
    const int kmh = std::stoi(out.labels.at("ReadoutSpeed"));
    EXPECT_GT(kmh, 30) << "four seconds of full throttle";
    EXPECT_LT(kmh, 120);
    EXPECT_TRUE(std::regex_match(out.labels.at("ReadoutGear"), std::regex("[1-6]"))) << out.labels.at("ReadoutGear");
    EXPECT_EQ(out.labels.at("ReadoutUnit"), "km/h");

    std::ofstream(data.path() / "seat.t2play") << "at 1 button down Throttle\nat 3 quit\n";
    const PlayResult seat = play("--car Gelik --script " + (data.path() / "seat.t2play").string(), data);
    ASSERT_EQ(seat.exitCode, 0) << seat.err;
    EXPECT_FALSE(seat.labels.contains("ReadoutSpeed")) << "not from the driver's seat";
    ASSERT_TRUE(seat.labels.contains("Digits")) << "the dials' read-outs instead";
}
