// The menu the game opens on: its buttons fade into the test ground and open the
// leaderboard and the car choice, and leaving the test ground by its exit element comes
// back to it; the run's dump names the scene it ended in. Played headless by scripts,
// as a player's taps.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>

#include "tests/support/TestEngine.h"

namespace {

using t2test::slurp;

// Taps an element by name half a second into the run and returns the labels printed
// when the run ends three seconds later.
std::string tapAndDump(const std::string& scene, const std::string& element, const t2test::TempDir& data) {
    const auto script = data.path() / "tap.t2play", out = data.path() / "out.txt";
    std::ofstream(script) << "at 0.5 pointer down element " << element << "\nat 0.6 pointer up element " << element
                          << "\nat 3 quit\n";
    const std::string cmd = std::string(T2_BINARY) + " --headless --scene " + scene + " --script " + script.string() +
                            " --dump-ui --data-dir " + data.path().string() + " >" + out.string() + " 2>/dev/null";
    const int status = std::system(cmd.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << cmd;
    return slurp(out);
}

TEST(HubScene, ButtonsLeadToTheTestGroundAndTheLeaderboardAndTheExitComesBack) {
    struct Case {
        const char* scene;
        const char* element;
        const char* endsIn;     // the scene the tap leads to
        const char* shownAfter; // a label only the scene it leads to has
    } cases[] = {
        {"menu", "TestGround", "polygon", "\"laWait\""},
        {"menu", "Leaderboard", "lb100kmh", "\"Name0\""},
        {"polygon", "Exit", "menu", "\"Test ground\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + " / " + c.element);
        t2test::TempDir data;
        const std::string labels = tapAndDump(c.scene, c.element, data);
        EXPECT_EQ(labels.substr(0, labels.find('\n')), std::string("{\"scene\":\"") + c.endsIn + "\"}") << labels;
        EXPECT_NE(labels.find(c.shownAfter), std::string::npos) << labels;
    }
}

} // namespace
