// Who flushes what of the SQLite score file: the writer's short copy between two commits (posts
// wait for it) must flush only the pages it copied itself, never the bulk that the checkpoint
// thread copied before it. Seen through a file layer of our own over SQLite's default one,
// which notes every page written to the database file and which thread flushed it.
#include "server/SqliteScoreStore.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// A new folder under the system's temporary one; empty when it could not be made.
std::string freshFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "t2-flush-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return {};
    return pattern;
}

std::string threadName() {
    char name[32] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    return name;
}

// What happened to the database file (not the journal) since the store opened.
struct FlushLog {
    std::mutex mutex;
    std::map<std::string, long> unflushed; // pages written since the last flush, by thread
    int writerFlushes = 0;                 // flushes by the writer thread
    long othersPagesInWriterFlushes = 0;   // of those, pages other threads had written
};

FlushLog* gLog = nullptr;
sqlite3_vfs* gBase = nullptr;

struct WatchedFile {
    sqlite3_file file;  // first: SQLite sees this
    sqlite3_file* real; // the default layer's file, allocated right after this struct
    bool database;      // the main database file, not its journal or index
};

sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<WatchedFile*>(f)->real; }
bool isDatabase(sqlite3_file* f) { return reinterpret_cast<WatchedFile*>(f)->database; }

int watchedClose(sqlite3_file* f) {
    const int rc = real(f)->pMethods ? real(f)->pMethods->xClose(real(f)) : SQLITE_OK;
    f->pMethods = nullptr;
    return rc;
}
int watchedWrite(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
    if (isDatabase(f)) {
        std::lock_guard lock(gLog->mutex);
        gLog->unflushed[threadName()] += 1;
    }
    return real(f)->pMethods->xWrite(real(f), data, amount, offset);
}
int watchedSync(sqlite3_file* f, int flags) {
    const int rc = real(f)->pMethods->xSync(real(f), flags);
    if (isDatabase(f) && rc == SQLITE_OK) {
        std::lock_guard lock(gLog->mutex);
        const std::string me = threadName();
        if (me == "t2-writer") {
            ++gLog->writerFlushes;
            for (const auto& [who, pages] : gLog->unflushed)
                if (who != me) gLog->othersPagesInWriterFlushes += pages;
        }
        gLog->unflushed.clear(); // a flush of the file takes every thread's pages to the disk
    }
    return rc;
}
// The rest pass straight through.
int watchedRead(sqlite3_file* f, void* d, int n, sqlite3_int64 o) { return real(f)->pMethods->xRead(real(f), d, n, o); }
int watchedTruncate(sqlite3_file* f, sqlite3_int64 n) { return real(f)->pMethods->xTruncate(real(f), n); }
int watchedSize(sqlite3_file* f, sqlite3_int64* n) { return real(f)->pMethods->xFileSize(real(f), n); }
int watchedLock(sqlite3_file* f, int l) { return real(f)->pMethods->xLock(real(f), l); }
int watchedUnlock(sqlite3_file* f, int l) { return real(f)->pMethods->xUnlock(real(f), l); }
int watchedReserved(sqlite3_file* f, int* r) { return real(f)->pMethods->xCheckReservedLock(real(f), r); }
int watchedControl(sqlite3_file* f, int op, void* a) { return real(f)->pMethods->xFileControl(real(f), op, a); }
int watchedSector(sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); }
int watchedTraits(sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); }
int watchedShmMap(sqlite3_file* f, int i, int n, int e, void volatile** p) {
    return real(f)->pMethods->xShmMap(real(f), i, n, e, p);
}
int watchedShmLock(sqlite3_file* f, int o, int n, int fl) { return real(f)->pMethods->xShmLock(real(f), o, n, fl); }
void watchedShmBarrier(sqlite3_file* f) { real(f)->pMethods->xShmBarrier(real(f)); }
int watchedShmUnmap(sqlite3_file* f, int d) { return real(f)->pMethods->xShmUnmap(real(f), d); }
int watchedFetch(sqlite3_file* f, sqlite3_int64 o, int n, void** p) {
    return real(f)->pMethods->xFetch(real(f), o, n, p);
}
int watchedUnfetch(sqlite3_file* f, sqlite3_int64 o, void* p) { return real(f)->pMethods->xUnfetch(real(f), o, p); }

const sqlite3_io_methods kWatchedMethods = {
    3,
    watchedClose,
    watchedRead,
    watchedWrite,
    watchedTruncate,
    watchedSync,
    watchedSize,
    watchedLock,
    watchedUnlock,
    watchedReserved,
    watchedControl,
    watchedSector,
    watchedTraits,
    watchedShmMap,
    watchedShmLock,
    watchedShmBarrier,
    watchedShmUnmap,
    watchedFetch,
    watchedUnfetch,
};

int watchedOpen(sqlite3_vfs*, const char* name, sqlite3_file* f, int flags, int* outFlags) {
    auto* w = reinterpret_cast<WatchedFile*>(f);
    w->real = reinterpret_cast<sqlite3_file*>(w + 1);
    w->database = (flags & SQLITE_OPEN_MAIN_DB) != 0;
    f->pMethods = nullptr;
    const int rc = gBase->xOpen(gBase, name, w->real, flags, outFlags);
    if (rc == SQLITE_OK) f->pMethods = &kWatchedMethods;
    return rc;
}

// Made SQLite's default for the test's length, so the store's connections all go through it.
class WatchedVfs {
public:
    explicit WatchedVfs(FlushLog& log) {
        gLog = &log;
        gBase = sqlite3_vfs_find(nullptr);
        vfs_ = *gBase;
        vfs_.zName = "t2-watched";
        vfs_.szOsFile = static_cast<int>(sizeof(WatchedFile)) + gBase->szOsFile;
        vfs_.xOpen = watchedOpen;
        vfs_.pNext = nullptr;
        sqlite3_vfs_register(&vfs_, 1);
    }
    ~WatchedVfs() {
        sqlite3_vfs_unregister(&vfs_);
        sqlite3_vfs_register(gBase, 1);
        gLog = nullptr;
    }
    WatchedVfs(const WatchedVfs&) = delete;
    WatchedVfs& operator=(const WatchedVfs&) = delete;

private:
    sqlite3_vfs vfs_{};
};

} // namespace

// Under a steady stream of posts the journal fills and starts over many times, each time after
// the writer's own short copy; that copy's flush carries none of the checkpoint thread's pages
// (they reached the disk in the thread's own flush, beside the commits).
TEST(SqliteFlush, TheWritersCopyFlushesOnlyItsOwnPages) {
    const std::string pattern = freshFolder();
    ASSERT_FALSE(pattern.empty());
    FlushLog log;
    {
        WatchedVfs watched(log);
        t2::server::SqliteScoreStore store(pattern + "/scores.sqlite", 500); // a short journal
        std::vector<std::thread> players;
        for (int t = 0; t < 8; ++t)
            players.emplace_back([&store, t] {
                for (int i = 0; i < 400; ++i) {
                    const std::string guid = "d" + std::to_string(t) + "-" + std::to_string(i);
                    const auto outcome = store.submit({guid, std::string(200, 'n'), 10.0 + i % 50, "x", guid});
                    EXPECT_EQ(outcome, t2::server::PostOutcome::Added);
                }
            });
        for (auto& p : players) p.join();
        std::lock_guard lock(log.mutex);
        EXPECT_GT(log.writerFlushes, 0) << "the writer never made its own copy: the case shows nothing";
        EXPECT_EQ(log.othersPagesInWriterFlushes, 0);
    }
    std::filesystem::remove_all(pattern);
}

// A post is answered only after a flush of the journal that began once the post had come: the
// commit itself does not wait for the disk, so the answer must.
TEST(SqliteFlush, APostIsAnsweredOnlyAfterItsJournalWasFlushed) {
    const std::string folder = freshFolder();
    ASSERT_FALSE(folder.empty());
    using Clock = std::chrono::steady_clock;
    std::mutex mutex;
    Clock::time_point lastFlushStarted{}; // of the flushes that have finished
    int flushes = 0;
    {
        t2::server::SqliteScoreStore store(folder + "/scores.sqlite", t2::server::SqliteScoreStore::kCheckpointPages,
                                           [&](int fd) {
                                               const auto started = Clock::now();
                                               const int rc = fdatasync(fd);
                                               std::this_thread::sleep_for(std::chrono::milliseconds(5));
                                               std::lock_guard lock(mutex);
                                               lastFlushStarted = std::max(lastFlushStarted, started);
                                               ++flushes;
                                               return rc;
                                           });
        std::vector<std::thread> players;
        for (int t = 0; t < 4; ++t)
            players.emplace_back([&, t] {
                for (int i = 0; i < 40; ++i) {
                    const std::string guid = "p" + std::to_string(t) + "-" + std::to_string(i);
                    const auto sent = Clock::now();
                    EXPECT_EQ(store.submit({guid, "name", 10.0 + i, "x", guid}), t2::server::PostOutcome::Added);
                    std::lock_guard lock(mutex);
                    EXPECT_GT(lastFlushStarted, sent) << guid << " was answered before a flush that followed it";
                }
            });
        for (auto& p : players) p.join();
        EXPECT_EQ(store.ranking(0, 1000).size(), 160u);
    }
    EXPECT_GT(flushes, 0);
    std::filesystem::remove_all(folder);
}

// Once a flush of the journal has failed, what reached the disk is unknown: the posts of that
// flush and every later one are answered with an error, none as stored.
TEST(SqliteFlush, AFailedFlushIsAnErrorForItsPostsAndEveryLaterOne) {
    const std::string folder = freshFolder();
    ASSERT_FALSE(folder.empty());
    std::atomic<int> flushes = 0;
    {
        t2::server::SqliteScoreStore store(folder + "/scores.sqlite", t2::server::SqliteScoreStore::kCheckpointPages,
                                           [&](int fd) {
                                               if (++flushes > 1) {
                                                   errno = EIO;
                                                   return -1;
                                               }
                                               return fdatasync(fd);
                                           });
        EXPECT_EQ(store.submit({"first", "name", 10.0, "x", "first"}), t2::server::PostOutcome::Added);
        for (const char* guid : {"second", "third"})
            EXPECT_THROW(store.submit({guid, "name", 11.0, "x", guid}), std::runtime_error) << guid;
    }
    EXPECT_EQ(flushes.load(), 2) << "after the failed flush no other is tried";
    std::filesystem::remove_all(folder);
}
