// The remote settings client against a server on 127.0.0.1: a good reply is stored and
// reaches the ad scheduler, every kind of failure writes the defaults, and the request
// runs once per run of the game however many scenes hold the client.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <iterator>

#include "engine/net/HttpClient.h"
#include "engine/prefs/EncryptedStore.h"
#include "online/KorAds.h"
#include "online/KorServer.h"
#include "tests/engine/net/NetTestSupport.h"
#include "tests/online/OnlineTestSupport.h"

namespace {

using onlinetest::framesUntil;

// A scene with the shipped settings client and ad scheduler, as every scene holds them.
nlohmann::json adsScene() { return {{"objects", {{{"template", "Online/KorAds"}}}}}; }

class RemoteSettings : public ::testing::Test {
protected:
    void SetUp() override {
        std::ifstream shipped(t2test::shippedAssets() / "resources/Online/KorAds.json");
        assets.writeFile("resources/Online/KorAds.json", std::string(std::istreambuf_iterator<char>(shipped), {}));
        assets.writeScene("a", adsScene());
        assets.writeScene("b", adsScene());
        server.routes().Get("/tamber2/t2settings", [this](const httplib::Request&, httplib::Response& res) {
            ++requests;
            res.status = status;
            res.set_content(reply, "text/plain");
        });
    }
    // Opens scene "a" with the settings server at `base` and waits for the request to end.
    // The network client comes after the first scene, as the game's start-up does it.
    void run(const std::string& base) {
        eng->settings().set("online.settings_server", base);
        const std::size_t before = log.count("IEGetSettings.Result=");
        eng->loadSceneNow("a");
        engine::installNet(*eng);
        ASSERT_TRUE(framesUntil(eng, [&] { return log.count("IEGetSettings.Result=") > before; })) << log.all();
    }
    online::KorAds& ads() { return *eng->find("KorAds")->getComponent<online::KorAds>(); }
    engine::EncryptedStore& store() { return eng->securePrefs(); }

    onlinetest::LogLines log;
    std::string reply = "30,2,Привет,Hello,https://t2.local/";
    int status = 200;
    std::atomic<int> requests = 0;
    nettest::LocalServer server;
    t2test::TestAssets assets;
    t2test::TestEngine eng{assets.path()};
};

TEST_F(RemoteSettings, AGoodReplyIsStoredAndTheAdSchedulerUsesIt) {
    server.start();
    run(server.url(""));
    EXPECT_TRUE(log.has("IEGetSettings.Start"));
    EXPECT_TRUE(log.has("IEGetSettings.Result=30,2,Привет,Hello,https://t2.local/"));
    EXPECT_EQ(store().getInt("ARate"), 30);
    EXPECT_EQ(store().getInt("AVRate"), 2);
    EXPECT_EQ(store().getString("AVRuCaption"), "Привет");
    EXPECT_EQ(store().getString("AVEnCaption"), "Hello");
    EXPECT_EQ(store().getString("AVLink"), "https://t2.local/");
    EXPECT_FALSE(store().hasKey("ActiveVersion"));
    EXPECT_EQ(ads().ARate, 30);
    EXPECT_EQ(ads().AVEnCaption, "Hello");
}

TEST_F(RemoteSettings, AReplyEndingInALineBreakStoresTheLinkWithoutIt) {
    server.start();
    for (const char* ending : {"\n", "\r\n"}) {
        reply = std::string("30,2,Привет,Hello,https://t2.local/") + ending;
        run(server.url(""));
        EXPECT_EQ(store().getString("AVLink"), "https://t2.local/");
        EXPECT_EQ(ads().AVLink, "https://t2.local/");
        EXPECT_EQ(store().getInt("ARate"), 30);
        eng.restart();
    }
}

TEST_F(RemoteSettings, EveryFailureWritesTheDefaultsAndKeepsTheRest) {
    struct Case {
        const char* why;
        std::string reply;
        int status;
        bool serverUp;
    };
    const Case cases[] = {
        {"one character", "7", 200, true},
        {"empty body", "", 200, true},
        {"error status", "30,2,a,b,c", 500, true},
        {"three fields", "30,2,a", 200, true},
        {"rate not a number", "x,2,a,b,c", 200, true},
        {"no server", "", 200, false},
    };
    server.start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        reply = c.reply;
        status = c.status;
        store().setInt("ARate", 7);
        store().setInt("ActiveVersion", 3);
        store().setString("AVLink", "kept");
        run(c.serverUp ? server.url("") : onlinetest::localBase(nettest::closedPort()));
        EXPECT_EQ(store().getInt("ARate"), 50);
        EXPECT_EQ(store().getInt("ActiveVersion", -1), 0);
        EXPECT_EQ(store().getString("AVLink"), "kept");
        EXPECT_EQ(ads().ARate, 50);
        eng.restart();
    }
}

TEST_F(RemoteSettings, OneRequestPerRunWhateverTheScenes) {
    server.start();
    run(server.url(""));
    // The next scene brings its own client and scheduler: both give way to the kept ones.
    eng->loadSceneNow("b");
    eng.frames(30);
    EXPECT_EQ(requests, 1);
    int servers = 0, schedulers = 0;
    for (auto& root : eng->keptObjects().roots()) {
        servers += root->getComponent<online::KorServer>() ? 1 : 0;
        schedulers += root->getComponent<online::KorAds>() ? 1 : 0;
    }
    EXPECT_EQ(servers, 1);
    EXPECT_EQ(schedulers, 1);
    EXPECT_EQ(eng->scene().roots().size(), 0u);
    // A failed request is not retried either, even when asked again.
    ads().GetActiveSettings();
    eng.frames(5);
    EXPECT_EQ(requests, 1);
}

} // namespace
