// t2-server --port P [--host 127.0.0.1] [--db FILE | --pg CONNINFO] [--config FILE]
// t2-server --version
// --db keeps the scores in a SQLite file (t2-scores.sqlite unless named); --pg in PostgreSQL,
// CONNINFO being a libpq connection string or URI.
// The score and settings service. --port 0 takes a free port; the port in use is printed on
// stdout as "listening on HOST:PORT". SIGTERM or SIGINT: stop accepting, finish the requests
// in flight, close the database, exit 0.
#include "server/ScoreService.h"
#include "server/PgScoreStore.h"
#include "server/SqliteScoreStore.h"
#include "t2/BuildInfo.h"

#include <httplib.h>

#include <pthread.h>
#include <signal.h>

#include <algorithm>
#include <atomic>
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

}  // namespace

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

        httplib::Server server;
        const auto threads = static_cast<std::size_t>(config.threads);
        server.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
        server.set_tcp_nodelay(true);
        server.set_keep_alive_timeout(5);
        server.set_read_timeout(5);
        server.set_write_timeout(5);
        server.set_payload_max_length(64 * 1024);
        service.install(server);

        if (port == 0) {
            port = server.bind_to_any_port(host);
            if (port < 0) throw std::runtime_error("cannot listen on " + host);
        } else if (!server.bind_to_port(host, port)) {
            throw std::runtime_error("cannot listen on " + host + ":" + std::to_string(port));
        }
        std::printf("listening on %s:%d\n", host.c_str(), port);
        std::fflush(stdout);

        std::atomic<bool> stopping = false;
        std::atomic<bool> listening = true;
        std::thread waiter([&] {
            int sig = 0;
            sigwait(&stopSignals, &sig);
            stopping = true;
            // A stop that comes before the accept loop runs is ignored: repeat until it ends.
            while (listening) {
                server.stop();
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
        const bool ok = server.listen_after_bind();  // returns once the workers have finished
        listening = false;
        if (!stopping) kill(getpid(), SIGTERM);      // wake the waiter
        waiter.join();
        std::fprintf(stderr, "t2-server stopped\n");
        return ok || stopping ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "t2-server: %s\n", e.what());
        return 1;
    }
}
