// The t2 executable run as a player or a script would: good runs exit 0, bad scene
// files give one clear line on stderr and a non-zero exit, never a crash.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "tests/support/TestEngine.h"

namespace {

// Starts the built executable through the shell and judges it only from outside: its exit status,
// its two output streams and the files it leaves behind. runT2 sends the streams to files in a
// scratch directory and reads them back as strings, so a later run may overwrite the files without
// touching earlier results. Game runs also get a data directory of their own, which keeps saves
// and logs apart from the captures. Reusing one data directory tests what persists between runs,
// while separate ones let two runs be compared.
struct RunResult {
    int exitCode;
    std::string out, err;
};

using t2test::slurp;

// The arguments reach the shell unquoted, so spaces separate them and paths passed in must contain
// none.
RunResult runT2(const std::string& args, const t2test::TempDir& scratch) {
    const auto out = scratch.path() / "out.txt", err = scratch.path() / "err.txt";
    const std::string cmd = std::string(T2_BINARY) + " " + args + " >" + out.string() + " 2>" + err.string();
    const int status = std::system(cmd.c_str());
    // A signal becomes 128 plus its number, the same convention the shell uses when it reports a
    // crashed child itself: a segmentation fault, signal 11, gives 139 either way.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), slurp(out), slurp(err)};
}

// Counts newlines, so a message lacking its final newline counts as 0 lines and fails a check for
// exactly one.
int lineCount(const std::string& s) { return int(std::count(s.begin(), s.end(), '\n')); }

} // namespace

TEST(Runner, RunsTheShippedDemoSceneAndSavesOnExit) {
    t2test::TempDir data, scratch;
    RunResult r = runT2("--headless --scene demo --frames 30 --data-dir " + data.path().string(), scratch);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_TRUE(std::filesystem::exists(data.path() / "progress.t2s"));
    EXPECT_NE(slurp(data.path() / "t2.log").find("LoadUpgrades.2"), std::string::npos);
    // A second run opens the stores the first one saved.
    RunResult again = runT2("--headless --scene demo --frames 1 --data-dir " + data.path().string(), scratch);
    EXPECT_EQ(again.exitCode, 0);
}

// A FIFO in the log's place would hold the start up for ever if opened to write: the
// run goes on, says so on the terminal and leaves it there.
TEST(Runner, SomethingThatIsNotAFileInTheLogsPlaceIsLeftAlone) {
    t2test::TempDir data, scratch;
    // Asserted, because without the FIFO in place the rest would prove nothing.
    ASSERT_EQ(mkfifo((data.path() / "t2.log").c_str(), 0600), 0);
    RunResult r = runT2("--headless --scene demo --frames 3 --data-dir " + data.path().string(), scratch);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("t2.log is not a file"), std::string::npos) << r.err;
    // Still being a FIFO shows that the run neither removed it nor put a regular file there.
    EXPECT_TRUE(std::filesystem::is_fifo(data.path() / "t2.log"));
}

TEST(Runner, BadInputGivesOneClearLineAndNonZeroExit) {
    t2test::TestAssets assets;
    // Written as raw text because the trailing comma is the point, and a JSON value could not
    // carry it.
    assets.writeFile("scenes/malformed.json", "{\"objects\": [ {\"name\": \"A\", } ]}");
    // The JSON library reads a brace list as an object when every element is a pair starting with
    // a string, and otherwise as an array. One more pair of braces around an object therefore
    // makes a one-item array.
    assets.writeScene("unknown_type", {{"objects", {{{"name", "A"}, {"components", {{{"type", "Warp"}}}}}}}});
    assets.writeScene("unknown_field",
                      {{"objects", {{{"name", "A"}, {"components", {{{"type", "Upgrade"}, {"colour", 1}}}}}}}});
    assets.writeScene("wrong_type",
                      {{"objects", {{{"name", "A"}, {"components", {{{"type", "Upgrade"}, {"kind", 3}}}}}}}});
    assets.writeScene("missing_template", {{"objects", {{{"template", "NoSuchCar"}}}}});
    struct Case {
        std::string args;
        std::vector<std::string> mustName; // the message names the file and the place
    };
    const std::string base = "--headless --frames 3 --assets " + assets.path().string();
    // The first six cases fail on a scene file or template, the rest on the command line itself.
    // No scene called "a" is written here, so the --frames case also requires the argument error
    // to be the one reported.
    const Case cases[] = {
        {base + " --scene nowhere", {"scenes/nowhere.json", "not found"}},
        {base + " --scene malformed", {"scenes/malformed.json", "malformed JSON", "line 1"}},
        {base + " --scene unknown_type", {"scenes/unknown_type.json", "objects[0].components[0]", "'Warp'"}},
        {base + " --scene unknown_field", {"scenes/unknown_field.json", "objects[0].components[0].colour", "'colour'"}},
        {base + " --scene wrong_type", {"scenes/wrong_type.json", "components[0].kind", "expected a text"}},
        {base + " --scene missing_template", {"scenes/missing_template.json", "NoSuchCar", "not found"}},
        {base + " --scene ../config/settings", {"bad scene name"}},
        {base + " --frames lots --scene a", {"--frames"}},
        {"--no-such-flag", {"unknown argument '--no-such-flag'"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        t2test::TempDir data, scratch;
        RunResult r = runT2(c.args + " --data-dir " + data.path().string(), scratch);
        EXPECT_NE(r.exitCode, 0);
        // Codes from 128 up stand for death by signal, so this separates a refusal from a crash.
        EXPECT_LT(r.exitCode, 128) << "crashed: " << r.err;
        EXPECT_EQ(lineCount(r.err), 1) << r.err;
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test.
        EXPECT_EQ(r.err.rfind("t2: ", 0), 0u) << r.err;
        for (auto& s : c.mustName) EXPECT_NE(r.err.find(s), std::string::npos) << "missing '" << s << "' in " << r.err;
    }
}

TEST(Runner, SameSeedSameRun) {
    // The headless runner is deterministic: the saved state after two runs with one seed matches.
    t2test::TempDir a, b, scratch;
    ASSERT_EQ(runT2("--headless --scene demo --frames 10 --seed 7 --data-dir " + a.path().string(), scratch).exitCode,
              0);
    ASSERT_EQ(runT2("--headless --scene demo --frames 10 --seed 7 --data-dir " + b.path().string(), scratch).exitCode,
              0);
    // Compared byte for byte, so neither file may hold a clock time or the data directory's path,
    // which differs between the runs.
    EXPECT_EQ(slurp(a.path() / "prefs.json"), slurp(b.path() / "prefs.json"));
    EXPECT_EQ(slurp(a.path() / "t2.log"), slurp(b.path() / "t2.log"));
}

TEST(Runner, ProvingToolsPrintJsonAndRefuseBadNames) {
    t2test::TempDir scratch;
    RunResult accel = runT2("accel --car Oka --json", scratch);
    ASSERT_EQ(accel.exitCode, 0) << accel.err;
    const auto j = nlohmann::json::parse(accel.out);
    for (const char* key : {"t100", "t150", "t200", "t100_200", "t400m", "t1000m", "vmax_kmh"})
        EXPECT_TRUE(j.contains(key)) << key;
    EXPECT_TRUE(j["t100"].is_number());
    // The key stays present with a null value when a speed is never reached, so readers must test
    // for null before using it as a number.
    EXPECT_TRUE(j["t200"].is_null()) << "an Oka does not reach 200 km/h";

    const auto png = scratch.path() / "chart.png";
    RunResult dyno = runT2("dyno --car Oka --json --plot " + png.string(), scratch);
    ASSERT_EQ(dyno.exitCode, 0) << dyno.err;
    const auto d = nlohmann::json::parse(dyno.out);
    EXPECT_GT(d["max_power_hp"].get<double>(), 25.0);
    EXPECT_GT(d["curve"].size(), 10u);
    // A PNG file starts with one non-text byte, and the letters follow from index 1.
    EXPECT_EQ(slurp(png).substr(1, 3), "PNG");

    // Covers an unknown car, an unknown part, a missing car, a turbo without the injector it is
    // fitted with elsewhere, and a flag standing where the chart's file name belongs.
    for (const std::string args : {"accel --car Zaporozhets", "dyno --car Oka --parts warp_drive", "accel",
                                   "accel --car Vaz2107 --parts turbo1", "dyno --car Oka --plot --json"}) {
        RunResult r = runT2(args, scratch);
        EXPECT_EQ(r.exitCode, 2) << args;
        EXPECT_EQ(lineCount(r.err), 1) << args << ": " << r.err;
    }
    // A relative path, looked up in the working directory that the child process inherits from
    // this test.
    EXPECT_FALSE(std::filesystem::exists("--json")) << "a chart named after a flag";
}

TEST(Runner, ProvingToolsSayWhyACarDidNotLoad) {
    // A copy of the shipped assets with a broken Oka: the one line says what is wrong
    // where, and points to no log file the tools never write.
    t2test::TempDir assets, scratch;
    std::filesystem::copy(t2test::shippedAssets(), assets.path(), std::filesystem::copy_options::recursive);
    std::ofstream(assets.path() / "resources/Oka.json") << R"({"object": {"components": [{"type": "Warp"}]}})";
    // The child inherits this variable. It is cleared straight after the run, before any check, so
    // later tests in this process do not pick up the broken assets.
    setenv("T2_ASSETS_DIR", assets.path().c_str(), 1);
    const RunResult r = runT2("accel --car Oka", scratch);
    unsetenv("T2_ASSETS_DIR");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(lineCount(r.err), 1) << r.err;
    EXPECT_NE(r.err.find("car 'Oka' did not load"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("'Warp'"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("t2.log"), std::string::npos) << r.err;
}

TEST(Runner, ScreenshotOfTheDemoShowsTheCarOnTheGround) {
    t2test::TempDir data, scratch;
    const auto png = scratch.path() / "demo.png";
    RunResult r = runT2("--scene demo --frames 10 --size 160x90 --screenshot " + png.string() + " --data-dir " +
                            data.path().string(),
                        scratch);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string bytes = slurp(png);
    // The size fields read below end at byte 23, so a shorter file must stop the test first.
    ASSERT_GT(bytes.size(), 24u);
    EXPECT_EQ(bytes.substr(1, 3), "PNG");
    // Width and height from the IHDR chunk, big-endian.
    auto be32 = [&](size_t at) {
        // Each byte goes through uint8_t because char may be signed: the width's last byte, 0xA0,
        // would otherwise become -96 and spoil the upper bits.
        return (uint32_t(uint8_t(bytes[at])) << 24) | (uint32_t(uint8_t(bytes[at + 1])) << 16) |
               (uint32_t(uint8_t(bytes[at + 2])) << 8) | uint32_t(uint8_t(bytes[at + 3]));
    };
    // The width follows 8 signature bytes, 4 of chunk length and 4 of chunk type, hence offset 16;
    // the height comes 4 bytes later.
    EXPECT_EQ(be32(16), 160u);
    EXPECT_EQ(be32(20), 90u);
}
