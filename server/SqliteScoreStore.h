#pragma once
// The score store in one SQLite file: WAL journal, every statement prepared once and bound. An
// answered post has reached the disk: its commit's journal was flushed before the answer.
//
// Posts are written by one writer thread in group commits: every post waiting when a commit
// starts goes into the same transaction. The commit does not wait for the disk: a flusher thread
// flushes the journal once for all the commits written since its last flush, then answers their
// posts, while the writer goes on with the next commit; so under load a commit holds as many
// posts as came while the last one was written. Listings use reader connections of their own (a
// few, so they run side by side) and never wait for a flush.
// Copying the journal back into the database (a checkpoint) is done on a thread of its own once
// the journal is full, beside the writer's commits, so posts do not wait for it; the thread also
// sends what it copied to the disk, slice by slice, and flushes the database file. The journal
// can start over only when everything in it has been copied as the next commit starts, which a
// copy racing a busy writer never sees: so once the thread has copied and flushed all but the
// last few commits' pages, the writer copies those itself between two commits (a short pause:
// its flush carries only those pages), and the journal starts over.
#include "server/PostQueue.h"
#include "server/ScoreStore.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace t2::server {

class SqliteScoreStore final : public ScoreStore {
public:
    // The journal is copied back once it holds checkpointPages pages (4 KB each): the larger,
    // the rarer the writer's own short copy that lets the journal start over.
    static constexpr int kCheckpointPages = 64000; // 256 MB
    // How the journal is flushed before its posts are answered: fdatasync; a test may watch it.
    using JournalFlush = std::function<int(int fd)>;
    explicit SqliteScoreStore(const std::string& path, int checkpointPages = kCheckpointPages,
                              JournalFlush flushJournal = nullptr); // throws std::runtime_error
    ~SqliteScoreStore() override; // answers the posts still waiting, then closes the file
    SqliteScoreStore(const SqliteScoreStore&) = delete;
    SqliteScoreStore& operator=(const SqliteScoreStore&) = delete;

    void enqueue(ScorePost post, PostDone done) override;
    std::vector<StoredScore> ranking(std::int64_t offset, int limit) override;

private:
    struct Connection {
        sqlite3* db = nullptr;
        std::vector<sqlite3_stmt*> statements;
        void open(const std::string& path);
        void exec(const char* sql);
        sqlite3_stmt* prepare(const char* sql);
        void close();
    };

    void writerLoop();
    void flushLoop();
    void checkpointLoop();
    void writeBackDatabase(int copiedPages) const; // the thread's copy to the disk, slice by slice
    void checkpointBetweenCommits();               // the writer's, after a commit that left the journal long
    PostOutcome write(const ScorePost& post);
    void step(sqlite3_stmt* s);

    Connection writer_;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* rollback_ = nullptr;
    sqlite3_stmt* find_ = nullptr;
    sqlite3_stmt* insert_ = nullptr;
    sqlite3_stmt* improve_ = nullptr;
    sqlite3_stmt* rename_ = nullptr;
    sqlite3_stmt* findSignature_ = nullptr;
    sqlite3_stmt* addSignature_ = nullptr;

    // A listing takes the first reader that is free, starting from one picked by its thread.
    struct Reader {
        std::mutex mutex;
        Connection connection;
        sqlite3_stmt* page = nullptr;
    };
    std::vector<std::unique_ptr<Reader>> readers_;

    PostQueue queue_;
    std::thread thread_;

    // A commit written to the journal, waiting for the flush that lets its posts be answered.
    struct Committed {
        std::vector<PostQueue::Pending> posts;
        std::vector<PostResult> results;
        bool committed; // false: it failed, and every post has its error already
    };
    int journalFd_ = -1; // the journal file, for its flush
    JournalFlush flushJournal_;
    std::thread flushThread_;
    std::mutex flushMutex_;
    std::condition_variable flushWanted_;
    std::vector<Committed> toFlush_;
    bool stopFlushes_ = false;
    bool flushFailed_ = false; // the flusher's own
    int checkpointPages_;
    int journalPages_ = 0; // the journal's size after the last commit (writer thread only)

    Connection checkpointer_; // the checkpoint thread's
    int databaseFd_ = -1;     // the database file, for starting its write-back
    std::thread checkpointThread_;
    std::mutex checkpointMutex_;
    std::condition_variable checkpointWanted_;
    bool checkpointRunning_ = false; // a copy asked for or under way
    bool stopCheckpoints_ = false;
    int copiedPages_ = 0; // how much of the journal, from its start, the thread has copied and flushed
    int passes_ = 0;      // the thread's copies since the journal started over
};

} // namespace t2::server
