// t2-server --port P [--host 127.0.0.1] [--db FILE | --pg CONNINFO] [--config FILE]
// t2-server --version
// --db keeps the scores in a SQLite file (t2-scores.sqlite unless named); --pg in PostgreSQL,
// CONNINFO being a libpq connection string or URI.
// The score and settings service. --port 0 takes a free port; the port in use is printed on
// stdout as "listening on HOST:PORT". SIGTERM or SIGINT: stop accepting, finish the requests
// in flight, close the database, exit 0.
#include "server/PgScoreStore.h"
#include "server/ScoreService.h"
#include "server/SqliteScoreStore.h"
#include "t2/BuildInfo.h"

#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

namespace {

int usage() {
    std::fprintf(stderr, "usage: t2-server --port P [--host 127.0.0.1] [--db FILE | --pg CONNINFO] [--config FILE]\n"
                         "       t2-server --version\n");
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::string host = "127.0.0.1";
    std::string dbPath = "t2-scores.sqlite";
    std::string pgConninfo;
    bool dbGiven = false, pgGiven = false;
    std::string configPath = t2::server::defaultConfigPath();
    int port = -1;
    if (argc == 2 && std::string(argv[1]) == "--version") {
        std::printf("t2-server %s\n", t2build::kVersion);
        return 0;
    }
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) return usage();
        const std::string value = argv[++i];
        if (arg == "--port") {
            const auto r = std::from_chars(value.data(), value.data() + value.size(), port);
            if (r.ec != std::errc{} || r.ptr != value.data() + value.size() || port < 0 || port > 65535) return usage();
        } else if (arg == "--host") {
            host = value;
        } else if (arg == "--db") {
            dbPath = value;
            dbGiven = true;
        } else if (arg == "--pg") {
            pgConninfo = value;
            pgGiven = true;
        } else if (arg == "--config") {
            configPath = value;
        } else {
            return usage();
        }
    }
    if (port < 0 || (dbGiven && pgGiven)) return usage();

    // Block the stop signals in every thread; one thread waits for them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    try {
        const auto config = t2::server::loadConfig(configPath);
        std::unique_ptr<t2::server::ScoreStore> store;
        if (pgGiven) {
            // A small pool: workers beyond it wait for a free connection.
            const auto connections = static_cast<std::size_t>(std::min(config.threads, 16));
            store = std::make_unique<t2::server::PgScoreStore>(pgConninfo, connections);
        } else {
            store = std::make_unique<t2::server::SqliteScoreStore>(dbPath);
        }
        t2::server::ScoreService service(config, *store);

        // Thousands of idle clients are allowed: take every descriptor the system grants.
        rlimit files{};
        if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
            files.rlim_cur = files.rlim_max;
            setrlimit(RLIMIT_NOFILE, &files);
        }

        t2::server::FrontOptions options;
        options.host = host;
        options.port = port;
        options.workers = config.threads;
        options.requestTimeout = std::chrono::milliseconds(config.requestTimeoutMs);
        options.maxPerAddress = config.maxPerAddress;
        options.maxConnections = config.maxConnections;
        options.trustedProxy = config.trustedProxy;
        t2::server::HttpFront front(
            options,
            [&service](const t2::server::HttpRequest& r, t2::server::Reply reply) {
                service.handle(r, std::move(reply));
            },
            &t2::server::ScoreService::answersAtOnce);
        port = front.bind();
        std::printf("listening on %s:%d\n", host.c_str(), port);
        std::fflush(stdout);

        std::thread waiter([&] {
            int sig = 0;
            sigwait(&stopSignals, &sig);
            front.stop(); // a stop before run() starts is kept
        });
        const bool ok = front.run(); // returns once the requests in flight are answered
        kill(getpid(), SIGTERM);     // wakes the waiter when the loop ended by itself; else a no-op
        waiter.join();
        store.reset(); // every post still queued is written before the exit (the service is done with it)
        std::fprintf(stderr, "t2-server stopped\n");
        return ok ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "t2-server: %s\n", e.what());
        return 1;
    }
}
