// What the game finds in its data folder when it starts: files nested far too deep,
// and things that are not files at all where the stores keep theirs. Each start runs
// in a child process with a deadline, so a crash or a hang fails the test instead of
// ending or stopping the run.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/EncryptedStore.h"
#include "engine/prefs/PlainStore.h"
#include "tests/support/TestEngine.h"

namespace {

namespace fs = std::filesystem;

// Runs check in a child process: "ok" when it returns true within the deadline,
// otherwise what happened to it.
std::string inChild(const std::function<bool()>& check, int seconds = 20) {
    const pid_t pid = fork();
    if (pid == 0) {
        engine::setLogEchoLevel(engine::LogLevel::Error);
        _exit(check() ? 0 : 1);
    }
    if (pid < 0) return "fork failed";
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return "still starting after " + std::to_string(seconds) + " s";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (WIFSIGNALED(status)) return "crashed with signal " + std::to_string(WTERMSIG(status));
    return WEXITSTATUS(status) == 0 ? "ok" : "started, but the check failed";
}

std::string nested(int depth, char open, char close, const std::string& inner = "") {
    return std::string(depth, open) + inner + std::string(depth, close);
}

class StartupFiles : public ::testing::Test {
protected:
    engine::EngineConfig config() const {
        engine::EngineConfig c;
        c.assetsDir = assets.path();
        c.dataDir = data.path();
        return c;
    }
    fs::path file(const char* name) const { return data.path() / name; }
    void write(const char* name, const std::string& text) const { std::ofstream(file(name)) << text; }
    bool hasSetAside(const char* name) const {
        for (const auto& e : fs::directory_iterator(data.path()))
            if (e.path().filename().string().rfind(std::string(name) + ".bad-", 0) == 0) return true;
        return false;
    }

    t2test::TestAssets assets;
    t2test::TempDir data;
};

// 60,000 levels (120 KB) in either file used to overflow the stack on every start.
TEST_F(StartupFiles, FilesNestedTooDeepAreBadFilesAndTheGameStarts) {
    write("prefs.json", R"({"version":1,"values":{"Lang":)" + nested(60000, '[', ']') + "}}");
    // Objects in objects: merging the overrides into the defaults walks them.
    std::string deepObject;
    for (int i = 0; i < 60000; ++i) deepObject += "{\"a\":";
    write("settings.json", deepObject + "{}" + std::string(60000, '}'));
    const std::string deepSettings = std::string(R"({"physics":{"step":0.02},"x":)") + nested(60000, '[', ']') + "}";
    EXPECT_EQ(inChild([&] {
                  engine::Engine game(config());
                  return game.prefs().getString("Lang", "EN") == "EN";
              }),
              "ok");
    EXPECT_TRUE(hasSetAside("prefs.json")) << "the bad prefs.json is not set aside";
    EXPECT_TRUE(engine::PlainStore(file("prefs.json")).openedClean()) << "the game's own save is good again";

    // A deep settings.json is ignored as a whole, like any malformed one.
    write("settings.json", deepSettings);
    EXPECT_EQ(inChild([&] {
                  engine::Engine game(config());
                  return game.time().fixedDeltaTime == 0.01f; // the shipped step, not the file's
              }),
              "ok");
}

// A FIFO nobody writes to, a folder, or a device where a store keeps its file: the
// game starts at once with defaults, and leaves the thing where it is.
TEST_F(StartupFiles, SomethingThatIsNotAFileInAStoresPlaceIsNeverWaitedOn) {
    ASSERT_EQ(mkfifo(file("progress.t2s").c_str(), 0600), 0);
    fs::create_directory(file("prefs.json"));
    ASSERT_EQ(mkfifo(file("settings.json").c_str(), 0600), 0);
    EXPECT_EQ(inChild([&] {
                  engine::Engine game(config());
                  game.securePrefs().setInt("car", 3);
                  game.runFrame(0.01);
                  return game.securePrefs().keepsUnreadableFile() && game.prefs().keepsUnreadableFile() &&
                         game.securePrefs().getInt("car") == 3;
              }),
              "ok");
    EXPECT_TRUE(fs::is_fifo(file("progress.t2s")));
    EXPECT_TRUE(fs::is_directory(file("prefs.json")));
    EXPECT_FALSE(hasSetAside("progress.t2s"));
    EXPECT_FALSE(hasSetAside("prefs.json"));
}

} // namespace
