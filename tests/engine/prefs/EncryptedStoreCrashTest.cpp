// Kills a saving process at random moments: the encrypted store must always
// reopen clean holding one whole generation of values, never a mix.
#include "engine/prefs/EncryptedStore.h"
#include "tests/engine/prefs/PrefsTestSupport.h"

#include <csignal>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace prefs_test;

const std::string kKey = "crash test key";
constexpr int kIntKeys = 50;
constexpr int kRounds = 300;

std::string intKey(int k) { return "gen." + std::to_string(k); }
std::string genText(int gen) { return "generation " + std::to_string(gen); }

// The child: continues from the generation on disk and saves new ones until
// killed. It writes one byte to readyFd after its first save, so the kill delay
// counts from a running save loop however slow the fork and the first save are
// (copy-on-write after fork makes the first one slow in big test processes).
// Exit codes tell the parent what went wrong if it stops by itself.
[[noreturn]] void saveGenerationsForever(const fs::path& file, pid_t parent, int readyFd) {
    try {
        engine::EncryptedStore store(file, kKey);
        if (!store.openedClean()) _exit(3);
        int gen = store.getInt(intKey(0));
        bool first = true;
        while (getppid() == parent) { // stop if the test itself dies
            ++gen;
            for (int k = 0; k < kIntKeys; ++k) store.setInt(intKey(k), gen);
            store.setFloat("gen.float", static_cast<float>(gen));
            store.setString("gen.text", genText(gen));
            if (!store.save()) _exit(4);
            if (first && write(readyFd, "r", 1) != 1) _exit(6);
            first = false;
        }
        _exit(0);
    } catch (...) { _exit(5); }
}

class EncryptedStoreCrashTest : public TempDirTest {};

TEST_F(EncryptedStoreCrashTest, KillDuringSaveLeavesOneWholeGeneration) {
    const fs::path file = dir / "progress.t2es";
    std::mt19937 rng(20240611);
    std::uniform_int_distribution<int> delayUs(0, 4000);
    int lastSeen = 0;
    int killsMidSave = 0;

    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t parent = getpid();
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(ready[0]);
            saveGenerationsForever(file, parent, ready[1]);
        }
        close(ready[1]);
        char byte = 0;
        const bool childReady = read(ready[0], &byte, 1) == 1;
        close(ready[0]);

        usleep(static_cast<useconds_t>(delayUs(rng)));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "saver stopped by itself, exit code " << (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
        ASSERT_TRUE(childReady);
        if (!filesStartingWith(dir, "progress.t2es.tmp-").empty()) ++killsMidSave;

        engine::EncryptedStore store(file, kKey);
        ASSERT_TRUE(store.openedClean());
        const int gen = store.getInt(intKey(0));
        ASSERT_GE(gen, lastSeen) << "an older generation came back";
        for (int k = 0; k < kIntKeys; ++k) {
            ASSERT_EQ(store.hasKey(intKey(k)), gen > 0) << intKey(k);
            ASSERT_EQ(store.getInt(intKey(k)), gen) << intKey(k);
        }
        ASSERT_EQ(store.getFloat("gen.float"), static_cast<float>(gen));
        ASSERT_EQ(store.getString("gen.text"), gen > 0 ? genText(gen) : "");
        lastSeen = gen;
    }

    EXPECT_GE(lastSeen, kRounds);
    EXPECT_GT(killsMidSave, 0) << "no kill landed inside a save, so nothing was tested";
    EXPECT_TRUE(setAsideFiles(file).empty());
    EXPECT_TRUE(filesStartingWith(dir, "progress.t2es.tmp-").empty()) << "stale temporary files were not cleared";
    RecordProperty("generations", lastSeen);
    RecordProperty("kills_mid_save", killsMidSave);
}

} // namespace
