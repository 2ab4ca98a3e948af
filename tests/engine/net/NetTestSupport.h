// Shared pieces of the HTTP client tests: a real HTTP(S) server on 127.0.0.1 running
// in its own thread, a gate that holds its handlers until the test opens it, and a
// fixture with an engine that has the HTTP client installed.
#pragma once
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <httplib.h>

#include "engine/net/HttpClient.h"
#include "tests/support/TestEngine.h"

namespace nettest {

// Handlers that call pass() wait there until open() (or ten seconds, so a failing test
// still ends). entered() counts the handlers that reached it.
class Gate {
public:
    void pass() {
        std::unique_lock lock(m_);
        ++entered_;
        cv_.notify_all();
        cv_.wait_for(lock, std::chrono::seconds(10), [&] { return open_; });
    }
    void open() {
        std::lock_guard lock(m_);
        open_ = true;
        cv_.notify_all();
    }
    int entered() const {
        std::lock_guard lock(m_);
        return entered_;
    }

private:
    mutable std::mutex m_;
    std::condition_variable cv_;
    int entered_ = 0;
    bool open_ = false;
};

// A server on a free port of 127.0.0.1; routes are added before start().
class LocalServer {
public:
    explicit LocalServer(std::unique_ptr<httplib::Server> server = std::make_unique<httplib::Server>())
        : server_(std::move(server)) {}
    ~LocalServer() { stop(); }

    httplib::Server& routes() { return *server_; }
    void start() {
        ASSERT_TRUE(server_->is_valid());
        port_ = server_->bind_to_any_port("127.0.0.1");
        ASSERT_GT(port_, 0);
        thread_ = std::thread([this] { server_->listen_after_bind(); });
        while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void stop() {
        if (!thread_.joinable()) return;
        server_->stop();
        thread_.join();
    }
    int port() const { return port_; }
    std::string url(const std::string& path, const std::string& scheme = "http") const {
        return scheme + "://127.0.0.1:" + std::to_string(port_) + path;
    }

private:
    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
};

// A port of 127.0.0.1 that nothing listens on (free a moment ago).
inline int closedPort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(s);
    return ntohs(a.sin_port);
}

// An engine with the HTTP client, and a server the test fills with routes. The gate
// opens before anything is torn down, so no handler is left waiting.
class NetTest : public ::testing::Test {
protected:
    explicit NetTest(std::unique_ptr<httplib::Server> server = std::make_unique<httplib::Server>())
        : server(std::move(server)) {}
    // The engine goes first (declared last), closing the client's connections.
    ~NetTest() override { gate.open(); }

    engine::HttpClient& http() { return engine::installNet(*eng); }
    engine::Settings& settings() { return eng->settings(); }

    // Runs frames until cond() holds or fifteen seconds have passed (a safety net for a
    // broken client, not a measurement). Returns the number of frames run.
    int framesUntil(const std::function<bool()>& cond) {
        int n = 0;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (!cond() && std::chrono::steady_clock::now() < giveUp) {
            eng.frames(1);
            ++n;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return n;
    }
    int framesUntilDone(const engine::HttpRequest& r) {
        return framesUntil([&] { return r.isDone(); });
    }

    Gate gate;
    LocalServer server;
    t2test::TestAssets assets;
    t2test::TestEngine eng{assets.path()};
};

// A finished request that must read as a failure.
inline void expectFailed(const engine::HttpRequest& r, const std::string& what) {
    SCOPED_TRACE(what);
    EXPECT_TRUE(r.isDone());
    EXPECT_FALSE(r.ok());
    EXPECT_FALSE(r.error().empty());
}

} // namespace nettest
