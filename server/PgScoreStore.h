#pragma once
// The score store in a PostgreSQL database, reached through libpq with a conninfo string
// ("host=/run/postgresql dbname=t2" or a postgresql:// URI). The table is created when missing.
//
// Listings borrow a connection from a small pool, each with its statement prepared once, so they
// run side by side. Posts go to one writer thread on a connection of its own, in group commits
// as on SQLite: every post waiting when a commit starts is sent in one go (libpq's pipeline: one
// round trip) and committed as one transaction, so one flush of the journal answers them all.
// A post is a single statement (claim the signature, then upsert the row); one writer means
// two batches never take the same rows in different orders. A post is answered after its commit.
#include "server/PostQueue.h"
#include "server/ScoreStore.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct pg_conn;

namespace t2::server {

class PgScoreStore final : public ScoreStore {
public:
    // Connects once to check the database and create the table; throws std::runtime_error.
    explicit PgScoreStore(std::string conninfo, std::size_t maxConnections = 8);
    ~PgScoreStore() override;
    PgScoreStore(const PgScoreStore&) = delete;
    PgScoreStore& operator=(const PgScoreStore&) = delete;

    void enqueue(ScorePost post, PostDone done) override;
    std::vector<StoredScore> ranking(std::int64_t offset, int limit) override;

private:
    class Lease;
    pg_conn* connect(); // a new connection with the statements prepared; throws
    pg_conn* acquire();
    void release(pg_conn* c, bool healthy);
    void writerLoop();
    std::vector<PostResult> writeBatch(const std::vector<PostQueue::Pending>& batch); // throws
    // Sends the batch and reads every answer up to its sync; the first statement's error goes to
    // `failure`. Throws when the connection fails.
    void sendAndRead(pg_conn* c, const std::vector<PostQueue::Pending>& batch, std::vector<PostResult>& results,
                     std::string& failure);

    const std::string conninfo_;
    const std::size_t maxConnections_;
    std::mutex mutex_;
    std::condition_variable freed_;
    std::vector<pg_conn*> idle_;
    std::size_t open_ = 0; // idle and lent

    pg_conn* writer_ = nullptr;   // the writer thread's alone; opened again when it breaks
    std::int64_t lastMoment_ = 0; // the writer thread's: the last post's moment, microseconds
    PostQueue queue_;
    std::thread thread_;
};

} // namespace t2::server
