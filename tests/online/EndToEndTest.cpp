// The leaderboard end to end: a real t2-server on 127.0.0.1 with a temporary SQLite file,
// and the game opening the shipped scene "lb100kmh" on a data folder that holds a saved
// best time. What one run publishes, the next run's labels list; what the service must
// refuse (a wrong signature, a bad name) never reaches the table, and a name holding SQL
// is listed as the text it is.
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include <nlohmann/json.hpp>

#include "catalogue/SavedKeys.h"
#include "engine/net/HttpClient.h"
#include "engine/prefs/EncryptedStore.h"
#include "engine/widgets/Text.h"
#include "online/KorLeaderboard.h"
#include "tests/online/OnlineTestSupport.h"
#include "tests/server/ServerProcess.h"

namespace {

using onlinetest::framesUntil;
using t2::test::ServerProcess;

// Every active text label of the scene, as "object name" -> text.
std::multimap<std::string, std::string> labels(engine::Engine& e) {
    std::multimap<std::string, std::string> out;
    for (auto& root : e.scene().roots())
        for (auto* t : root->getComponentsInChildren<engine::Text>()) out.emplace(t->gameObject().name, t->text);
    return out;
}

bool shows(const std::multimap<std::string, std::string>& l, const std::string& object, const std::string& text) {
    auto [a, b] = l.equal_range(object);
    for (auto it = a; it != b; ++it)
        if (it->second == text) return true;
    return false;
}

class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        t2::test::ServerOptions options;
        options.pageRows = 10;
        server.start(options);
        useKey(t2::test::kTestKey);
        game->securePrefs().setBool(keys::kHasResult100, true);
        game->securePrefs().setFloat(keys::kResult100, 7.25f);
        game->securePrefs().setString(keys::kPlayerName, "John Smith");
        game.restart(); // the saved state is on disk, as a test-ground run leaves it
    }

    // The data folder's settings point the game at the test server with this signing key.
    void useKey(const std::string& key) {
        const nlohmann::json settings = {{"online",
                                          {{"score_server", onlinetest::localBase(server.port())},
                                           {"score_prefix", t2::test::kTestPrefix},
                                           {"score_key", key}}}};
        std::ofstream(game.dataDir() / "settings.json") << settings.dump();
        game.restart();
    }

    // One run of the screen: open it, wait for its first page.
    void openScreen() {
        engine::installNet(*game);
        const auto before = lines("GET /tamber2/display.php ").size();
        game->loadSceneNow("lb100kmh");
        ASSERT_TRUE(framesUntil(game, [&] { return lines("GET /tamber2/display.php ").size() > before; }));
        ASSERT_TRUE(onlinetest::framesUntilAnswered(game));
    }
    KorLeaderboard& board() { return *game->find("Leaderboard")->getComponent<KorLeaderboard>(); }

    // Publishes under the given name (none: the name the screen opened with) and waits
    // for the service to answer. Returns the answer's status line of the service's log.
    std::string publish(std::optional<std::string> name = std::nullopt) {
        if (name) board().myName->text = *name;
        const auto before = posts();
        board().Publish();
        if (!framesUntil(game, [&] { return posts() > before; })) return "no post";
        return lastPost();
    }
    std::size_t posts() const { return lines("GET /tamber2/addscore.php ").size(); }
    std::string lastPost() const { return lines("GET /tamber2/addscore.php ").back(); }
    std::vector<std::string> lines(const std::string& start) const {
        std::vector<std::string> out;
        std::istringstream log(server.log());
        for (std::string line; std::getline(log, line);)
            if (line.rfind(start, 0) == 0) out.push_back(line);
        return out;
    }

    ServerProcess server;
    t2test::TestEngine game;
};

TEST_F(EndToEnd, APublishedBestTimeIsListedOnTheNextRun) {
    openScreen();
    EXPECT_TRUE(shows(labels(*game), "NameField", "John Smith"));
    EXPECT_TRUE(shows(labels(*game), "MyResult", "My Best result:7.25"));
    EXPECT_TRUE(shows(labels(*game), "Name0", ""));
    EXPECT_EQ(publish().rfind("GET /tamber2/addscore.php 200", 0), 0u);

    game.restart();
    openScreen();
    const auto l = labels(*game);
    EXPECT_TRUE(shows(l, "Name0", "John Smith"));
    EXPECT_TRUE(shows(l, "Time0", "7.25"));
    EXPECT_TRUE(shows(l, "Name1", ""));
}

TEST_F(EndToEnd, WhatTheServiceRefusesNeverReachesTheTable) {
    useKey("wrong-key-0123456789");
    openScreen();
    EXPECT_EQ(publish().rfind("GET /tamber2/addscore.php 403", 0), 0u);

    useKey(t2::test::kTestKey);
    openScreen();
    // The service refuses control bytes; the screen itself refuses the separator.
    EXPECT_EQ(publish(std::string("ab\x01" "cd")).rfind("GET /tamber2/addscore.php 400", 0), 0u);
    const auto before = posts();
    board().myName->text = "ab|||cd";
    board().Publish();
    game.frames(20);
    EXPECT_EQ(posts(), before);

    game.restart();
    openScreen();
    EXPECT_TRUE(shows(labels(*game), "Name0", ""));
    EXPECT_TRUE(shows(labels(*game), "Time0", ""));
}

TEST_F(EndToEnd, ANameHoldingSqlOrBarsIsListedAsText) {
    openScreen();
    // One device keeps one row: each post with the same time renames it.
    for (const std::string name : {"'); DROP TABLE scores;--", "a|b%7c||c"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(publish(name).rfind("GET /tamber2/addscore.php 200", 0), 0u);
        game.restart();
        openScreen();
        EXPECT_TRUE(shows(labels(*game), "Name0", name));
        EXPECT_TRUE(shows(labels(*game), "Time0", "7.25"));
    }
}

} // namespace
