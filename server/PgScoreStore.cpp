#include "server/PgScoreStore.h"

#include "server/SlowLog.h"

#include <libpq-fe.h>
#include <pthread.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <memory>
#include <stdexcept>
#include <system_error>

namespace t2::server {

namespace {

constexpr Oid kText = 25, kInt8 = 20, kFloat8 = 701;

constexpr const char* kSubmit = "t2_submit";
constexpr std::size_t kMaxBatch = 512; // a batch's statements and answers fit the socket buffers
constexpr const char* kPage = "t2_page";

// One statement for a post. First the signature ($6) is claimed for this post: a new one is
// recorded with the device, name and time; one seen before with exactly these is kept; any
// other use of it gives no row, and then nothing else happens (the post is a replay). Then a new device is inserted; a
// known one always takes the latest name, and the time (with its text and moment) only when faster. Every right-hand
// side of the update reads the row as it was. xmax is 0 only on a row this statement inserted; the moment of the best
// time is this post's own ($5, in microseconds) only when this post improved it.
constexpr const char* kSubmitSql =
    "WITH claim AS (INSERT INTO used_signatures (hash, guid, name, score_text) VALUES ($6, $1, $2, $4)"
    "  ON CONFLICT (hash) DO UPDATE SET guid = EXCLUDED.guid WHERE used_signatures.guid = EXCLUDED.guid"
    "  AND used_signatures.name = EXCLUDED.name AND used_signatures.score_text = EXCLUDED.score_text"
    "  RETURNING 1)"
    " INSERT INTO scores (guid, name, score, score_text, achieved, updated) SELECT $1, $2, $3, $4, $5, $5 FROM claim"
    " ON CONFLICT (guid) DO UPDATE SET name = EXCLUDED.name, updated = EXCLUDED.updated,"
    " score = CASE WHEN EXCLUDED.score < scores.score THEN EXCLUDED.score ELSE scores.score END,"
    " score_text = CASE WHEN EXCLUDED.score < scores.score THEN EXCLUDED.score_text ELSE scores.score_text END,"
    " achieved = CASE WHEN EXCLUDED.score < scores.score THEN EXCLUDED.achieved ELSE scores.achieved END"
    " RETURNING (xmax = 0), (achieved = $5)";

// Ties go to who got there first; the device id settles the rest in byte order.
constexpr const char* kPageSql =
    "SELECT name, score_text, score FROM scores ORDER BY score, achieved, guid COLLATE \"C\" LIMIT $1 OFFSET $2";

constexpr const char* kSchemaSql =
    "BEGIN;"
    " SELECT pg_advisory_xact_lock(7302261);" // two servers starting at once create it once
    " CREATE TABLE IF NOT EXISTS scores ("
    "  guid TEXT PRIMARY KEY NOT NULL,"
    "  name TEXT NOT NULL,"
    "  score DOUBLE PRECISION NOT NULL,"
    "  score_text TEXT NOT NULL,"
    "  achieved BIGINT NOT NULL,"
    "  updated BIGINT NOT NULL);"
    " CREATE INDEX IF NOT EXISTS scores_rank ON scores (score, achieved, guid COLLATE \"C\");"
    " CREATE TABLE IF NOT EXISTS used_signatures ("
    "  hash TEXT PRIMARY KEY NOT NULL,"
    "  guid TEXT NOT NULL,"
    "  name TEXT NOT NULL,"
    "  score_text TEXT NOT NULL);"
    " COMMIT";

template <typename T>
std::string number(T value) {
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value); // shortest text that reads back exactly
    return std::string(buffer, r.ptr);
}

std::string why(PGconn* c) {
    std::string text = c ? PQerrorMessage(c) : "out of memory";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return "score database: " + (text.empty() ? std::string("unknown error") : text);
}

struct ResultDeleter {
    void operator()(PGresult* r) const { PQclear(r); }
};
using Result = std::unique_ptr<PGresult, ResultDeleter>;

Result expect(PGconn* c, PGresult* raw, ExecStatusType wanted) {
    Result r(raw);
    if (!r || PQresultStatus(r.get()) != wanted) throw std::runtime_error(why(c));
    return r;
}

std::string field(const PGresult* r, int row, int column) {
    return std::string(PQgetvalue(r, row, column), static_cast<std::size_t>(PQgetlength(r, row, column)));
}

} // namespace

// A connection borrowed from the pool for one call; a broken one is closed on return.
class PgScoreStore::Lease {
public:
    explicit Lease(PgScoreStore& store) : store_(store), conn_(store.acquire()) {}
    ~Lease() { store_.release(conn_, PQstatus(conn_) == CONNECTION_OK); }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    PGconn* get() const { return conn_; }

private:
    PgScoreStore& store_;
    PGconn* conn_;
};

PgScoreStore::PgScoreStore(std::string conninfo, std::size_t maxConnections)
    : conninfo_(std::move(conninfo)), maxConnections_(maxConnections < 1 ? 1 : maxConnections), queue_(kMaxBatch) {
    PGconn* c = PQconnectdb(conninfo_.c_str());
    if (!c || PQstatus(c) != CONNECTION_OK) {
        const std::string message = why(c);
        PQfinish(c);
        throw std::runtime_error("cannot open " + message);
    }
    try {
        PQclear(PQexec(c, "SET client_min_messages = warning")); // no notice for a table already there
        Result r(PQexec(c, kSchemaSql));
        if (!r || PQresultStatus(r.get()) != PGRES_COMMAND_OK) {
            const std::string message = why(c);
            PQclear(PQexec(c, "ROLLBACK"));
            throw std::runtime_error(message);
        }
    } catch (...) {
        PQfinish(c);
        throw;
    }
    PQfinish(c);
    release(acquire(), true); // one prepared connection ready, and the statements checked
    thread_ = std::thread([this] {
        pthread_setname_np(pthread_self(), "t2-writer");
        writerLoop();
    });
}

PgScoreStore::~PgScoreStore() {
    queue_.close();
    thread_.join();
    if (writer_) PQfinish(writer_);
    for (PGconn* c : idle_) PQfinish(c);
}

PGconn* PgScoreStore::connect() {
    PGconn* c = PQconnectdb(conninfo_.c_str());
    try {
        if (!c || PQstatus(c) != CONNECTION_OK) throw std::runtime_error(why(c));
        expect(
            c,
            PQprepare(c, kSubmit, kSubmitSql, 6, std::array<Oid, 6>{kText, kText, kFloat8, kText, kInt8, kText}.data()),
            PGRES_COMMAND_OK);
        expect(c, PQprepare(c, kPage, kPageSql, 2, std::array<Oid, 2>{kInt8, kInt8}.data()), PGRES_COMMAND_OK);
    } catch (...) {
        PQfinish(c);
        throw;
    }
    return c;
}

PGconn* PgScoreStore::acquire() {
    std::unique_lock lock(mutex_);
    freed_.wait(lock, [this] { return !idle_.empty() || open_ < maxConnections_; });
    if (!idle_.empty()) {
        PGconn* c = idle_.back();
        idle_.pop_back();
        return c;
    }
    ++open_;
    lock.unlock();
    try {
        return connect();
    } catch (...) {
        lock.lock();
        --open_;
        lock.unlock();
        freed_.notify_one();
        throw;
    }
}

void PgScoreStore::release(PGconn* c, bool healthy) {
    {
        std::lock_guard lock(mutex_);
        if (healthy) {
            idle_.push_back(c);
        } else {
            PQfinish(c);
            --open_;
        }
    }
    freed_.notify_one();
}

void PgScoreStore::enqueue(ScorePost post, PostDone done) {
    if (!queue_.push(std::move(post), std::move(done)))
        done(PostResult{PostOutcome::Added, "score database is closing"});
}

void PgScoreStore::writerLoop() {
    std::vector<PostQueue::Pending> batch;
    for (;;) {
        if (!queue_.take(batch)) return; // closing, and every post answered
        std::vector<PostResult> results;
        const std::int64_t started = nowMicros();
        // A connection broken since the last batch (the server restarted, say) gets one more
        // try on a new one: repeating the posts cannot make a stored row wrong.
        for (int attempt = 0;; ++attempt) {
            try {
                results = writeBatch(batch);
                break;
            } catch (const std::exception& e) {
                if (attempt == 0 && !writer_) continue;
                // Nothing of the batch was stored: every post of it hears so.
                results.assign(batch.size(), PostResult{PostOutcome::Added, e.what()});
                break;
            }
        }
        logIfSlow("commit", started, batch.size(), "posts");
        for (std::size_t i = 0; i < batch.size(); ++i) batch[i].done(results[i]);
    }
}

std::vector<PostResult> PgScoreStore::writeBatch(const std::vector<PostQueue::Pending>& batch) {
    if (writer_ && PQstatus(writer_) != CONNECTION_OK) {
        PQfinish(writer_);
        writer_ = nullptr;
    }
    if (!writer_) {
        PGconn* c = connect();
        if (PQenterPipelineMode(c) != 1) {
            const std::string message = why(c);
            PQfinish(c);
            throw std::runtime_error(message);
        }
        writer_ = c;
    }
    PGconn* c = writer_;
    // Every post, then one sync: the statements before a sync are one transaction, committed
    // (and flushed, synchronous_commit being on) before the sync is answered. A connection that
    // fails before its sync is answered is in an unknown state: it is closed, and the next batch
    // opens a new one.
    std::vector<PostResult> results(batch.size());
    std::string failure;
    try {
        sendAndRead(c, batch, results, failure);
    } catch (...) {
        PQfinish(writer_);
        writer_ = nullptr;
        throw;
    }
    if (!failure.empty()) {
        while (!failure.empty() && (failure.back() == '\n' || failure.back() == ' ')) failure.pop_back();
        throw std::runtime_error("score database: " + failure);
    }
    return results;
}

void PgScoreStore::sendAndRead(pg_conn* c, const std::vector<PostQueue::Pending>& batch,
                               std::vector<PostResult>& results, std::string& failure) {
    for (const auto& pending : batch) {
        const ScorePost& post = pending.post;
        const std::string scoreValue = number(post.score);
        // Each post its own moment, later than the one before: ties go to who came first, and
        // "this post improved it" stays this post's alone.
        lastMoment_ = std::max(lastMoment_ + 1, nowMicros());
        const std::string now = number(lastMoment_);
        const char* values[6] = {post.guid.c_str(),      post.name.c_str(), scoreValue.c_str(),
                                 post.scoreText.c_str(), now.c_str(),       post.signature.c_str()};
        if (PQsendQueryPrepared(c, kSubmit, 6, values, nullptr, nullptr, 0) != 1) throw std::runtime_error(why(c));
    }
    if (PQpipelineSync(c) != 1) throw std::runtime_error(why(c));
    for (auto& result : results) {
        const Result r(PQgetResult(c));
        if (!r) throw std::runtime_error(why(c));
        const ExecStatusType status = PQresultStatus(r.get());
        if (status == PGRES_TUPLES_OK) {
            if (PQntuples(r.get()) == 0) result.outcome = PostOutcome::Replayed;
            else if (field(r.get(), 0, 0) == "t") result.outcome = PostOutcome::Added;
            else result.outcome = field(r.get(), 0, 1) == "t" ? PostOutcome::Improved : PostOutcome::Kept;
        } else if (failure.empty()) {
            failure = PQresultErrorMessage(r.get());
        }
        while (PGresult* end = PQgetResult(c)) PQclear(end); // each statement's results end with none
    }
    const Result sync(PQgetResult(c));
    if (!sync || PQresultStatus(sync.get()) != PGRES_PIPELINE_SYNC) throw std::runtime_error(why(c));
}

std::vector<StoredScore> PgScoreStore::ranking(std::int64_t offset, int limit) {
    if (limit <= 0) return {};
    const std::string limitValue = number(limit);
    const std::string offsetValue = number(offset < 0 ? 0 : offset);
    const char* values[2] = {limitValue.c_str(), offsetValue.c_str()};
    for (int attempt = 0;; ++attempt) {
        Lease lease(*this);
        PGconn* c = lease.get();
        try {
            const auto r = expect(c, PQexecPrepared(c, kPage, 2, values, nullptr, nullptr, 0), PGRES_TUPLES_OK);
            std::vector<StoredScore> rows;
            rows.reserve(static_cast<std::size_t>(PQntuples(r.get())));
            for (int i = 0; i < PQntuples(r.get()); ++i) {
                StoredScore row{field(r.get(), i, 0), field(r.get(), i, 1), 0};
                const std::string seconds = field(r.get(), i, 2);
                const auto parsed = std::from_chars(seconds.data(), seconds.data() + seconds.size(), row.score);
                if (parsed.ec != std::errc{}) throw std::runtime_error("score database: unreadable time " + seconds);
                rows.push_back(std::move(row));
            }
            return rows;
        } catch (const std::runtime_error&) {
            if (attempt > 0 || PQstatus(c) == CONNECTION_OK) throw;
        }
    }
}

} // namespace t2::server
