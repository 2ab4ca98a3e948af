// The leaderboard end to end, as a player meets it: a real t2-server on 127.0.0.1 with a
// temporary SQLite file, and the game executable run headless on the scene "lb100kmh"
// with a scripted tap on Publish and its labels dumped, on a data folder that holds a
// saved best time and name. What one run publishes, the next run's labels list; what the
// service must refuse (a wrong signature, a bad name) never reaches the table, and a name
// holding SQL or bars is listed as the text it is. Times read with two decimals while the
// service keeps the exact text posted; without a server the screen says so.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "catalogue/SavedKeys.h"
#include "engine/core/Engine.h"
#include "engine/prefs/EncryptedStore.h"
#include "online/protocol/ScoreWire.h"
#include "tests/online/OnlineTestSupport.h"
#include "tests/server/ServerProcess.h"

namespace {

using t2::test::ServerProcess;

const std::string kScript = std::string(T2_TESTS_DIR) + "/publish.t2play";
const std::string kVisit = std::string(T2_TESTS_DIR) + "/visit.t2play";
const std::string kPublishAndStay = std::string(T2_TESTS_DIR) + "/publish-and-stay.t2play";

class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        t2::test::ServerOptions options;
        options.pageRows = 10;
        server.start(options);
        useKey(t2::test::kTestKey);
    }

    // The data folder's settings point the game at the test server with this signing key.
    void useKey(const std::string& key) {
        const nlohmann::json settings = {{"online",
                                          {{"score_server", onlinetest::localBase(server.port())},
                                           {"score_prefix", t2::test::kTestPrefix},
                                           {"score_key", key}}}};
        std::ofstream(data.path() / "settings.json") << settings.dump();
    }

    // What the test ground leaves in the encrypted store: a best time; and a saved name.
    void save(float best, const std::string& name) {
        engine::EngineConfig config;
        config.assetsDir = t2test::shippedAssets();
        config.dataDir = data.path();
        engine::Engine game(config);
        game.securePrefs().setBool(keys::kHasResult100, true);
        game.securePrefs().setFloat(keys::kResult100, best);
        game.securePrefs().setString(keys::kPlayerName, name);
        game.securePrefs().save();
    }

    // One headless run of the screen with the scripted tap on Publish; returns the dumped
    // labels, object name to text (rows have names of their own).
    std::multimap<std::string, std::string> run(const std::string& script = kScript) {
        const std::string command = std::string(T2_BINARY) + " --headless --scene lb100kmh --script " + script +
                                    " --dump-ui --data-dir " + data.path().string() + " 2>/dev/null";
        FILE* out = popen(command.c_str(), "r");
        std::string text;
        char buffer[4096];
        for (size_t n; out && (n = fread(buffer, 1, sizeof buffer, out)) > 0;) text.append(buffer, n);
        const int status = out ? pclose(out) : -1;
        EXPECT_EQ(status, 0) << command;
        std::multimap<std::string, std::string> labels;
        std::istringstream lines(text);
        for (std::string line; std::getline(lines, line);) {
            const auto j = nlohmann::json::parse(line);
            if (!j.contains("object")) continue; // not a label
            labels.emplace(j.at("object").get<std::string>(), j.at("text").get<std::string>());
        }
        return labels;
    }

    // The statuses t2-server answered posts with, in order.
    std::vector<std::string> postAnswers() const {
        std::vector<std::string> out;
        std::istringstream log(server.log());
        const std::string start = "GET /tamber2/addscore.php ";
        for (std::string line; std::getline(log, line);)
            if (line.rfind(start, 0) == 0) out.push_back(line.substr(start.size(), 3));
        return out;
    }

    static std::string at(const std::multimap<std::string, std::string>& labels, const std::string& object) {
        const auto it = labels.find(object);
        return it == labels.end() ? "<no label>" : it->second;
    }

    // Publishes in a game that stays on the screen, and kills it (SIGKILL, nothing saved
    // on the way out) once it has logged that the post failed.
    void publishAndKill() {
        const std::string err = (data.path() / "stderr.txt").string();
        const std::string command = "exec " + std::string(T2_BINARY) + " --headless --scene lb100kmh --script " +
                                    kPublishAndStay + " --data-dir " + data.path().string() + " >/dev/null 2>" + err;
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        bool failed = false;
        for (int i = 0; i < 600 && !failed; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            std::ifstream in(err);
            failed =
                std::string(std::istreambuf_iterator<char>(in), {}).find("kept to send again") != std::string::npos;
        }
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(failed) << "the post never failed";
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    }

    // The server comes up again; the next visit sends the pending time and lists it, the
    // one after lists it once more, and it was posted only the once.
    void listedOnceWhenTheServerIsBack(const std::string& name) {
        const std::size_t postsBefore = postAnswers().size();
        t2::test::ServerOptions options;
        options.pageRows = 10;
        server.start(options);
        useKey(t2::test::kTestKey);
        const auto back = run(kVisit);
        EXPECT_EQ(at(back, "Pending"), "");
        EXPECT_EQ(at(back, "Name0"), name);
        EXPECT_EQ(at(back, "Time0"), "9.50");
        const auto again = run(kVisit);
        EXPECT_EQ(at(again, "Name0"), name);
        EXPECT_EQ(at(again, "Name1"), "");
        EXPECT_EQ(postAnswers().size(), postsBefore + 1) << server.log();
    }

    ServerProcess server;
    t2test::TempDir data;
};

TEST_F(EndToEnd, APublishedBestTimeIsListedOnTheNextRun) {
    // A measured time carries more digits than the player reads.
    const float best = 9.8500185f;
    save(best, "John Smith");
    const auto first = run();
    EXPECT_EQ(at(first, "NameText"), "John Smith");
    EXPECT_EQ(at(first, "MyResult"), "My Best result:9.85");
    EXPECT_EQ(at(first, "Name0"), "");
    EXPECT_EQ(at(first, "Status"), "No times on this page");
    ASSERT_EQ(postAnswers(), std::vector<std::string>{"200"}) << server.log();
    // The service holds the exact text the game posted.
    const auto [status, listing] = server.get("/tamber2/display.php?&from=0&guid=x");
    EXPECT_EQ(status, 200);
    EXPECT_NE(listing.find("|||" + t2::online::formatScore(best) + "|||"), std::string::npos) << listing;
    EXPECT_NE(t2::online::formatScore(best), "9.85");

    const auto second = run();
    EXPECT_EQ(at(second, "Name0"), "John Smith");
    EXPECT_EQ(at(second, "Time0"), "9.85");
    EXPECT_EQ(at(second, "Name1"), "");
    EXPECT_EQ(at(second, "Status"), "");
}

TEST_F(EndToEnd, WithoutAServerTheScreenSaysSoInThePlayersLanguage) {
    save(7.25f, "John Smith");
    server.stop(SIGTERM);
    EXPECT_EQ(at(run(), "Status"), "No connection to the score server");

    // A language saved beside an entry the game cannot read: the language stays.
    std::ofstream(data.path() / "prefs.json")
        << R"({"version":1,"values":{"Lang":{"s":"RU"},"Way":{"i":3},"Broken":{"i":"x"}}})";
    const auto russian = run();
    EXPECT_EQ(at(russian, "Status"), "Нет связи с сервером рекордов");
    EXPECT_EQ(at(russian, "Title"), "Лучшие 0-100 км/ч");
    EXPECT_EQ(at(russian, "MyResult"), "Мой результат:7.25");
    EXPECT_EQ(at(russian, "Name0"), "");
}

TEST_F(EndToEnd, ATimePublishedWhileTheServerIsDownIsListedOnceTheServerIsUpAgain) {
    save(9.5f, "Offline Ann");
    server.stop(SIGTERM);
    const auto offline = run();
    EXPECT_EQ(at(offline, "Pending"), "Waiting to be sent: 9.50 (Offline Ann)");
    EXPECT_EQ(at(offline, "Status"), "No connection to the score server");
    EXPECT_EQ(at(run(kVisit), "Pending"), "Waiting to be sent: 9.50 (Offline Ann)");
    listedOnceWhenTheServerIsBack("Offline Ann");
}

TEST_F(EndToEnd, ATimeIsNotLostWhenTheGameIsKilledBeforeTheServerCanBeReached) {
    save(9.5f, "Killed Kim");
    server.stop(SIGTERM);
    publishAndKill();
    listedOnceWhenTheServerIsBack("Killed Kim");
}

TEST_F(EndToEnd, APendingTimeIsSentAtTheNextStartOfTheGame) {
    save(9.5f, "Early Eva");
    server.stop(SIGTERM);
    run();
    t2::test::ServerOptions options;
    options.pageRows = 10;
    server.start(options);
    useKey(t2::test::kTestKey);
    // A drive on the test ground, no leaderboard: the ad scheduler's object sends it.
    const std::string command = std::string(T2_BINARY) + " --headless --scene polygon --script " + kVisit +
                                " --data-dir " + data.path().string() + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(postAnswers(), std::vector<std::string>{"200"}) << server.log();
    EXPECT_EQ(at(run(kVisit), "Name0"), "Early Eva");
    EXPECT_EQ(postAnswers().size(), 1u);
}

TEST_F(EndToEnd, TheShippedPublishScriptTypesANameAndPublishes) {
    save(11.25f, "");
    run(std::string(T2_ASSETS_DIR) + "/scripts/lb100kmh-publish.t2play");
    const auto listed = run(kVisit);
    EXPECT_EQ(at(listed, "Name0"), "Ivan Petrov");
    EXPECT_EQ(at(listed, "Time0"), "11.25");
}

TEST_F(EndToEnd, AFasterTimeReplacesAPendingSlowerOneAndASlowerOneDoesNot) {
    server.stop(SIGTERM);
    save(9.5f, "Ann Lee");
    run();
    save(8.75f, "Ann Lee");
    EXPECT_EQ(at(run(), "Pending"), "Waiting to be sent: 8.75 (Ann Lee)");
    save(9.9f, "Ann Lee");
    EXPECT_EQ(at(run(), "Pending"), "Waiting to be sent: 8.75 (Ann Lee)");
}

TEST_F(EndToEnd, WhatTheServiceRefusesNeverReachesTheTable) {
    save(7.25f, "John Smith");
    useKey("wrong-key-0123456789");
    run();
    useKey(t2::test::kTestKey);
    save(7.25f, std::string("ab\x01"
                            "cd")); // the service refuses control bytes
    run();
    save(7.25f, "ab|||cd"); // the screen itself refuses the separator: nothing is sent
    const auto last = run();
    EXPECT_EQ(postAnswers(), (std::vector<std::string>{"403", "400"})) << server.log();
    EXPECT_EQ(at(last, "Name0"), "");
    EXPECT_EQ(at(last, "Time0"), "");
}

TEST_F(EndToEnd, ANameHoldingSqlOrBarsIsListedAsText) {
    // One device keeps one row: each post with the same time renames it.
    for (const std::string name : {"'); DROP TABLE scores;--", "a|b%7c||c"}) {
        SCOPED_TRACE(name);
        save(7.25f, name);
        run();
        const auto next = run();
        EXPECT_EQ(at(next, "Name0"), name);
        EXPECT_EQ(at(next, "Time0"), "7.25");
    }
    EXPECT_EQ(postAnswers(), (std::vector<std::string>{"200", "200", "200", "200"})) << server.log();
}

} // namespace
