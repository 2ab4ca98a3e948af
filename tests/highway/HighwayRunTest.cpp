// The first stage played end to end by the shipped script, headless, as a player would:
// full throttle from the start to past the stage's end, then the fade to the menu, with
// the progress saved in the plain store of the data folder.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include <nlohmann/json.hpp>

#include "tests/support/TestEngine.h"

namespace {

using t2test::slurp;

struct Played {
    int exitCode = -1;
    std::string scene; // the scene the run ended in
    std::map<std::string, std::string> labels;
    std::string err;
};

Played play(const std::string& args, const t2test::TempDir& data) {
    const auto out = data.path() / "out.txt", err = data.path() / "err.txt";
    const std::string cmd = std::string(T2_BINARY) + " --headless --dump-ui --data-dir " + data.path().string() + " " +
                            args + " >" + out.string() + " 2>" + err.string();
    const int status = std::system(cmd.c_str());
    Played r;
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.err = slurp(err);
    std::istringstream lines(slurp(out));
    for (std::string line; std::getline(lines, line);) {
        const auto j = nlohmann::json::parse(line);
        if (j.contains("scene")) r.scene = j.at("scene").get<std::string>();
        else r.labels[j.at("object").get<std::string>()] = j.at("text").get<std::string>();
    }
    return r;
}

TEST(HighwayRun, FullThrottleThroughTheFirstStageRaisesWayAndEndsInTheMenu) {
    t2test::TempDir data;
    const std::string script = std::string(T2_SOURCE_DIR) + "/assets/scripts/highway-full-throttle.t2play";
    const Played r = play("--scene highway1 --car Vaz2107 --script " + script, data);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err.find("error"), std::string::npos) << r.err;
    EXPECT_EQ(r.scene, "menu") << r.err;
    const auto prefs = nlohmann::json::parse(slurp(data.path() / "prefs.json"));
    const auto& values = prefs.at("values");
    auto value = [&](const char* key) { return values.contains(key) ? values.at(key).at("i") : nlohmann::json(); };
    EXPECT_EQ(value("Way"), 2) << prefs.dump();
    EXPECT_EQ(value("LevelCompleted"), 1) << prefs.dump();
    EXPECT_TRUE(value("GameCompleted").is_null() || value("GameCompleted") == 0) << prefs.dump();
}

// A stage opens straight from the command line with the car asked for, shows where the
// car is on the stage and the time of day, and has traffic on the road.
TEST(HighwayRun, EveryStageOpensWithItsLabels) {
    for (int stage = 1; stage <= 8; ++stage) {
        SCOPED_TRACE(stage);
        t2test::TempDir data;
        const Played r = play("--scene highway" + std::to_string(stage) + " --car Gelik --frames 120", data);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.scene, "highway" + std::to_string(stage));
        const std::string km = std::to_string(2 + stage) + " km";
        EXPECT_EQ(r.labels.at("lbDistance"), "30 m / " + km) << "the car starts 30 m along the road";
        EXPECT_TRUE(std::regex_match(r.labels.at("lbTime"), std::regex(R"(\d?\d:\d\d)"))) << r.labels.at("lbTime");
    }
}

// The panel's "To the start" after a drive down the road: the car is back on
// "CarStartPos", and the distance label says so.
TEST(HighwayRun, ToTheStartButtonPutsTheCarBackOnTheStartLine) {
    t2test::TempDir data;
    const std::string script = std::string(T2_SOURCE_DIR) + "/tests/highway/highway-restart.t2play";
    const Played r = play("--scene highway1 --car Vaz2107 --verbose --script " + script, data);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::smatch m;
    const std::string log = slurp(data.path() / "t2.log");
    ASSERT_TRUE(std::regex_search(
        log, m, std::regex(R"(Highway.RestorePlayer: the car from x=\S+ z=([0-9.]+) back at the start z=30\.00)")))
        << log;
    EXPECT_GT(std::stof(m[1]), 100.f) << "driven well down the road first";
    EXPECT_TRUE(std::regex_match(r.labels.at("lbDistance"), std::regex("3[01] m / 3 km"))) << r.labels.at("lbDistance");
}

} // namespace
