// t2-server under hundreds of idle and trickling connections: everyone else is still answered
// promptly, a request that takes too long is cut off, and one address cannot hold many sockets.
#include "tests/server/ServerProcess.h"

#include "online/protocol/ScoreWire.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

using t2::test::ServerOptions;
using t2::test::ServerProcess;
using Clock = std::chrono::steady_clock;

namespace {

// A socket from `source` (all of 127.0.0.0/8 is the loopback) connected to the server; -1 on failure.
int connectFrom(const std::string& source, int port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in from{};
    from.sin_family = AF_INET;
    inet_pton(AF_INET, source.c_str(), &from.sin_addr);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    if (bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0 ||
        connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// True when the server has closed `fd` (end of stream or reset), waiting up to `waitMs`.
bool closedByServer(int fd, int waitMs) {
    const auto until = Clock::now() + std::chrono::milliseconds(waitMs);
    do {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 50) > 0) {
            char buffer[512];
            const ssize_t n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n <= 0) return true; // a reply to a half request is read and ignored
        }
    } while (Clock::now() < until);
    return false;
}

std::string source(int i) { return "127.0.0." + std::to_string(2 + i % 200); }

} // namespace

TEST(SlowClients, HealthAndListingAnswerUnderIdleAndTricklingConnections) {
    ServerProcess server;
    ServerOptions options;
    options.settings = {{"request_timeout_ms", 2000}, {"max_connections_per_address", 8}};
    server.start(options);
    ASSERT_EQ(server.post("John Smith", "7.25", "deviceA").first, 200);

    // 300 sockets that never send, 300 that send a request one byte at a time, from 200 addresses.
    std::vector<int> idle, trickling;
    for (int i = 0; i < 600; ++i) {
        const int fd = connectFrom(source(i), server.port());
        ASSERT_GE(fd, 0) << "connection " << i;
        (i % 2 ? trickling : idle).push_back(fd);
    }
    const std::string head = "GET /health HTTP/1.1\r\nX-Slow: ";
    for (int fd : trickling) send(fd, head.data(), head.size(), MSG_NOSIGNAL | MSG_DONTWAIT);

    const std::string listing = std::string(t2::online::kDisplayPath) + "?&from=0&guid=me";
    double slowestMs = 0;
    int answered = 0;
    const auto end = Clock::now() + std::chrono::seconds(5);
    for (int round = 0; round < 100 && Clock::now() < end; ++round) {
        for (int fd : trickling) send(fd, "a", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
        for (const std::string& path : {std::string("/health"), listing}) {
            const auto start = Clock::now();
            const auto [status, body] = server.get(path);
            slowestMs = std::max(slowestMs, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
            EXPECT_EQ(status, 200) << path << " -> " << body;
            if (status == 200) ++answered;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    EXPECT_GE(answered, 10);
    EXPECT_LT(slowestMs, 1500) << "a busy machine is allowed much, but not a stall";

    // Past the deadline for a whole request, the tricklers have been cut off.
    int cut = 0;
    for (int fd : trickling) cut += closedByServer(fd, 1000);
    EXPECT_EQ(cut, static_cast<int>(trickling.size()));
    for (int fd : idle) close(fd);
    for (int fd : trickling) close(fd);
}

TEST(SlowClients, OneAddressHoldsAtMostItsShare) {
    ServerProcess server;
    ServerOptions options;
    options.settings = {{"max_connections_per_address", 8}};
    server.start(options);
    std::vector<int> fds;
    for (int i = 0; i < 20; ++i) {
        const int fd = connectFrom("127.0.0.77", server.port());
        ASSERT_GE(fd, 0);
        fds.push_back(fd);
    }
    int refused = 0;
    for (int fd : fds) refused += closedByServer(fd, 300);
    EXPECT_EQ(refused, 12);
    // Other addresses are not affected, and a freed place can be taken again.
    EXPECT_EQ(server.get("/health").first, 200);
    for (int fd : fds) close(fd);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const int again = connectFrom("127.0.0.77", server.port());
    ASSERT_GE(again, 0);
    const std::string request = "GET /health HTTP/1.1\r\nHost: x\r\n\r\n";
    send(again, request.data(), request.size(), MSG_NOSIGNAL);
    char buffer[256] = {};
    pollfd p{again, POLLIN, 0};
    ASSERT_GT(poll(&p, 1, 3000), 0);
    ASSERT_GT(recv(again, buffer, sizeof buffer - 1, 0), 0);
    EXPECT_EQ(std::string(buffer).rfind("HTTP/1.1 200", 0), 0u) << buffer;
    close(again);
}

namespace {

// Sends `bytes` on a new connection and reads until the server closes it (or 3 s pass).
std::string exchange(int port, const std::string& bytes) {
    const int fd = connectFrom("127.0.0.1", port);
    if (fd < 0) return "no connection";
    send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    shutdown(fd, SHUT_WR);
    std::string reply;
    const auto until = Clock::now() + std::chrono::seconds(3);
    while (Clock::now() < until) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        char buffer[4096];
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) break;
        reply.append(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
    return reply;
}

int countOf(const std::string& text, const std::string& part) {
    int n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

} // namespace

// Requests as they come off a socket: two in one packet get two replies; what no route takes
// is refused with its own status, and the service goes on.
TEST(HttpFront, RawRequests) {
    ServerProcess server;
    server.start();
    const std::string two = "GET /health HTTP/1.1\r\nHost: x\r\n\r\nGET /nothing HTTP/1.1\r\nHost: x\r\n\r\n";
    const std::string replies = exchange(server.port(), two);
    EXPECT_EQ(replies.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << replies;
    EXPECT_EQ(countOf(replies, "HTTP/1.1 404"), 1) << replies;
    struct Case {
        std::string request;
        std::string status;
    };
    const Case cases[] = {
        {"HEAD /health HTTP/1.1\r\n\r\n", "HTTP/1.1 200"},
        {"POST /health HTTP/1.1\r\nContent-Length: 2\r\n\r\nab", "HTTP/1.1 405"},
        {"GET /health HTTP/1.1\r\nContent-Length: 100000\r\n\r\n", "HTTP/1.1 413"},
        {"GET /health HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab", "HTTP/1.1 400"},
        {"GET /health HTTP/1.1\r\nContent-Length: -1\r\n\r\n", "HTTP/1.1 400"},
        {"GET /health HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", "HTTP/1.1 501"},
        {"GET /health HTTP/2.0\r\n\r\n", "HTTP/1.1 505"},
        {"GET  /health HTTP/1.1\r\n\r\n", "HTTP/1.1 400"},
        {"GET health HTTP/1.1\r\n\r\n", "HTTP/1.1 400"},
        {"get /health HTTP/1.1\r\n\r\n", "HTTP/1.1 400"},
        {"GET /health HTTP/1.1\r\n folded: header\r\n\r\n", "HTTP/1.1 400"},
        {"GET /health HTTP/1.1\r\nX-Long: " + std::string(20000, 'x') + "\r\n\r\n", "HTTP/1.1 431"},
        {"GET /health?" + std::string(9000, 'q') + " HTTP/1.1\r\n\r\n", "HTTP/1.1 414"},
    };
    for (const auto& c : cases) {
        const std::string reply = exchange(server.port(), c.request);
        EXPECT_EQ(reply.rfind(c.status, 0), 0u) << c.request.substr(0, 60) << " -> " << reply.substr(0, 60);
    }
    EXPECT_EQ(exchange(server.port(), "HEAD /health HTTP/1.1\r\n\r\n").find("ok"), std::string::npos);
    EXPECT_EQ(server.get("/health").first, 200);
    // What the front refuses before the service sees it is in the request log too.
    const std::string log = server.log();
    for (const char* line : {"refused - 414 -", "refused - 431 -", "refused - 413 -"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
}

// Behind a reverse proxy the client is the one its X-Forwarded-For names, and only then: a
// client speaking directly cannot choose its own address for the rate limit.
TEST(HttpFront, ForwardedForIsTrustedOnlyFromTheProxy) {
    for (const bool trusted : {true, false}) {
        ServerProcess server;
        ServerOptions options;
        options.postBurst = 2;
        options.postPerSecond = 0.001;
        if (trusted) options.settings["trusted_proxy"] = "127.0.0.1";
        server.start(options);
        auto postFrom = [&](const std::string& client, const std::string& guid) {
            auto c = server.client();
            const std::string hash =
                t2::online::scoreSignature(t2::test::kTestPrefix, "Proxy Player", "9", t2::test::kTestKey);
            const auto res = c.Get(std::string(t2::online::kAddScorePath) + "?" +
                                       t2::online::buildPostQuery("Proxy Player", "9", hash, guid),
                                   httplib::Headers{{"X-Forwarded-For", "198.51.100.1, " + client}});
            return res ? res->status : -1;
        };
        EXPECT_EQ(postFrom("203.0.113.5", "d1"), 200);
        EXPECT_EQ(postFrom("203.0.113.5", "d1"), 200);
        EXPECT_EQ(postFrom("203.0.113.5", "d1"), 429);
        EXPECT_EQ(postFrom("203.0.113.6", "d1"), trusted ? 200 : 429) << (trusted ? "trusted" : "direct");
    }
}
