// The tow-truck runs as a player makes them: the game executable, headless, on the first
// highway stage, driven by script against the verge's guardrail; the tow truck's element,
// the offer's box and the house ads' rewarded card pressed by their names on screen.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <regex>

#include "tests/support/TestEngine.h"

namespace {

// Runs a script on "highway1" and returns what the game logged.
std::string runOnTheHighway(const std::string& script) {
    t2test::TempDir data;
    const std::string command = std::string(T2_BINARY) + " --headless --scene highway1 --verbose --script " + script +
                                " --data-dir " + data.path().string() + " >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream log(data.path() / "t2.log");
    return std::string(std::istreambuf_iterator<char>(log), {});
}

TEST(TowTruckRun, TheCarInTheVergeStandsOnTheLaneOfVp1AfterTheRewardedCardIsWatched) {
    const std::string log = runOnTheHighway(std::string(T2_ASSETS_DIR) + "/scripts/highway-tow-truck.t2play");
    std::smatch m;
    const std::regex restored(R"(RestorePlayer: the car from x=(-?[0-9.]+) z=([0-9.]+) back on the road at x=2\.75)");
    ASSERT_TRUE(std::regex_search(log, m, restored)) << log;
    EXPECT_GT(std::stof(m[1]), 6.f) << "against the guardrail, off the lanes (vp1 is the first lane's middle)";
    EXPECT_GT(std::stof(m[2]), 40.f) << "down the road from the start at z=30";
    EXPECT_NE(log.find("HouseAds: showing the rewarded video"), std::string::npos);
    EXPECT_NE(log.find("HouseAds: the rewarded video closed"), std::string::npos);
}

TEST(TowTruckRun, TheOfferCancelledLeavesTheCarWhereItIs) {
    const std::string log = runOnTheHighway(std::string(T2_TESTS_DIR) + "/tow-truck-cancel.t2play");
    EXPECT_NE(log.find("Control.Evacuate"), std::string::npos) << log;
    EXPECT_EQ(log.find("RestorePlayer"), std::string::npos);
    EXPECT_EQ(log.find("HouseAds: showing"), std::string::npos);
    EXPECT_EQ(log.find("skipped"), std::string::npos) << "every element was on screen";
}

} // namespace
