// The score stores themselves, every case run on SQLite (a temporary file) and on PostgreSQL
// (a throwaway server of the test's own, see PgServer.h).
#include "server/PgScoreStore.h"
#include "server/SqliteScoreStore.h"
#include "tests/server/PgServer.h"

#include <gtest/gtest.h>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

using t2::server::PostOutcome;
using t2::server::PostResult;
using t2::server::ScoreStore;
using t2::server::StoredScore;

namespace {

enum class Kind { Sqlite, Postgres };

void PrintTo(Kind kind, std::ostream* os) { *os << (kind == Kind::Sqlite ? "Sqlite" : "Postgres"); }

std::string kindName(const testing::TestParamInfo<Kind>& info) { return testing::PrintToString(info.param); }

class ScoreStoreTest : public testing::TestWithParam<Kind> {
protected:
    void SetUp() override {
        if (GetParam() == Kind::Postgres) {
            auto& pg = t2::test::PgServer::shared();
            if (!pg.available()) GTEST_SKIP() << "PostgreSQL could not be started here: " << pg.whyNot();
            where_ = pg.freshDatabase();
        } else {
            std::string pattern = (std::filesystem::temp_directory_path() / "t2-store-test-XXXXXX").string();
            ASSERT_NE(mkdtemp(pattern.data()), nullptr);
            dir_ = pattern;
            where_ = dir_ + "/scores.sqlite";
        }
    }
    void TearDown() override {
        if (!dir_.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(dir_, ignored);
        }
    }
    // A store on this test's database; a second call opens the same data again.
    std::unique_ptr<ScoreStore> open() const {
        if (GetParam() == Kind::Postgres) return std::make_unique<t2::server::PgScoreStore>(where_, 4);
        return std::make_unique<t2::server::SqliteScoreStore>(where_);
    }

    const std::string& dir() const { return dir_; }
    const std::string& where() const { return where_; } // the SQLite file or the conninfo

    // Runs SQL on this test's database beside the store.
    void execute(const std::string& sql) const {
        if (GetParam() == Kind::Postgres) {
            PGconn* c = PQconnectdb(where_.c_str());
            PGresult* r = PQexec(c, sql.c_str());
            EXPECT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << PQerrorMessage(c);
            PQclear(r);
            PQfinish(c);
        } else {
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open(where_.c_str(), &db), SQLITE_OK);
            sqlite3_busy_timeout(db, 5000);
            EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
            sqlite3_close(db);
        }
    }

private:
    std::string dir_;
    std::string where_;
};

// A post with a signature of its own (none of these cases shares one by accident).
PostOutcome submit(ScoreStore& store, const std::string& guid, const std::string& name, double score,
                   const std::string& text) {
    return store.submit({guid, name, score, text, guid + "/" + name + "/" + text});
}

std::vector<std::string> names(const std::vector<StoredScore>& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows) out.push_back(r.name);
    return out;
}

} // namespace

TEST_P(ScoreStoreTest, OneBestTimePerDeviceLatestNameTiesToTheFirst) {
    auto store = open();
    struct Post {
        const char* guid;
        const char* name;
        double score;
        const char* text;
        PostOutcome outcome;
    };
    const Post posts[] = {
        {"devA", "First Name", 9.5, "9.5", PostOutcome::Added},
        {"devA", "Second Name", 10, "10", PostOutcome::Kept},    // slower: the name changes, the time stays
        {"devB", "Other", 9.5, "9.50", PostOutcome::Added},      // equal time, later: ranks after devA
        {"devA", "Third Name", 9.5, "9.500", PostOutcome::Kept}, // equal is not faster
        {"devC", "Quick", 3.25, "3.25", PostOutcome::Added},
        {"devB", "Other Again", 8.75, "8.75", PostOutcome::Improved},
        {"devC", "Quick", 3.25, "3.25", PostOutcome::Kept},
        {"devD", "Slow", 999.999, "999.999", PostOutcome::Added},
        {"devD", "Slow", 999.998, "999.998", PostOutcome::Improved}, // faster by a thousandth
    };
    for (const auto& p : posts)
        EXPECT_EQ(submit(*store, p.guid, p.name, p.score, p.text), p.outcome) << p.guid << " " << p.name;

    struct Row {
        std::string name, text;
        double score;
    };
    const std::vector<Row> expected = {
        {"Quick", "3.25", 3.25},
        {"Other Again", "8.75", 8.75},
        {"Third Name", "9.5", 9.5}, // the latest name beside the text of the time that stands
        {"Slow", "999.998", 999.998},
    };
    for (int reopen = 0; reopen < 2; ++reopen) {
        if (reopen) {
            store.reset();
            store = open(); // the data is kept, and the table is not made again
        }
        const auto rows = store->ranking(0, 10);
        ASSERT_EQ(rows.size(), expected.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].name, expected[i].name) << i;
            EXPECT_EQ(rows[i].scoreText, expected[i].text) << i;
            EXPECT_EQ(rows[i].score, expected[i].score) << i; // exactly the double posted
        }
    }
}

TEST_P(ScoreStoreTest, PagesByOffsetAndLimit) {
    auto store = open();
    for (int i = 0; i < 7; ++i)
        ASSERT_EQ(submit(*store, "d" + std::to_string(i), "p" + std::to_string(i), 20 - i, std::to_string(20 - i)),
                  PostOutcome::Added);
    struct Case {
        std::int64_t offset;
        int limit;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {0, 3, {"p6", "p5", "p4"}},
        {3, 3, {"p3", "p2", "p1"}},
        {6, 3, {"p0"}},
        {7, 3, {}},
        {2, 1, {"p4"}},
        {0, 100, {"p6", "p5", "p4", "p3", "p2", "p1", "p0"}},
        {std::int64_t{1} << 40, 1000, {}},
        {(std::int64_t{1} << 40) * 1000, 1000, {}}, // the furthest page the service asks for
    };
    for (const auto& c : cases)
        EXPECT_EQ(names(store->ranking(c.offset, c.limit)), c.names) << c.offset << "+" << c.limit;
}

TEST_P(ScoreStoreTest, TextIsStoredVerbatim) {
    auto store = open();
    const std::vector<std::string> hostile = {
        "'); DROP TABLE scores;--",
        "x\"; DELETE FROM scores",
        "$1 $2 ?1 :name %s %n",
        "back\\slash \\' \\\\",
        "x|y|z %7c|%25",
        "Иван Петров 李小龍 🏎",
        std::string(120, 'n'),
        "",
    };
    for (std::size_t i = 0; i < hostile.size(); ++i) {
        const std::string& text = hostile[i];
        // The same text as name, device id and time text.
        ASSERT_EQ(submit(*store, "dev" + text, text, 10.0 + static_cast<double>(i), text), PostOutcome::Added) << text;
    }
    const auto rows = store->ranking(0, 100);
    ASSERT_EQ(rows.size(), hostile.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].name, hostile[i]);
        EXPECT_EQ(rows[i].scoreText, hostile[i]);
    }
    EXPECT_EQ(submit(*store, "dev" + hostile[0], "later", 1.5, "1.5"), PostOutcome::Improved);
    EXPECT_EQ(store->ranking(0, 1)[0].name, "later");
}

// Many threads at once, some on one shared device: every post is answered, each device ends
// with its best time and exactly one Added.
TEST_P(ScoreStoreTest, ConcurrentPostsKeepOneBestPerDevice) {
    auto store = open();
    constexpr int kThreads = 8, kPosts = 60;
    std::vector<std::map<PostOutcome, int>> seen(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPosts; ++i) {
                // Every thread posts on the shared device and on one of its own, each time slower
                // or faster in a pattern, and reads the ranking in between.
                const double score = 100 + ((i * 37 + t * 11) % 97);
                seen[t][submit(*store, "shared", "t" + std::to_string(t), score, std::to_string(score))]++;
                seen[t][submit(*store, "own" + std::to_string(t), "t" + std::to_string(t), score, "x")]++;
                if (i % 10 == 0) store->ranking(0, 5);
            }
        });
    }
    for (auto& th : threads) th.join();
    int added = 0, total = 0;
    for (const auto& s : seen)
        for (const auto& [outcome, n] : s) {
            total += n;
            if (outcome == PostOutcome::Added) added += n;
        }
    EXPECT_EQ(total, kThreads * kPosts * 2);
    EXPECT_EQ(added, kThreads + 1);
    std::map<std::string, double> best; // name -> best time; the shared device's name is some thread's
    double sharedBest = 1e9;
    for (int t = 0; t < kThreads; ++t) {
        double own = 1e9;
        for (int i = 0; i < kPosts; ++i) own = std::min(own, 100.0 + ((i * 37 + t * 11) % 97));
        best["t" + std::to_string(t)] = own;
        sharedBest = std::min(sharedBest, own);
    }
    const auto rows = store->ranking(0, 100);
    ASSERT_EQ(rows.size(), static_cast<std::size_t>(kThreads + 1));
    int sharedRows = 0;
    std::set<std::string> ownRows;
    for (const auto& r : rows) {
        if (r.scoreText == "x") {
            EXPECT_EQ(r.score, best[r.name]) << r.name;
            ownRows.insert(r.name);
        } else {
            EXPECT_EQ(r.score, sharedBest) << r.name;
            ++sharedRows;
        }
    }
    EXPECT_EQ(sharedRows, 1);
    EXPECT_EQ(ownRows.size(), static_cast<std::size_t>(kThreads));
}

// A signature is bound to the post it first came with: the same post from another device, or
// with another name or time, changes nothing; from its own device it is an ordinary repeat; the binding outlives a
// reopen, and of many devices racing with one signature exactly one gets it.
TEST_P(ScoreStoreTest, ASignatureBelongsToItsFirstDevice) {
    auto store = open();
    EXPECT_EQ(store->submit({"devA", "Victim", 9.5, "9.5", "sig-1"}), PostOutcome::Added);
    EXPECT_EQ(store->submit({"devB", "Victim", 9.5, "9.5", "sig-1"}), PostOutcome::Replayed);
    EXPECT_EQ(store->submit({"devA", "Victim", 9.5, "9.5", "sig-1"}), PostOutcome::Kept);
    EXPECT_EQ(store->submit({"devB", "Own", 12, "12", "sig-2"}), PostOutcome::Added);
    EXPECT_EQ(store->submit({"devB", "Victim", 9.5, "9.5", "sig-1"}), PostOutcome::Replayed); // no overwrite
    // The same signature with the name or time changed, even from its own device.
    EXPECT_EQ(store->submit({"devA", "Victim", 5.5, "5.5", "sig-1"}), PostOutcome::Replayed);
    EXPECT_EQ(store->submit({"devA", "Victim2", 9.5, "9.5", "sig-1"}), PostOutcome::Replayed);
    store.reset();
    store = open();
    EXPECT_EQ(store->submit({"devC", "Victim", 9.5, "9.5", "sig-1"}), PostOutcome::Replayed);
    EXPECT_EQ(names(store->ranking(0, 10)), (std::vector<std::string>{"Victim", "Own"}));

    constexpr int kThreads = 8;
    std::vector<PostOutcome> outcomes(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            outcomes[t] = store->submit({"race" + std::to_string(t), "Racer", 7, "7", "sig-race"});
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(std::count(outcomes.begin(), outcomes.end(), PostOutcome::Added), 1);
    EXPECT_EQ(std::count(outcomes.begin(), outcomes.end(), PostOutcome::Replayed), kThreads - 1);
    EXPECT_EQ(store->ranking(0, 10).size(), 3u);
}

// Posts queued at once share commits. One post that makes its commit fail: that commit's posts
// all hear the error and none of them is kept; every post answered without one is stored; the
// store goes on afterwards.
TEST_P(ScoreStoreTest, AFailedCommitIsAnErrorForEveryPostOfIt) {
    auto store = open();
    if (GetParam() == Kind::Postgres) {
        execute("CREATE FUNCTION refuse_boom() RETURNS trigger LANGUAGE plpgsql AS"
                " $$ BEGIN IF NEW.name = 'boom' THEN RAISE EXCEPTION 'boom'; END IF; RETURN NEW; END $$;"
                "CREATE TRIGGER boom BEFORE INSERT ON scores FOR EACH ROW EXECUTE FUNCTION refuse_boom()");
    } else {
        execute("CREATE TRIGGER boom BEFORE INSERT ON scores WHEN NEW.name = 'boom'"
                " BEGIN SELECT RAISE(ABORT, 'boom'); END");
    }
    constexpr int kPosts = 300, kBoom = 150;
    std::vector<PostResult> results(kPosts);
    std::mutex mutex;
    std::condition_variable allDone;
    int answered = 0;
    for (int i = 0; i < kPosts; ++i) {
        const std::string id = std::to_string(i);
        store->enqueue({"d" + id, i == kBoom ? "boom" : "p" + id, 10.0 + i, id, "sig" + id},
                       [&, i](const PostResult& r) {
                           std::lock_guard lock(mutex);
                           results[i] = r;
                           if (++answered == kPosts) allDone.notify_one();
                       });
    }
    {
        std::unique_lock lock(mutex);
        ASSERT_TRUE(allDone.wait_for(lock, std::chrono::seconds(30), [&] { return answered == kPosts; }));
    }
    std::set<std::string> stored;
    for (const auto& row : store->ranking(0, kPosts)) stored.insert(row.scoreText);
    EXPECT_FALSE(results[kBoom].error.empty());
    for (int i = 0; i < kPosts; ++i) {
        const bool kept = stored.count(std::to_string(i)) > 0;
        EXPECT_EQ(kept, results[i].error.empty()) << "post " << i << ": " << results[i].error;
        if (results[i].error.empty()) { EXPECT_EQ(results[i].outcome, PostOutcome::Added) << i; }
    }
    EXPECT_EQ(submit(*store, "after", "after", 5, "5"), PostOutcome::Added);
}

// A commit held up (here by another connection's lock on the table) goes to the log with its
// wall-clock time and its posts, to line up with the seconds in which players waited.
TEST_P(ScoreStoreTest, AHeldUpCommitIsLoggedAsSlow) {
    auto store = open();
    testing::internal::CaptureStderr();
    std::mutex mutex;
    std::condition_variable changed;
    bool locked = false, release = false;
    std::thread holder([&] {
        // One connection of the test's own takes the write lock until told to let go.
        auto hold = [&](auto&& lockIt, auto&& unlockIt) {
            lockIt();
            std::unique_lock lock(mutex);
            locked = true;
            changed.notify_all();
            changed.wait(lock, [&] { return release; });
            unlockIt();
        };
        if (GetParam() == Kind::Postgres) {
            PGconn* c = PQconnectdb(where().c_str());
            auto run = [c](const char* sql) { PQclear(PQexec(c, sql)); };
            hold([&] { run("BEGIN; LOCK TABLE scores IN EXCLUSIVE MODE"); }, [&] { run("COMMIT"); });
            PQfinish(c);
        } else {
            sqlite3* db = nullptr;
            sqlite3_open(where().c_str(), &db);
            hold([&] { sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr); },
                 [&] { sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr); });
            sqlite3_close(db);
        }
    });
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return locked; });
    }
    std::thread poster([&] { EXPECT_EQ(submit(*store, "held", "Held", 5, "5"), PostOutcome::Added); });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    {
        std::lock_guard lock(mutex);
        release = true;
    }
    changed.notify_all();
    holder.join();
    poster.join();
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("slow commit: "), std::string::npos) << log;
    EXPECT_NE(log.find(" ms, 1 posts\n"), std::string::npos) << log;
}

// The journal is copied back into the database file while the store is open, not only when it
// closes, and starts over: else it grows without end under a steady stream of posts (several
// players at once, so the writer is never idle).
TEST_P(ScoreStoreTest, SqliteCheckpointsWhileOpen) {
    if (GetParam() != Kind::Sqlite) GTEST_SKIP() << "SQLite only";
    const std::string file = dir() + "/scores.sqlite";
    // A short journal, so that these few posts fill it several times.
    auto store = std::make_unique<t2::server::SqliteScoreStore>(file, 500);
    const auto empty = std::filesystem::file_size(file);
    std::vector<std::thread> players;
    for (int t = 0; t < 8; ++t)
        players.emplace_back([&, t] {
            for (int i = 0; i < 250; ++i) {
                const std::string guid = "d" + std::to_string(t) + "-" + std::to_string(i);
                EXPECT_EQ(submit(*store, guid, std::string(200, 'n'), 10 + i % 50, "x"), PostOutcome::Added);
            }
        });
    for (auto& p : players) p.join();
    for (int wait = 0; wait < 50 && std::filesystem::file_size(file) == empty; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_GT(std::filesystem::file_size(file), empty);
    EXPECT_LT(std::filesystem::file_size(file + "-wal"), 16u << 20);
}

INSTANTIATE_TEST_SUITE_P(Stores, ScoreStoreTest, testing::Values(Kind::Sqlite, Kind::Postgres), kindName);
