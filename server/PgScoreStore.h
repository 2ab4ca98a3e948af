#pragma once
// The score store in a PostgreSQL database, reached through libpq with a conninfo string
// ("host=/run/postgresql dbname=t2" or a postgresql:// URI). The table is created when missing.
//
// A small pool of connections, each with every statement prepared once; a call borrows one
// connection for its one statement, so posts and listings run side by side. A post is a single
// statement (claim the signature, then upsert the row), so two posts for the same device or with
// the same signature never race, and it is answered after its commit.
#include "server/ScoreStore.h"

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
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

    PostOutcome submit(const ScorePost& post) override;
    std::vector<StoredScore> ranking(std::int64_t offset, int limit) override;

private:
    class Lease;
    pg_conn* connect(); // a new connection with the statements prepared; throws
    pg_conn* acquire();
    void release(pg_conn* c, bool healthy);

    const std::string conninfo_;
    const std::size_t maxConnections_;
    std::mutex mutex_;
    std::condition_variable freed_;
    std::vector<pg_conn*> idle_;
    std::size_t open_ = 0; // idle and lent
};

} // namespace t2::server
