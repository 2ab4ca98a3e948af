#include "server/SqliteScoreStore.h"

#include "server/SlowLog.h"

#include <fcntl.h>
#include <pthread.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <stdexcept>

namespace t2::server {

namespace {

// Resets a statement and clears its bindings when the scope ends, whatever happened.
struct StatementUse {
    sqlite3_stmt* s;
    ~StatementUse() {
        sqlite3_reset(s);
        sqlite3_clear_bindings(s);
    }
};

void bindText(sqlite3_stmt* s, int index, const std::string& text) {
    sqlite3_bind_text(s, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

std::runtime_error dbError(sqlite3* db) {
    return std::runtime_error(std::string("score database: ") + sqlite3_errmsg(db));
}

constexpr std::size_t kMaxBatch = 2048;
// What the writer copies itself between two commits (posts wait meanwhile, so it is kept
// small). Each copy by the thread leaves what was written while it ran, less each time, so
// after a few passes the rest is that small; on a slow disk that never comes, and the writer
// takes what is left after kMaxPasses.
constexpr int kCatchUpPages = 200;
constexpr int kMaxPasses = 12;
// The checkpoint thread sends its copy to the disk a slice of the file at a time, each waited
// for, with slices cut to hold about this many of the copy's pages: a commit's flush of the
// journal then waits behind one slice's writes, not behind the whole copy.
constexpr off_t kWriteBackPages = 256;
constexpr int kPageBytes = 4096; // SQLite's page
constexpr std::size_t kMaxReaders = 8;
constexpr const char* kMapSize = "PRAGMA mmap_size=1073741824"; // 1 GB

// Flushes the database file (not the journal) through the connection's own file.
void flushDatabase(sqlite3* db) {
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) == SQLITE_OK && file && file->pMethods)
        file->pMethods->xSync(file, SQLITE_SYNC_NORMAL);
}

} // namespace

void SqliteScoreStore::Connection::open(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) !=
        SQLITE_OK) {
        const std::string why = db ? sqlite3_errmsg(db) : "out of memory";
        close();
        throw std::runtime_error("cannot open score database " + path + ": " + why);
    }
    sqlite3_busy_timeout(db, 5000);
}

void SqliteScoreStore::Connection::exec(const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        const std::string why = error ? error : "unknown error";
        sqlite3_free(error);
        throw std::runtime_error(std::string("score database: ") + why);
    }
}

sqlite3_stmt* SqliteScoreStore::Connection::prepare(const char* sql) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &s, nullptr) != SQLITE_OK) throw dbError(db);
    statements.push_back(s);
    return s;
}

void SqliteScoreStore::Connection::close() {
    for (sqlite3_stmt* s : statements) sqlite3_finalize(s);
    statements.clear();
    if (db) sqlite3_close(db); // the last connection out checkpoints the WAL and removes it
    db = nullptr;
}

SqliteScoreStore::SqliteScoreStore(const std::string& path, int checkpointPages, JournalFlush flushJournal)
    : queue_(kMaxBatch),
      flushJournal_(flushJournal ? std::move(flushJournal) : JournalFlush([](int fd) { return fdatasync(fd); })),
      checkpointPages_(checkpointPages) {
    try {
        writer_.open(path);
        writer_.exec("PRAGMA journal_mode=WAL");
        // The commit itself does not wait for the disk: the flusher thread flushes the journal
        // before any post of it is answered, while the writer goes on with the next commit.
        // Checkpoints still flush the journal before they copy and the database after.
        writer_.exec("PRAGMA synchronous=NORMAL");
        // A journal grown past twice its usual length under load (a slow disk) shrinks back when it
        // starts over; one of the usual length is written over in place, as cutting a file of
        // that size short stalls the commit after it for ~0.1 s.
        const std::string limit =
            "PRAGMA journal_size_limit=" + std::to_string(std::int64_t{checkpointPages_} * kPageBytes * 2);
        writer_.exec(limit.c_str());
        // The tables and their indexes take random keys, so a post touches pages all over the
        // file: they are read straight from the file's mapping, not a call each. The page cache
        // stays small: a large one made every transaction dearer as it filled (SQLite walks its
        // whole hash table when it drops pages), until the writer fell behind.
        writer_.exec(kMapSize);
        writer_.exec("PRAGMA cache_size=-8192"); // 8 MB
        writer_.exec("CREATE TABLE IF NOT EXISTS scores ("
                     " guid TEXT PRIMARY KEY NOT NULL,"
                     " name TEXT NOT NULL,"
                     " score REAL NOT NULL,"
                     " score_text TEXT NOT NULL,"
                     " achieved INTEGER NOT NULL,"
                     " updated INTEGER NOT NULL)");
        writer_.exec("CREATE INDEX IF NOT EXISTS scores_rank ON scores (score, achieved, guid)");
        writer_.exec("CREATE TABLE IF NOT EXISTS used_signatures ("
                     " hash TEXT PRIMARY KEY NOT NULL,"
                     " guid TEXT NOT NULL,"
                     " name TEXT NOT NULL,"
                     " score_text TEXT NOT NULL) WITHOUT ROWID");
        begin_ = writer_.prepare("BEGIN IMMEDIATE");
        commit_ = writer_.prepare("COMMIT");
        rollback_ = writer_.prepare("ROLLBACK");
        find_ = writer_.prepare("SELECT score FROM scores WHERE guid = ?1");
        insert_ = writer_.prepare("INSERT INTO scores (guid, name, score, score_text, achieved, updated)"
                                  " VALUES (?1, ?2, ?3, ?4, ?5, ?5)");
        improve_ = writer_.prepare("UPDATE scores SET name = ?2, score = ?3, score_text = ?4, achieved = ?5,"
                                   " updated = ?5 WHERE guid = ?1");
        rename_ = writer_.prepare("UPDATE scores SET name = ?2, updated = ?3 WHERE guid = ?1");
        findSignature_ = writer_.prepare("SELECT guid = ?2 AND name = ?3 AND score_text = ?4 FROM used_signatures"
                                         " WHERE hash = ?1");
        addSignature_ = writer_.prepare("INSERT INTO used_signatures (hash, guid, name, score_text)"
                                        " VALUES (?1, ?2, ?3, ?4)");

        const unsigned cores = std::thread::hardware_concurrency();
        const std::size_t readers = std::clamp<std::size_t>(cores, 1, kMaxReaders);
        for (std::size_t i = 0; i < readers; ++i) {
            auto reader = std::make_unique<Reader>();
            reader->connection.open(path);
            reader->connection.exec(kMapSize);
            reader->page = reader->connection.prepare(
                "SELECT name, score_text, score FROM scores ORDER BY score, achieved, guid LIMIT ?1 OFFSET ?2");
            readers_.push_back(std::move(reader));
        }
        checkpointer_.open(path);
        checkpointer_.exec("PRAGMA journal_mode=WAL"); // else it does not know the journal and copies nothing
        // Only for starting the write-back of the thread's copies. Closing any descriptor of the
        // file drops SQLite's locks on it, so this one is closed after every connection.
        databaseFd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        // The journal, there since the tables were made; it keeps its file while any connection
        // is open.
        const std::string journal = path + "-wal";
        journalFd_ = ::open(journal.c_str(), O_RDONLY | O_CLOEXEC);
        if (journalFd_ < 0) throw std::runtime_error("cannot open score journal " + journal);
    } catch (...) {
        for (auto& r : readers_) r->connection.close();
        checkpointer_.close();
        writer_.close();
        if (databaseFd_ >= 0) ::close(databaseFd_);
        if (journalFd_ >= 0) ::close(journalFd_);
        throw;
    }
    // Replaces SQLite's automatic checkpoint, which would run inside the commit that crosses the
    // threshold and make that commit's posts wait for it.
    sqlite3_wal_hook(
        writer_.db,
        [](void* self, sqlite3*, const char*, int pages) {
            auto& store = *static_cast<SqliteScoreStore*>(self);
            if (pages < store.journalPages_) {
                // Started over: what the checkpoint thread copied was in the journal before.
                std::lock_guard lock(store.checkpointMutex_);
                store.copiedPages_ = 0;
                store.passes_ = 0;
            }
            store.journalPages_ = pages;
            return SQLITE_OK;
        },
        this);
    checkpointThread_ = std::thread([this] {
        pthread_setname_np(pthread_self(), "t2-checkpoint");
        checkpointLoop();
    });
    flushThread_ = std::thread([this] {
        pthread_setname_np(pthread_self(), "t2-flusher");
        flushLoop();
    });
    thread_ = std::thread([this] {
        pthread_setname_np(pthread_self(), "t2-writer");
        writerLoop();
    });
}

SqliteScoreStore::~SqliteScoreStore() {
    queue_.close();
    thread_.join();
    {
        std::lock_guard lock(flushMutex_);
        stopFlushes_ = true;
    }
    flushWanted_.notify_all();
    flushThread_.join(); // after answering every commit the writer handed it
    {
        std::lock_guard lock(checkpointMutex_);
        stopCheckpoints_ = true;
    }
    checkpointWanted_.notify_all();
    checkpointThread_.join();
    for (auto& r : readers_) r->connection.close();
    checkpointer_.close();
    writer_.close();
    if (databaseFd_ >= 0) ::close(databaseFd_);
    if (journalFd_ >= 0) ::close(journalFd_);
}

void SqliteScoreStore::checkpointLoop() {
    for (;;) {
        {
            std::unique_lock lock(checkpointMutex_);
            checkpointWanted_.wait(lock, [this] { return stopCheckpoints_ || checkpointRunning_; });
            if (stopCheckpoints_) return;
        }
        // Passive: copies what no listing still reads, beside the writer's commits.
        int pages = 0, copied = 0, before = 0;
        {
            std::lock_guard lock(checkpointMutex_);
            before = copiedPages_;
        }
        const std::int64_t started = nowMicros();
        const int rc = sqlite3_wal_checkpoint_v2(checkpointer_.db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &pages, &copied);
        // SQLite flushes the database only after a copy that reached the journal's end, which a
        // copy beside a busy writer rarely does: the flush of everything copied here would fall
        // to the writer's short copy, with posts waiting (0.15 s for a 200 MB table). Written
        // back slice by slice and flushed here instead, that copy flushes only its own pages.
        if (rc == SQLITE_OK && copied > before) {
            writeBackDatabase(copied - before);
            flushDatabase(checkpointer_.db);
        }
        logIfSlow("checkpoint copy", started, static_cast<std::size_t>(std::max(copied - before, 0)), "pages copied");
        std::lock_guard lock(checkpointMutex_);
        if (rc == SQLITE_OK) copiedPages_ = std::max(copiedPages_, copied);
        checkpointRunning_ = false;
    }
}

void SqliteScoreStore::writeBackDatabase(int copiedPages) const {
#ifdef __linux__
    struct stat st {};
    if (databaseFd_ < 0 || fstat(databaseFd_, &st) != 0 || st.st_size <= 0) return;
    // The copy's pages lie scattered over the file (random keys): a slice of the file holds
    // about its share of them.
    const off_t filePages = st.st_size / kPageBytes + 1;
    const off_t slicePages = std::max<off_t>(kWriteBackPages, filePages * kWriteBackPages / std::max(copiedPages, 1));
    const off_t slice = slicePages * kPageBytes;
    for (off_t at = 0; at < st.st_size; at += slice)
        sync_file_range(databaseFd_, at, slice,
                        SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
#else
    (void)copiedPages;
#endif
}

void SqliteScoreStore::checkpointBetweenCommits() {
    {
        std::lock_guard lock(checkpointMutex_);
        if (checkpointRunning_) return; // the thread is at it: keep committing
        if (journalPages_ - copiedPages_ > kCatchUpPages && passes_ < kMaxPasses) {
            ++passes_;
            checkpointRunning_ = true;
            checkpointWanted_.notify_one();
            return;
        }
    }
    // Only what came during the thread's last copy is left: copied here, between two commits,
    // it is all copied when the next commit starts, which then starts the journal over.
    const std::int64_t started = nowMicros();
    const int left = journalPages_ - copiedPages_;
    sqlite3_wal_checkpoint_v2(writer_.db, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    logIfSlow("writer's checkpoint copy", started, static_cast<std::size_t>(std::max(left, 0)), "pages left");
}

void SqliteScoreStore::step(sqlite3_stmt* s) {
    StatementUse use{s};
    const int rc = sqlite3_step(s);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW) throw dbError(writer_.db);
}

PostOutcome SqliteScoreStore::write(const ScorePost& post) {
    // A signature belongs to the post it was first accepted with (device, name and time): only
    // that same post may come again. The one writer thread makes the check and the claim one
    // step: no other post comes between.
    auto bindSignature = [&post](sqlite3_stmt* s) {
        bindText(s, 1, post.signature);
        bindText(s, 2, post.guid);
        bindText(s, 3, post.name);
        bindText(s, 4, post.scoreText);
    };
    {
        StatementUse use{findSignature_};
        bindSignature(findSignature_);
        const int rc = sqlite3_step(findSignature_);
        if (rc == SQLITE_ROW && sqlite3_column_int(findSignature_, 0) != 1) return PostOutcome::Replayed;
        if (rc != SQLITE_ROW && rc != SQLITE_DONE) throw dbError(writer_.db);
        if (rc == SQLITE_DONE) {
            bindSignature(addSignature_);
            step(addSignature_);
        }
    }
    bool known = false;
    double best = 0;
    {
        StatementUse use{find_};
        bindText(find_, 1, post.guid);
        const int rc = sqlite3_step(find_);
        if (rc == SQLITE_ROW) {
            known = true;
            best = sqlite3_column_double(find_, 0);
        } else if (rc != SQLITE_DONE) {
            throw dbError(writer_.db);
        }
    }
    const std::int64_t now = nowMicros();
    sqlite3_stmt* s = !known ? insert_ : post.score < best ? improve_ : rename_;
    bindText(s, 1, post.guid);
    bindText(s, 2, post.name);
    if (s == rename_) {
        sqlite3_bind_int64(s, 3, now);
    } else {
        sqlite3_bind_double(s, 3, post.score);
        bindText(s, 4, post.scoreText);
        sqlite3_bind_int64(s, 5, now);
    }
    step(s);
    return !known ? PostOutcome::Added : s == improve_ ? PostOutcome::Improved : PostOutcome::Kept;
}

void SqliteScoreStore::writerLoop() {
    std::vector<PostQueue::Pending> batch;
    for (;;) {
        if (!queue_.take(batch)) return; // closing, and every post handed on
        Committed done{std::move(batch), {}, false};
        done.results.assign(done.posts.size(), PostResult{});
        const std::int64_t started = nowMicros();
        try {
            step(begin_);
            try {
                for (std::size_t i = 0; i < done.posts.size(); ++i) done.results[i].outcome = write(done.posts[i].post);
                step(commit_);
                done.committed = true;
            } catch (...) {
                if (!sqlite3_get_autocommit(writer_.db)) {
                    StatementUse use{rollback_};
                    sqlite3_step(rollback_);
                }
                throw;
            }
        } catch (const std::exception& e) {
            // Nothing of the batch was stored: every post of it hears so.
            for (auto& r : done.results) r.error = e.what();
        }
        logIfSlow("commit", started, done.posts.size(), "posts");
        {
            std::lock_guard lock(flushMutex_);
            toFlush_.push_back(std::move(done));
        }
        flushWanted_.notify_one();
        batch.clear();
        if (journalPages_ >= checkpointPages_) checkpointBetweenCommits();
    }
}

void SqliteScoreStore::flushLoop() {
    std::vector<Committed> flushing;
    for (;;) {
        {
            std::unique_lock lock(flushMutex_);
            flushWanted_.wait(lock, [this] { return stopFlushes_ || !toFlush_.empty(); });
            if (toFlush_.empty()) return; // stopping, and every commit answered
            flushing.swap(toFlush_);
        }
        // Every commit taken here was written to the journal before this flush started, so the
        // flush takes them all to the disk. A failed flush leaves the journal's state unknown:
        // those posts and every later one are answered with an error, none as stored.
        bool needed = false;
        for (const Committed& c : flushing) needed = needed || c.committed;
        const std::int64_t started = nowMicros();
        if (needed && !flushFailed_ && flushJournal_(journalFd_) != 0) {
            flushFailed_ = true;
            std::fprintf(stderr, "score journal: flush failed: %s; no post is answered as stored any more\n",
                         std::strerror(errno));
        }
        logIfSlow("journal flush", started, flushing.size(), "commits");
        for (Committed& c : flushing)
            for (std::size_t i = 0; i < c.posts.size(); ++i) {
                if (flushFailed_ && c.committed) c.results[i].error = "score database: the disk failed a flush";
                c.posts[i].done(c.results[i]);
            }
        flushing.clear();
    }
}

void SqliteScoreStore::enqueue(ScorePost post, PostDone done) {
    if (!queue_.push(std::move(post), std::move(done)))
        done(PostResult{PostOutcome::Added, "score database is closing"});
}

std::vector<StoredScore> SqliteScoreStore::ranking(std::int64_t offset, int limit) {
    const std::size_t n = readers_.size();
    const std::size_t first = std::hash<std::thread::id>{}(std::this_thread::get_id()) % n;
    std::unique_lock<std::mutex> lock;
    Reader* reader = nullptr;
    for (std::size_t i = 0; i < n && !reader; ++i) {
        Reader& candidate = *readers_[(first + i) % n];
        std::unique_lock<std::mutex> attempt(candidate.mutex, std::try_to_lock);
        if (attempt.owns_lock()) {
            lock = std::move(attempt);
            reader = &candidate;
        }
    }
    if (!reader) {
        reader = readers_[first].get();
        lock = std::unique_lock<std::mutex>(reader->mutex);
    }
    sqlite3_stmt* page = reader->page;
    StatementUse use{page};
    sqlite3_bind_int(page, 1, limit);
    sqlite3_bind_int64(page, 2, offset);
    std::vector<StoredScore> rows;
    int rc;
    while ((rc = sqlite3_step(page)) == SQLITE_ROW) {
        auto text = [page](int column) {
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(page, column));
            return std::string(p ? p : "", static_cast<std::size_t>(sqlite3_column_bytes(page, column)));
        };
        rows.push_back({text(0), text(1), sqlite3_column_double(page, 2)});
    }
    if (rc != SQLITE_DONE) throw dbError(reader->connection.db);
    return rows;
}

} // namespace t2::server
