// How long each frame of the main loop advances the game: a window keeps to the wall
// clock at any frame rate, while headless, picture and scripted runs step a fixed time.
#include <gtest/gtest.h>

#include "app/CommandLine.h"
#include "tests/support/TestEngine.h"

TEST(FrameTime, AWindowKeepsToTheWallClockAndEveryOtherRunStepsAFixedTime) {
    t2test::TestEngine eng;
    const double cap = eng->maxFrameTime(), fixed = 1.0 / 60.0;
    EXPECT_NEAR(cap, 0.1, 1e-6) << "ten physics steps of 10 ms";
    const struct {
        std::vector<std::string> args;
        bool measured;
    } cases[] = {
        {{}, true},
        {{"--scene", "polygon", "--car", "Gelik"}, true},
        {{"--headless"}, false},
        {{"--screenshot", "shot.png"}, false},
        {{"--script", "run.t2play"}, false},
        {{"--headless", "--script", "run.t2play"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        std::string error;
        const auto cl = app::parseCommandLine(c.args, error);
        ASSERT_TRUE(cl) << error;
        double wall = 100.0;
        engine::FrameClock clock = app::frameClockFor(*cl, fixed, cap, [&] { return wall; });
        EXPECT_EQ(clock.isMeasured(), c.measured);

        // One wall-clock second at 40 frames a second, then a two-second stall.
        double game = clock.next(); // the first frame, nothing measured yet
        EXPECT_DOUBLE_EQ(game, fixed);
        for (int i = 0; i < 40; ++i) {
            wall += 0.025;
            game += clock.next();
        }
        EXPECT_NEAR(game - fixed, c.measured ? 1.0 : 40 * fixed, 1e-9);
        wall += 2.0;
        EXPECT_DOUBLE_EQ(clock.next(), c.measured ? cap : fixed) << "a stall is capped";
        EXPECT_DOUBLE_EQ(clock.next(), c.measured ? 0.0 : fixed) << "no time passed";
    }
}
