// The HTTP client against a real server on 127.0.0.1: requests finish over frames
// without holding any frame up, and every way a request can fail reads as a failure.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/net/NetTestSupport.h"

namespace nettest {
namespace {

using engine::HttpRequest;

using HttpGet = NetTest;

TEST_F(HttpGet, FinishesOverFramesWhileTheServerIsStillWorking) {
    std::string agent;
    server.routes().Get(R"(/item/(\w+))", [&](const httplib::Request& req, httplib::Response& res) {
        agent = req.get_header_value("User-Agent");
        gate.pass();
        res.set_content("item " + req.matches[1].str(), "text/plain");
    });
    server.start();
    engine::HttpClient& client = http();
    EXPECT_EQ(eng->service<engine::HttpClient>(), &client);
    EXPECT_EQ(&engine::installNet(*eng), &client);

    // Three at once, each held by the server: frames keep running meanwhile.
    std::vector<std::shared_ptr<HttpRequest>> requests;
    for (const char* name : {"a", "b", "c"}) requests.push_back(client.get(server.url(std::string("/item/") + name)));
    framesUntil([&] { return gate.entered() == 3; });
    ASSERT_EQ(gate.entered(), 3);
    eng.frames(5);
    for (auto& r : requests) {
        EXPECT_FALSE(r->isDone());
        EXPECT_EQ(r->status(), 0);
    }
    EXPECT_EQ(client.inFlight(), 3u);

    gate.open();
    for (auto& r : requests) framesUntilDone(*r);
    const std::vector<std::string> bodies = {"item a", "item b", "item c"};
    for (size_t i = 0; i < requests.size(); ++i) {
        SCOPED_TRACE(bodies[i]);
        EXPECT_TRUE(requests[i]->ok()) << requests[i]->error();
        EXPECT_EQ(requests[i]->status(), 200);
        EXPECT_EQ(requests[i]->text(), bodies[i]);
    }
    EXPECT_EQ(client.inFlight(), 0u);
    EXPECT_EQ(agent, "T2");
}

TEST_F(HttpGet, AnErrorStatusIsAFailureWithItsBodyReadable) {
    server.routes().Get("/missing", [](const httplib::Request&, httplib::Response& res) {
        res.status = 404;
        res.set_content("no such car", "text/plain");
    });
    server.routes().Get("/broken", [](const httplib::Request&, httplib::Response& res) {
        res.status = 500;
        res.set_content("database down", "text/plain");
    });
    server.routes().Get("/moved", [](const httplib::Request&, httplib::Response& res) {
        res.set_redirect("/missing"); // redirects are not followed unless asked for
        res.set_content("see elsewhere", "text/plain");
    });
    server.start();

    struct Case {
        const char* path;
        long status;
        const char* body;
    };
    for (const Case& c : {Case{"/missing", 404, "no such car"}, Case{"/broken", 500, "database down"},
                          Case{"/moved", 302, "see elsewhere"}}) {
        auto r = http().get(server.url(c.path));
        framesUntilDone(*r);
        expectFailed(*r, c.path);
        EXPECT_EQ(r->status(), c.status);
        EXPECT_EQ(r->error(), "HTTP " + std::to_string(c.status));
        EXPECT_EQ(r->text(), c.body);
    }
}

TEST_F(HttpGet, TransferFailuresEndWithAnErrorAndNoBody) {
    server.routes().Get("/silent", [&](const httplib::Request&, httplib::Response& res) {
        gate.pass(); // answers only when the test ends, long after the timeout
        res.set_content("too late", "text/plain");
    });
    server.routes().Get("/cut", [](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(1000, "text/plain", [](size_t offset, size_t, httplib::DataSink& sink) {
            if (offset > 0) return false; // half the promised length, then the connection drops
            const std::string half(500, 'x');
            sink.write(half.data(), half.size());
            return true;
        });
    });
    server.routes().Get(
        "/to-file", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("file:///etc/passwd"); });
    server.start();
    settings().set("net.timeout_s", 1);
    settings().set("net.follow_redirects", true); // so the redirect to a file is tried

    const std::string refused = "http://127.0.0.1:" + std::to_string(closedPort()) + "/";
    for (const std::string& url :
         {refused, server.url("/silent"), server.url("/cut"), server.url("/to-file"), std::string("http://[::1/")}) {
        auto r = http().get(url);
        framesUntilDone(*r);
        expectFailed(*r, url);
        EXPECT_EQ(r->status(), 0) << url;
        EXPECT_EQ(r->text(), "") << url;
    }
}

TEST_F(HttpGet, OnlyWebAddressesAreFetched) {
    server.routes().Get("/ok",
                        [](const httplib::Request&, httplib::Response& res) { res.set_content("ok", "text/plain"); });
    server.start();

    for (const char* url : {"file:///etc/passwd", "FILE:///etc/passwd", "ftp://127.0.0.1/x", "httpx://127.0.0.1/",
                            "/etc/passwd", "http:", ""}) {
        auto r = http().get(url);
        expectFailed(*r, url); // refused before any frame
        EXPECT_EQ(r->error(), "only http and https addresses are allowed") << url;
    }
    // Schemes are case-blind.
    auto upper = http().get("HTTP://127.0.0.1:" + std::to_string(server.port()) + "/ok");
    framesUntilDone(*upper);
    EXPECT_TRUE(upper->ok()) << upper->error();
}

TEST_F(HttpGet, RedirectsAreFollowedWhenTheSettingsAllowThem) {
    server.routes().Get("/old", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/new"); });
    server.routes().Get(
        "/new", [](const httplib::Request&, httplib::Response& res) { res.set_content("new place", "text/plain"); });
    server.routes().Get("/loop", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop"); });
    server.start();

    settings().set("net.follow_redirects", true);
    auto r = http().get(server.url("/old"));
    framesUntilDone(*r);
    EXPECT_TRUE(r->ok()) << r->error();
    EXPECT_EQ(r->text(), "new place");

    auto loop = http().get(server.url("/loop"));
    framesUntilDone(*loop);
    expectFailed(*loop, "redirect loop");
}

TEST_F(HttpGet, ABodyOverTheLimitIsRefused) {
    // The limit holds whether the server says the length up front or streams chunks.
    server.routes().Get(R"(/sized/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(std::string(std::stoul(req.matches[1]), 'a'), "text/plain");
    });
    server.routes().Get(R"(/chunked/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
        const size_t total = std::stoul(req.matches[1]);
        res.set_chunked_content_provider("text/plain",
                                         [total, sent = size_t(0)](size_t, httplib::DataSink& sink) mutable {
                                             const std::string piece(std::min<size_t>(300, total - sent), 'a');
                                             sent += piece.size();
                                             sink.write(piece.data(), piece.size());
                                             if (sent == total) sink.done();
                                             return true;
                                         });
    });
    server.start();

    struct Case {
        const char* route;
        size_t size;
        int limit; // 0: the default of 1 MiB
        bool accepted;
    };
    for (const Case& c : {Case{"/sized/", 1000, 1000, true}, Case{"/sized/", 1001, 1000, false},
                          Case{"/chunked/", 1000, 1000, true}, Case{"/chunked/", 1001, 1000, false},
                          Case{"/sized/", 1 << 20, 0, true}, Case{"/chunked/", (1 << 20) + 1, 0, false}}) {
        const std::string path = c.route + std::to_string(c.size);
        SCOPED_TRACE(path);
        settings().set("net.max_response_bytes", c.limit);
        auto r = http().get(server.url(path));
        framesUntilDone(*r);
        ASSERT_TRUE(r->isDone());
        if (c.accepted) {
            EXPECT_TRUE(r->ok()) << r->error();
            EXPECT_EQ(r->text().size(), c.size);
        } else {
            expectFailed(*r, path);
            EXPECT_NE(r->error().find("response larger than"), std::string::npos) << r->error();
            EXPECT_EQ(r->text(), "");
        }
    }
}

TEST_F(HttpGet, DroppingARequestCancelsIt) {
    server.routes().Get("/held", [&](const httplib::Request&, httplib::Response& res) {
        gate.pass();
        res.set_content("held", "text/plain");
    });
    server.routes().Get(
        "/quick", [](const httplib::Request&, httplib::Response& res) { res.set_content("quick", "text/plain"); });
    server.start();
    engine::HttpClient& client = http();

    auto r = client.get(server.url("/held"));
    framesUntil([&] { return gate.entered() == 1; });
    r.reset();
    EXPECT_EQ(client.inFlight(), 0u);
    eng.frames(3);
    gate.open();
    eng.frames(3);

    // The client goes on working; a request never started is dropped just as well.
    client.get(server.url("/quick")).reset();
    auto after = client.get(server.url("/quick"));
    framesUntilDone(*after);
    EXPECT_TRUE(after->ok()) << after->error();
    EXPECT_EQ(after->text(), "quick");
}

TEST_F(HttpGet, ShuttingTheEngineDownEndsRequestsInFlightAsFailures) {
    server.routes().Get("/held", [&](const httplib::Request&, httplib::Response& res) {
        gate.pass();
        res.set_content("held", "text/plain");
    });
    server.start();

    auto r = http().get(server.url("/held"));
    framesUntil([&] { return gate.entered() == 1; });
    eng->shutdown();
    expectFailed(*r, "shut down");
    EXPECT_EQ(r->error(), "cancelled");
    EXPECT_EQ(eng->service<engine::HttpClient>(), nullptr);
    r.reset(); // outliving the client is fine
}

// Fetches two addresses in turn, one awaited through its shared pointer, one by reference.
class Fetcher : public engine::Component {
public:
    std::string first, second;
    bool finished = false;

    engine::Sequence fetch(std::string a, std::string b) {
        auto& http = *engine().service<engine::HttpClient>();
        auto r = http.get(a);
        co_await engine::untilDone(r);
        first = r->text();
        auto s = http.get(b);
        co_await engine::untilDone(*s);
        second = s->ok() ? s->text() : s->error();
        finished = true;
    }
};

TEST_F(HttpGet, ASequenceAwaitsItsRequestsToTheEnd) {
    server.routes().Get("/one",
                        [](const httplib::Request&, httplib::Response& res) { res.set_content("1", "text/plain"); });
    server.routes().Get("/two", [&](const httplib::Request&, httplib::Response& res) {
        gate.pass();
        res.set_content("2", "text/plain");
    });
    server.start();
    http();

    Fetcher& f = eng->createObject("fetcher").addComponent<Fetcher>();
    eng->startSequence(f, f.fetch(server.url("/one"), server.url("/two")));
    framesUntil([&] { return gate.entered() == 1; });
    EXPECT_EQ(f.first, "1");
    eng.frames(3);
    EXPECT_FALSE(f.finished);
    gate.open();
    framesUntil([&] { return f.finished; });
    EXPECT_TRUE(f.finished);
    EXPECT_EQ(f.second, "2");
}

} // namespace
} // namespace nettest
