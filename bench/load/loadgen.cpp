// t2-loadgen: an open-loop HTTP/1.1 load generator. It sends requests at a fixed rate over a
// few keep-alive connections and measures each one's latency from the moment it was due, not
// from when a connection was free to send it: a server that stalls is charged for every
// request that had to wait, as a real crowd of players would be (a closed-loop tool such as
// wrk sends less while the server stalls and so hides the stall).
//
//   t2-loadgen --port P --rate R --seconds S [--connections C] [--paths FILE]
//
// Paths come one a line from FILE (cycled), else "/health". Prints the requests sent and
// answered, the answers other than 200, and p50/p99/p99.9/max latency, then each second whose
// slowest answer took over 20 ms, with its wall-clock time to line it up with the server's
// log. Exit 1 when fewer than 99 % of the due requests were answered.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Conn {
    int fd = -1;
    bool busy = false;
    Clock::time_point due; // when the request in flight was due
    std::string out;
    std::size_t sent = 0;
    std::string in;
};

int connectTo(int port) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        std::perror("t2-loadgen: connect");
        std::exit(2);
    }
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

// The length of one whole response at the start of `in`, or 0 while it is incomplete;
// sets `status`.
std::size_t responseLength(const std::string& in, int& status) {
    const auto end = in.find("\r\n\r\n");
    if (end == std::string::npos) return 0;
    status = std::atoi(in.c_str() + std::min<std::size_t>(9, in.size()));
    std::size_t body = 0;
    for (std::size_t at = in.find("\r\n") + 2; at < end;) {
        const auto next = in.find("\r\n", at);
        if (strncasecmp(in.c_str() + at, "content-length:", 15) == 0)
            body = std::strtoul(in.c_str() + at + 15, nullptr, 10);
        at = next + 2;
    }
    return in.size() >= end + 4 + body ? end + 4 + body : 0;
}

double percentile(const std::vector<double>& sorted, double p) {
    if (sorted.empty()) return 0;
    const auto i = static_cast<std::size_t>(p / 100.0 * static_cast<double>(sorted.size() - 1));
    return sorted[i];
}

} // namespace

int main(int argc, char** argv) {
    int port = 0, connections = 64;
    double rate = 1000, seconds = 10;
    std::string pathsFile;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string a = argv[i];
        if (a == "--port") port = std::atoi(argv[i + 1]);
        else if (a == "--rate") rate = std::atof(argv[i + 1]);
        else if (a == "--seconds") seconds = std::atof(argv[i + 1]);
        else if (a == "--connections") connections = std::atoi(argv[i + 1]);
        else if (a == "--paths") pathsFile = argv[i + 1];
        else {
            std::fprintf(stderr, "t2-loadgen: unknown option %s\n", a.c_str());
            return 2;
        }
    }
    if (port <= 0 || rate <= 0 || seconds <= 0 || connections < 1) {
        std::fprintf(stderr, "usage: t2-loadgen --port P --rate R --seconds S [--connections C] [--paths FILE]\n");
        return 2;
    }
    std::vector<std::string> paths;
    if (!pathsFile.empty()) {
        std::ifstream f(pathsFile);
        for (std::string line; std::getline(f, line);)
            if (!line.empty()) paths.push_back(line);
    }
    if (paths.empty()) paths.push_back("/health");

    const int ep = epoll_create1(0);
    std::vector<Conn> conns(static_cast<std::size_t>(connections));
    for (std::size_t i = 0; i < conns.size(); ++i) {
        conns[i].fd = connectTo(port);
        epoll_event e{};
        e.events = EPOLLIN;
        e.data.u64 = i;
        epoll_ctl(ep, EPOLL_CTL_ADD, conns[i].fd, &e);
    }

    const auto start = Clock::now();
    const auto interval = std::chrono::duration<double>(1.0 / rate);
    const auto total = static_cast<std::size_t>(rate * seconds);
    std::size_t scheduled = 0, nextPath = 0, answered = 0, other = 0;
    std::deque<Clock::time_point> waiting; // due requests no connection was free for
    std::deque<std::size_t> idle; // oldest free first, so no connection idles into the server's keep-alive limit
    for (std::size_t i = 0; i < conns.size(); ++i) idle.push_back(i);
    std::vector<double> latencies;
    latencies.reserve(total);
    // Per second of due time: the slowest answer and how many took over 20 ms, to line a
    // stall up with the server's log.
    std::vector<double> worstBySecond(static_cast<std::size_t>(seconds) + 1, 0.0);
    std::vector<std::size_t> slowBySecond(worstBySecond.size(), 0);
    const auto giveUp =
        start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds + 10));

    auto send = [&](std::size_t i, Clock::time_point due) {
        Conn& c = conns[i];
        c.busy = true;
        c.due = due;
        c.out = "GET " + paths[nextPath++ % paths.size()] + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        c.sent = 0;
        while (c.sent < c.out.size()) {
            const ssize_t n = ::send(c.fd, c.out.data() + c.sent, c.out.size() - c.sent, MSG_NOSIGNAL);
            if (n <= 0) {
                if (n < 0 && errno == EINTR) continue;
                std::perror("t2-loadgen: send");
                std::exit(2);
            }
            c.sent += static_cast<std::size_t>(n);
        }
    };

    epoll_event events[256];
    while (answered + other < total && Clock::now() < giveUp) {
        const auto now = Clock::now();
        while (scheduled < total) {
            const auto due = start + std::chrono::duration_cast<Clock::duration>(interval * double(scheduled));
            if (due > now) break;
            waiting.push_back(due);
            ++scheduled;
        }
        while (!waiting.empty() && !idle.empty()) {
            send(idle.front(), waiting.front());
            idle.pop_front();
            waiting.pop_front();
        }
        int timeoutMs = 1;
        const int n = epoll_wait(ep, events, 256, timeoutMs);
        for (int k = 0; k < n; ++k) {
            const std::size_t i = events[k].data.u64;
            Conn& c = conns[i];
            char buffer[16384];
            const ssize_t got = recv(c.fd, buffer, sizeof buffer, 0);
            if (got <= 0) {
                if (got < 0 && (errno == EAGAIN || errno == EINTR)) continue;
                if (c.busy) {
                    std::fprintf(stderr, "t2-loadgen: the server closed a connection with a request on it\n");
                    return 2;
                }
                // An idle connection the server let go: open it again.
                epoll_ctl(ep, EPOLL_CTL_DEL, c.fd, nullptr);
                close(c.fd);
                c.fd = connectTo(port);
                c.in.clear();
                epoll_event e{};
                e.events = EPOLLIN;
                e.data.u64 = i;
                epoll_ctl(ep, EPOLL_CTL_ADD, c.fd, &e);
                continue;
            }
            c.in.append(buffer, static_cast<std::size_t>(got));
            int status = 0;
            while (const std::size_t length = responseLength(c.in, status)) {
                c.in.erase(0, length);
                const double ms = std::chrono::duration<double, std::milli>(Clock::now() - c.due).count();
                latencies.push_back(ms);
                const auto second =
                    std::min(worstBySecond.size() - 1,
                             static_cast<std::size_t>(std::chrono::duration<double>(c.due - start).count()));
                worstBySecond[second] = std::max(worstBySecond[second], ms);
                if (ms > 20) ++slowBySecond[second];
                if (status == 200) ++answered;
                else ++other;
                c.busy = false;
                idle.push_back(i);
            }
        }
    }
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    std::sort(latencies.begin(), latencies.end());
    std::printf("rate %.0f/s for %.0f s over %d connections: %zu due, %zu answered 200, %zu other, %.0f answers/s\n",
                rate, seconds, connections, total, answered, other, double(answered + other) / elapsed);
    std::printf("latency from due time: p50 %.2f ms, p99 %.2f ms, p99.9 %.2f ms, max %.2f ms\n",
                percentile(latencies, 50), percentile(latencies, 99), percentile(latencies, 99.9),
                latencies.empty() ? 0.0 : latencies.back());
    const auto startWall = std::chrono::system_clock::now() - (Clock::now() - start);
    for (std::size_t s = 0; s < worstBySecond.size(); ++s) {
        if (worstBySecond[s] <= 20) continue;
        const auto wall = std::chrono::duration_cast<std::chrono::milliseconds>(
            (startWall + std::chrono::seconds(s)).time_since_epoch());
        std::printf("  second %zu (wall %lld.%03lld): max %.1f ms, %zu over 20 ms\n", s,
                    static_cast<long long>(wall.count() / 1000), static_cast<long long>(wall.count() % 1000),
                    worstBySecond[s], slowBySecond[s]);
    }
    for (auto& c : conns) close(c.fd);
    return double(answered + other) >= 0.99 * double(total) ? 0 : 1;
}
