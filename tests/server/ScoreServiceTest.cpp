// t2-server as the game meets it: a real process on 127.0.0.1, a temporary SQLite file.
#include "tests/server/PgServer.h"
#include "tests/server/ServerProcess.h"

#include "online/protocol/ScoreWire.h"
#include "online/protocol/SettingsWire.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <signal.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <thread>
#include <vector>

using namespace t2::online;
using t2::test::kTestKey;
using t2::test::kTestPrefix;
using t2::test::ServerOptions;
using t2::test::ServerProcess;

namespace {

// Fetches one listing page and splits it into rows. The page number is passed as text, so a test
// can send forms such as "00" or a number too large for any integer type. A wrong status is
// reported but does not end the test.
std::vector<ListingRow> page(const ServerProcess& server, const std::string& from) {
    const auto [status, body] = server.get(std::string(kDisplayPath) + "?&from=" + from + "&guid=me");
    EXPECT_EQ(status, 200) << body;
    return splitListing(body);
}

ServerOptions withRows(int rows) {
    ServerOptions o;
    o.pageRows = rows;
    return o;
}

// Takes a query that is already escaped and puts it behind the path as it is, which lets tests
// send broken or altered posts that server.post() would not build.
std::string rawPost(const std::string& query) { return std::string(kAddScorePath) + "?" + query; }

} // namespace

TEST(ScoreService, PostAndListRoundTrip) {
    ServerProcess server;
    server.start();
    EXPECT_EQ(server.get("/health"), std::make_pair(200, std::string("ok\n")));

    const auto [settingsStatus, settingsBody] = server.get(std::string(kSettingsPath));
    EXPECT_EQ(settingsStatus, 200);
    // The five settings are separated by commas, and the first of them is what parseSettings()
    // returns as aRate.
    EXPECT_EQ(settingsBody, "30,2,Привет,Hello,https://t2.local/");
    ASSERT_TRUE(parseSettings(settingsBody));
    EXPECT_EQ(parseSettings(settingsBody)->aRate, 30);

    EXPECT_EQ(server.post("John Smith", "7.25", "deviceA").first, 200);
    EXPECT_EQ(server.post("Иван Петров", "6.5", "deviceB").first, 200);
    const auto [status, body] = server.get(std::string(kDisplayPath) + "?" + buildListingQuery(0, "deviceA"));
    EXPECT_EQ(status, 200);
    // The listing gives the names first and then the times in the same order, with "|||" after
    // every entry. The fastest time leads, so the second post, 6.5, comes before 7.25.
    EXPECT_EQ(body, "Иван Петров|||John Smith|||6.5|||7.25|||");

    // %0A is an escaped line break. Written to the log unescaped, it would start a line of its own
    // with "forged", which the search below looks for.
    EXPECT_EQ(server.get("/x%0Aforged%20line").first, 404);

    // The log names each request but never the signature or the secrets, one line each.
    const std::string log = server.log();
    EXPECT_EQ(log.find("\nforged"), std::string::npos) << log;
    EXPECT_NE(log.find("GET /tamber2/addscore.php 200"), std::string::npos) << log;
    // The signature is computed again from the same inputs as the first post, so this looks for
    // the exact text that went over the wire.
    EXPECT_EQ(log.find(scoreSignature(kTestPrefix, "John Smith", "7.25", kTestKey)), std::string::npos);
    EXPECT_EQ(log.find(kTestPrefix), std::string::npos);
    EXPECT_EQ(log.find(kTestKey), std::string::npos);
    EXPECT_EQ(log.find("John"), std::string::npos);
}

TEST(ScoreService, WrongSignatureStoresNothing) {
    ServerProcess server;
    server.start();
    // The last argument replaces the key the post is signed with; name, time and device are the
    // same as in a valid post.
    EXPECT_EQ(server.post("John Smith", "7.25", "deviceA", "another-key-12345678").first, 403);
    // A signature taken over another name or score does not carry over.
    const std::string hash = scoreSignature(kTestPrefix, "John Smith", "7.25", kTestKey);
    EXPECT_EQ(server.get(rawPost(buildPostQuery("John Smith", "5.25", hash, "deviceA"))).first, 403);
    EXPECT_EQ(server.get(rawPost(buildPostQuery("Jane Smith", "7.25", hash, "deviceA"))).first, 403);
    // Signed over the escaped name instead of the typed one.
    EXPECT_EQ(server
                  .get(rawPost(buildPostQuery("John Smith", "7.25",
                                              scoreSignature(kTestPrefix, "John+Smith", "7.25", kTestKey), "deviceA")))
                  .first,
              403);
    // One look at the list covers the four refused posts above: none may have left a row.
    EXPECT_TRUE(page(server, "0").empty());
}

TEST(ScoreService, HostileNamesAreStoredVerbatimOrRefused) {
    ServerProcess server;
    // Ten rows a page are enough for the accepted names and the final post, so a single page shows
    // the whole table.
    server.start(withRows(10));
    struct Case {
        std::string name;
        int status;
    };
    // Quotes, single bars and percent signs are ordinary text and are stored as typed. "|||" is
    // refused because it separates the entries of a listing, and so are control characters, line
    // breaks and bytes that are not UTF-8. The literal with \x01 is split because the escape would
    // otherwise take in the letters c and d as hex digits, and the one with \0 needs its length
    // because a C string ends there.
    const Case cases[] = {
        {"'); DROP TABLE scores;--", 200},
        {"x\"; DELETE FROM scores", 200},
        {"x|y|z", 200},
        {"%7c|%25", 200},
        {"ab|||cd", 400},
        {"|||", 400},
        {std::string("ab\x01"
                     "cd"),
         400},
        {std::string("ab\0cd", 5), 400},
        {"abc\r\nX-Injected: 1", 400},
        {"\xff\xfe\xfd", 400},
    };
    int device = 0;
    std::set<std::string> stored;
    for (const auto& c : cases) {
        // Each case posts from a device of its own, so no accepted name replaces another, and with
        // a time of 10 or more, so the final post's 5 ranks first.
        const auto [status, body] = server.post(c.name, std::to_string(10 + device), "dev" + std::to_string(device));
        EXPECT_EQ(status, c.status) << c.name << " -> " << body;
        // The first line break must be the last byte, so an answer cannot carry a second line made
        // from the name it refuses.
        EXPECT_EQ(body.find('\n'), body.size() - 1) << "one-line body";
        if (c.status == 200) stored.insert(c.name);
        ++device;
    }
    // Every stored name comes back byte for byte, and the table still takes posts.
    EXPECT_EQ(server.post("After the attack", "5", "devLast").first, 200);
    // The row count is checked before the names are compared as sets, because a set would hide a
    // row listed twice.
    const auto rows = page(server, "0");
    ASSERT_EQ(rows.size(), stored.size() + 1);
    EXPECT_EQ(rows[0].name, "After the attack");
    std::set<std::string> listed;
    // Row 0 is the post with time 5, checked above, so the comparison with the stored names starts
    // at 1.
    for (std::size_t i = 1; i < rows.size(); ++i) listed.insert(rows[i].name);
    EXPECT_EQ(listed, stored);
}

// A post captured on the wire and sent again under another device's identifier is refused and
// leaves that device's row alone; its own device may repeat it.
TEST(ScoreService, ACapturedPostCannotBeReplayedForAnotherDevice) {
    ServerProcess server;
    server.start(withRows(10));
    EXPECT_EQ(server.post("Other Player", "12.5", "deviceB"), std::make_pair(200, std::string("stored\n")));
    // The signature covers prefix, name, time and key but not the device. That is why the altered
    // posts below still carry a valid signature and are refused with 409, not the 403 of a wrong
    // one.
    const std::string captured =
        buildPostQuery("Fast Player", "7.25", scoreSignature(kTestPrefix, "Fast Player", "7.25", kTestKey), "deviceA");
    EXPECT_EQ(server.get(rawPost(captured)), std::make_pair(200, std::string("stored\n")));
    for (const char* thief : {"deviceB", "deviceC"}) {
        // Cuts the query at its last "&guid=" and appends another device, leaving name, time and
        // signature untouched.
        const std::string replay = captured.substr(0, captured.rfind("&guid=")) + "&guid=" + thief;
        EXPECT_EQ(server.get(rawPost(replay)).first, 409) << thief;
    }
    // The same device sending the same post again is no error. The time is no better than the
    // stored one, so the answer is "kept".
    EXPECT_EQ(server.get(rawPost(captured)), std::make_pair(200, std::string("kept\n")));
    // Name and time are signed as one text: a digit moved from the time into the name keeps the
    // signature valid, and is refused all the same.
    const std::string hash = scoreSignature(kTestPrefix, "Racer", "17.5", kTestKey);
    // "Racer" with "17.5" and "Racer1" with "7.5" both join to "Racer17.5", so one signature fits
    // both. The second would turn 17.5 into 7.5, and it is refused even though it comes from the
    // same device.
    EXPECT_EQ(server.get(rawPost(buildPostQuery("Racer", "17.5", hash, "deviceD"))).first, 200);
    EXPECT_EQ(server.get(rawPost(buildPostQuery("Racer1", "7.5", hash, "deviceD"))).first, 409);
    const auto rows = page(server, "0");
    // Three rows means that neither the refused devices nor the shifted name added one. They are
    // ordered by time: 7.25, 12.5, 17.5.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].name, "Fast Player");
    EXPECT_EQ(rows[1].name, "Other Player"); // deviceB's own row is untouched
    EXPECT_EQ(rows[1].time, "12.5");
    EXPECT_EQ(rows[2].name, "Racer");
    EXPECT_EQ(rows[2].time, "17.5");
}

// A score's text is stored in one form; a name must show something and may not turn the text
// around it (refused as the game refuses a name that is too short).
TEST(ScoreService, ScoreTextsAreNormalAndInvisibleNamesRefused) {
    ServerProcess server;
    server.start(withRows(10));
    struct Case {
        std::string name, score;
        int status;
        std::string listed; // the time the listing shows, for an accepted post
    };
    // Zeros in front and at the end of the fraction are dropped, and a bare point goes with them:
    // "0007.250" becomes "7.25" and "0012.000" becomes "12". Letters with accents are fine in a
    // name. The refused names hold characters that show nothing or that change the direction of
    // the text.
    const Case cases[] = {
        {"Zero Padded", "0007.250", 200, "7.25"},
        {"Whole Point", "0012.000", 200, "12"},
        {"Plain Time", "9.5", 200, "9.5"},
        {"Zoë Ünal", "10", 200, "10"},
        {"\u200b\u200b\u200b\u200b", "11", 400, ""}, // zero-width spaces only
        {"\u3164\u3164\u3164", "11", 400, ""},       // Hangul fillers
        {" \u2060\ufeff\u00ad ", "11", 400, ""},     // joiners, byte order mark, soft hyphen
        {"a\u200bb", "11", 400, ""},                 // two characters that show
        {"abc\u202edef", "11", 400, ""},             // right-to-left override
        {"\u2066Name\u2069", "11", 400, ""},         // isolate
        {"\u202aName", "11", 400, ""},               // embedding
    };
    int device = 0;
    for (const auto& c : cases) {
        const auto [status, body] = server.post(c.name, c.score, "dev" + std::to_string(device++));
        EXPECT_EQ(status, c.status) << c.name << " -> " << body;
    }
    // A name made of invisible characters gets the same reason as one that is too short, so the
    // player reads a message the game already knows.
    EXPECT_EQ(server.post("\u200b\u200b\u200b\u200b", "11", "devX").second,
              std::string(describe(NameProblem::TooShort)) + "\n");
    const auto rows = page(server, "0");
    // Name and time are compared as pairs, which leaves the order of the rows out of this test.
    std::map<std::string, std::string> listed;
    for (const auto& row : rows) listed[row.name] = row.time;
    std::map<std::string, std::string> expected;
    for (const auto& c : cases)
        if (c.status == 200) expected[c.name] = c.listed;
    EXPECT_EQ(listed, expected);
}

TEST(ScoreService, OneBestTimePerDevice) {
    ServerProcess server;
    server.start();
    EXPECT_EQ(server.post("First Name", "9.5", "deviceA"), std::make_pair(200, std::string("stored\n")));
    // 10 is slower than the stored 9.5, so the time is "kept", but the newer name is still taken
    // over, as the listing below shows.
    EXPECT_EQ(server.post("Second Name", "10", "deviceA"), std::make_pair(200, std::string("kept\n")));
    EXPECT_EQ(server.post("Other", "9.5", "deviceB").first, 200); // equal time, later: ranks after
    auto rows = page(server, "0");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name, "Second Name"); // the latest name, the best time
    EXPECT_EQ(rows[0].time, "9.5");
    EXPECT_EQ(rows[1].name, "Other");
    // A better time replaces both time and name and answers "stored". The row count stays at two,
    // because the device keeps its one row.
    EXPECT_EQ(server.post("Third Name", "8.75", "deviceA"), std::make_pair(200, std::string("stored\n")));
    rows = page(server, "0");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].name, "Third Name");
    EXPECT_EQ(rows[0].time, "8.75");
}

TEST(ScoreService, PagesStepByTheRowCount) {
    ServerProcess server;
    server.start(withRows(3));
    // The times run from 20 for player0 down to 14 for player6, so the list is in reverse order of
    // posting: 6, 5, 4 on page 0, then 3, 2, 1, and player0 alone on page 2.
    for (int i = 0; i < 7; ++i)
        ASSERT_EQ(server.post("player" + std::to_string(i), std::to_string(20 - i), "d" + std::to_string(i)).first,
                  200);
    const auto first = page(server, "0");
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first[0].name, "player6");
    EXPECT_EQ(first[0].time, "14");
    EXPECT_EQ(first[2].name, "player4");
    // The parameter counts pages and not rows: 2 skips six rows at three a page.
    const auto last = page(server, "2");
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(last[0].name, "player0");
    // A page past the end is an empty list and not an error, even when the number does not fit in
    // 64 bits.
    for (const char* beyond : {"3", "1000000", "99999999999999999999999"})
        EXPECT_TRUE(page(server, beyond).empty()) << beyond;
    EXPECT_EQ(page(server, "0")[0].name, "player6");
    // Leading zeros do not change the number, so "00" is page 0.
    EXPECT_EQ(page(server, "00")[0].name, "player6");
}

// Only what the game sends is read: a page number is digits and nothing else, every field comes
// once, and a field is "key=value".
TEST(ScoreService, ListingQueriesAreReadStrictly) {
    ServerProcess server;
    server.start(withRows(3));
    ASSERT_EQ(server.post("player one", "9", "d1").first, 200);
    // A "+" in a query stands for a space and %2B for a real plus sign, and neither may stand
    // before the number. "%31%00" decodes to the digit 1 followed by a zero byte, which a C string
    // would hide, and the last entry uses a digit from another script. The others have a sign, a
    // fraction, a hex form, no value, no "=", a field given twice or text after the number.
    const char* refused[] = {
        "&from=0+OR+1=1&guid=me", "&from=0%20OR%201=1&guid=me", "&from=1;&guid=me",  "&from=-1&guid=me",
        "&from=+1&guid=me",       "&from=%2B1&guid=me",         "&from=1.0&guid=me", "&from=0x1&guid=me",
        "&from=&guid=me",         "&from=1&from=2&guid=me",     "&from=abc&guid=me", "&from=1&guid=a&guid=b",
        "&from&guid=me",          "&from=%31%00&guid=me",       "&from=١&guid=me",
    };
    for (const char* query : refused) {
        const auto [status, body] = server.get(std::string(kDisplayPath) + "?" + query);
        EXPECT_EQ(status, 400) << query << " -> " << body;
    }
    // The row posted before the refused queries is still there, and the service still answers.
    EXPECT_EQ(page(server, "0").size(), 1u);
    EXPECT_EQ(server.get(std::string(kDisplayPath) + "?" + buildListingQuery(0, "me")).first, 200);
    // A literal "-1" is refused above, so a 200 here shows that buildListingQuery() turns a
    // negative page into something the server accepts.
    EXPECT_EQ(server.get(std::string(kDisplayPath) + "?" + buildListingQuery(-5, "me")).first, 200);
}

TEST(ScoreService, BadQueriesAreRefusedAndServingContinues) {
    ServerProcess server;
    server.start();
    // Signs whatever it is given, so a refusal of such a query is due to its content and not to a
    // wrong signature.
    auto signedQuery = [](const std::string& name, const std::string& score, const std::string& guid) {
        return buildPostQuery(name, score, scoreSignature(kTestPrefix, name, score, kTestKey), guid);
    };
    const std::string good = signedQuery("John Smith", "7.25", "dev");
    const std::string hash = scoreSignature(kTestPrefix, "John Smith", "7.25", kTestKey);
    struct Case {
        std::string query;
        int status;
    };
    // The query is empty, lacks a field, repeats one, or has a value out of its form or range. The
    // hash of G's has characters that are not hex digits. Words that a number parser may accept,
    // "nan", "inf" and "1e2", are refused as times too. The last query is over 9000 bytes long and
    // gets 414 instead of 400.
    const Case cases[] = {
        {"", 400},
        {"score=7.25&hash=" + hash + "&guid=dev", 400},   // no name
        {"name=John+Smith&score=7.25&guid=dev", 400},     // no hash
        {"name=John+Smith&score=7.25&hash=" + hash, 400}, // no guid
        {good + "&name=Jane+Smith", 400},                 // a field twice
        {"name=John+Smith&score=7.25&hash=" + std::string(32, 'G') + "&guid=dev", 400},
        {signedQuery("John Smith", "abc", "dev"), 400},
        {signedQuery("John Smith", "nan", "dev"), 400},
        {signedQuery("John Smith", "inf", "dev"), 400},
        {signedQuery("John Smith", "1e2", "dev"), 400},
        {signedQuery("John Smith", "-5", "dev"), 400},
        {signedQuery("John Smith", "0.5", "dev"), 400},  // faster than any car
        {signedQuery("John Smith", "5000", "dev"), 400}, // slower than any run
        {signedQuery(std::string(200, 'n'), "7.25", "dev"), 400},
        {signedQuery("John Smith", "7.25", std::string(300, 'g')), 400},
        {signedQuery("John Smith", "7.25", ""), 400},
        {signedQuery("Enter you name here", "7.25", "dev"), 400},
        {good + "&pad=" + std::string(9000, 'p'), 414}, // longer than any request line we read
    };
    for (const auto& c : cases) {
        const auto [status, body] = server.get(rawPost(c.query));
        // The message shows just the start of the query, since the longest one would fill the
        // output.
        EXPECT_EQ(status, c.status) << c.query.substr(0, 120) << " -> " << body;
        EXPECT_FALSE(body.empty());
    }
    // The list is still empty after all these refusals. The good query, which was refused when
    // extended, must then pass on its own and give the one row.
    EXPECT_TRUE(page(server, "0").empty());
    EXPECT_EQ(server.get(rawPost(good)).first, 200);
    EXPECT_EQ(page(server, "0").size(), 1u);
}

TEST(ScoreService, PostsAreRateLimitedPerAddress) {
    ServerProcess server;
    ServerOptions limited;
    // Three posts are allowed at once, and at 0.001 a second the next one would take about 1000
    // seconds to become free, so the test cannot be upset by a slow machine.
    limited.postBurst = 3;
    limited.postPerSecond = 0.001;
    server.start(limited);
    // Repeating the same time changes nothing in the table but still uses up the allowance.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(server.post("Player One", "9", "dev").first, 200);
    // 8 would beat the stored 9, so the listing below would show it if the refused post had been
    // carried out.
    EXPECT_EQ(server.post("Player One", "8", "dev").first, 429);
    EXPECT_EQ(page(server, "0").size(), 1u); // listing is not limited
    EXPECT_EQ(page(server, "0")[0].time, "9");
}

TEST(ScoreService, SecretsFromTheEnvironmentWin) {
    ServerProcess server;
    const std::string envKey = "env-key-abcdefghijkl";
    ServerOptions options;
    // The variable gives the server another key than the one post() signs with by default. A
    // default post therefore fails with 403, and one signed with the new key passes.
    options.env["T2_SCORE_KEY"] = envKey;
    server.start(options);
    EXPECT_EQ(server.post("John Smith", "7.25", "dev").first, 403);
    EXPECT_EQ(server.post("John Smith", "7.25", "dev", envKey).first, 200);
    EXPECT_EQ(server.log().find(envKey), std::string::npos);
}

namespace {

// Posts a stream of new best times until told to stop; remembers each one answered with success.
class PostStream {
public:
    // The thread starts in the initializer list and uses the other members at once, so thread_ has
    // to stay the last member declared: members are built in the order of declaration.
    PostStream(int port, const std::string& tag)
        : thread_([this, port, tag] {
              httplib::Client c("127.0.0.1", port);
              // The query is already escaped, and a second escaping by the client would change the
              // name and break the signature.
              c.set_url_encode(false);
              for (int i = 0; i < 20000 && !stop_; ++i) {
                  const std::string name = tag + "racer" + std::to_string(i);
                  // Times run from 100.5 to 899.5 and then start over: i = 805 gives 105.5. They
                  // stay within the accepted range, and as every name is also a device of its own,
                  // a repeated time still makes a new row.
                  const std::string score = std::to_string(100 + i % 800) + ".5";
                  const std::string query =
                      buildPostQuery(name, score, scoreSignature(kTestPrefix, name, score, kTestKey), "dev" + name);
                  const auto res = c.Get(rawPost(query).c_str());
                  // A broken connection gives an empty result. Such a post may or may not have
                  // been stored, so it is not remembered.
                  if (res && res->status == 200) {
                      answered_.push_back(name);
                      ++count_;
                  }
              }
          }) {}
    // Destroying a thread that was not joined would end the program, and the thread uses this
    // object until it stops.
    ~PostStream() { finish(); }
    // Gives up after 60 seconds without reporting a failure, so a caller that depends on the
    // number has to check it afterwards.
    void waitFor(std::size_t answered) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (count_ < answered && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Can be called more than once, as the destructor does after a test has called it. After the
    // join the list belongs to the caller's thread, but the reference is good only while this
    // object lives.
    const std::vector<std::string>& finish() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        return answered_;
    }

private:
    std::vector<std::string> answered_; // the thread's until it is joined
    std::atomic<std::size_t> count_ = 0;
    std::atomic<bool> stop_ = false;
    std::thread thread_;
};

// Reads pages until an empty one, then looks up each answered name. Extra rows are allowed: a post
// may have been stored although its answer never arrived.
void expectAllListed(const ServerProcess& server, const std::vector<std::string>& answered) {
    std::set<std::string> listed;
    for (int p = 0;; ++p) {
        const auto rows = page(server, std::to_string(p));
        if (rows.empty()) break;
        for (const auto& row : rows) listed.insert(row.name);
    }
    for (const auto& name : answered) EXPECT_TRUE(listed.count(name)) << name << " was answered but is lost";
}

} // namespace

// Many players posting at once, each on a connection of their own, so posts share commits: every
// one is answered and stored. When the commits fail, every post of them hears 503 (none
// "stored"), and once the fault is gone posting goes on.
TEST(ScoreService, ManyConnectionsPostingAtOnce) {
    ServerProcess server;
    ServerOptions options = withRows(1000);
    // The 40 clients all come from one address, so the limit per address has to be above 40.
    options.settings["max_connections_per_address"] = 100;
    server.start(options);
    constexpr int kClients = 40, kPosts = 20;
    auto postFromAll = [&server](const std::string& tag) {
        // Each thread writes to the map at its own index, and the vector has its full size before
        // the first thread starts, so no lock is needed. The maps are added up after the joins.
        std::vector<std::map<int, int>> statuses(kClients);
        std::vector<std::thread> clients;
        for (int c = 0; c < kClients; ++c)
            clients.emplace_back([&, c] {
                auto client = server.client();
                client.set_keep_alive(true); // one connection per player, as under the per-address cap
                for (int i = 0; i < kPosts; ++i) {
                    // Client and post number make each name, and with it each device, unique
                    // within a tag, so every accepted post adds a row: 40 x 20 = 800.
                    const std::string name = tag + std::to_string(c) + "x" + std::to_string(i);
                    const std::string score = std::to_string(10 + i) + "." + std::to_string(c);
                    const std::string hash = scoreSignature(kTestPrefix, name, score, kTestKey);
                    const auto res = client.Get(rawPost(buildPostQuery(name, score, hash, "dev-" + name)).c_str());
                    // -1 stands for no answer at all. It would show up as an extra entry in the
                    // totals, and the comparison with a single status would fail.
                    ++statuses[c][res ? res->status : -1];
                }
            });
        for (auto& t : clients) t.join();
        std::map<int, int> total;
        for (const auto& s : statuses)
            for (const auto& [status, n] : s) total[status] += n;
        return total;
    };
    EXPECT_EQ(postFromAll("a"), (std::map<int, int>{{200, kClients * kPosts}}));
    // The page size of 1000 leaves room for the 800 rows, so one page is enough to count them.
    EXPECT_EQ(page(server, "0").size(), static_cast<std::size_t>(kClients * kPosts));

    // Opens the running server's database file from outside. The timeout lets the statement wait
    // up to five seconds for a lock held by the server instead of failing at once.
    auto sql = [&server](const char* statement) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open((server.dir() + "/scores.sqlite").c_str(), &db), SQLITE_OK);
        sqlite3_busy_timeout(db, 5000);
        EXPECT_EQ(sqlite3_exec(db, statement, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
        sqlite3_close(db);
    };
    // The trigger makes each insert into the table fail, which stands in for a full disk. Names
    // tagged "b" come from new devices, so each of them needs an insert.
    sql("CREATE TRIGGER no_new_rows BEFORE INSERT ON scores BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    EXPECT_EQ(postFromAll("b"), (std::map<int, int>{{503, kClients * kPosts}}));
    sql("DROP TRIGGER no_new_rows");
    EXPECT_EQ(server.post("After", "9", "devAfter"), std::make_pair(200, std::string("stored\n")));
    // 801 rows are the 800 of the first round and the one posted after the repair. A "b" post that
    // was stored despite its 503 would raise the count.
    EXPECT_EQ(page(server, "0").size(), static_cast<std::size_t>(kClients * kPosts + 1));
    EXPECT_EQ(server.stop(SIGTERM), 0);
}

// Several streams at once, so the kill lands while posts share a commit.
TEST(ScoreService, AnsweredPostsSurviveSigkill) {
    ServerProcess server;
    server.start(withRows(1000));
    std::vector<std::unique_ptr<PostStream>> streams;
    // The stream's number goes in front of the name, so two streams never post for the same
    // device.
    for (int i = 0; i < 4; ++i) streams.push_back(std::make_unique<PostStream>(server.port(), std::to_string(i)));
    // Waiting for one stream is enough to have 200 answers in hand; the others post at the same
    // time.
    streams[0]->waitFor(200);
    EXPECT_EQ(server.stop(SIGKILL), 128 + SIGKILL);
    std::vector<std::string> answered;
    for (auto& s : streams)
        for (const auto& name : s->finish()) answered.push_back(name);
    // Without a minimum, a run in which hardly anything was answered would pass without testing
    // anything.
    ASSERT_GE(answered.size(), 200u);
    // The second start uses the same ServerProcess and must find the data of the first, otherwise
    // the lookup below fails for every name.
    server.start(withRows(1000));
    expectAllListed(server, answered);
}

// SIGTERM in the middle of a stream: the posts in flight are finished, the exit is clean.
TEST(ScoreService, SigtermFinishesInFlightPostsAndExitsZero) {
    ServerProcess server;
    server.start(withRows(1000));
    PostStream stream(server.port(), "s");
    stream.waitFor(100);
    // The stream is still posting when the signal arrives. An exit code of 0 tells an orderly end
    // from one by the signal, which would show as 128 plus its number.
    EXPECT_EQ(server.stop(SIGTERM), 0);
    // This copies the list, taking in posts that were answered while the server was shutting down;
    // they must be found after the restart too.
    const auto answered = stream.finish();
    EXPECT_NE(server.log().find("t2-server stopped"), std::string::npos);
    server.start(withRows(1000));
    expectAllListed(server, answered);
    EXPECT_EQ(server.stop(SIGTERM), 0);
}

// The same service on PostgreSQL: posts and listings, a kill, and a restart on the same database.
TEST(ScoreService, RunsOnPostgres) {
    auto& pg = t2::test::PgServer::shared();
    // PostgreSQL may be missing on the machine, and then the test is skipped with the reason
    // instead of failing.
    if (!pg.available()) GTEST_SKIP() << "PostgreSQL could not be started here: " << pg.whyNot();
    ServerProcess server;
    ServerOptions options = withRows(1000);
    // The server is shared by the whole test program, so the test takes a database of its own. The
    // options are used again for the restart, which leads to the same data.
    options.pg = pg.freshDatabase();
    server.start(options);
    EXPECT_EQ(server.post("First Name", "9.5", "deviceA"), std::make_pair(200, std::string("stored\n")));
    EXPECT_EQ(server.post("Second Name", "10", "deviceA"), std::make_pair(200, std::string("kept\n")));
    // The same 9.5 as deviceA's best but posted later, so it ranks second, as it does on SQLite.
    EXPECT_EQ(server.post("Иван Петров", "9.5", "deviceB").first, 200);
    EXPECT_EQ(server.post("'); DROP TABLE scores;--", "12", "deviceC").first, 200);
    {
        // The stream's times start at 100.5, slower than the three posts above, so these stay the
        // first three rows however many posts get through.
        PostStream stream(server.port(), "pg");
        stream.waitFor(50);
        EXPECT_EQ(server.stop(SIGKILL), 128 + SIGKILL);
        const auto answered = stream.finish();
        server.start(options);
        expectAllListed(server, answered);
    }
    // Names, best time and order were written before the kill, so this also checks that they came
    // through it unchanged.
    const auto rows = page(server, "0");
    ASSERT_GE(rows.size(), 3u);
    EXPECT_EQ(rows[0].name, "Second Name");
    EXPECT_EQ(rows[0].time, "9.5");
    EXPECT_EQ(rows[1].name, "Иван Петров");
    EXPECT_EQ(rows[2].name, "'); DROP TABLE scores;--");
    EXPECT_EQ(server.stop(SIGTERM), 0);

    // --db and --pg together are refused.
    const std::string both = std::string(T2_SERVER_BINARY) + " --port 0 --db x.sqlite --pg 'dbname=x' 2>/dev/null";
    // std::system() returns a wait status, not the exit code, so it has to be taken apart. The
    // server must end by itself with code 2; a server that accepted both options would go on
    // running and hold the test here.
    const int status = std::system(both.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
}
