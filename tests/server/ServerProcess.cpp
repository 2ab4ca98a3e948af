/*
 * Runs the server binary as a child process and talks to it over loopback HTTP. start() writes a
 * config, spawns the child and reads the port from its stdout; client(), get() and post() use that
 * port, so they need a start() that succeeded. stop() ends the child but leaves the folder, so a
 * later start() finds the same SQLite file; the destructor removes both.
 */
#include "tests/server/ServerProcess.h"

#include "online/protocol/ScoreWire.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

extern char** environ;

namespace t2::test {

ServerProcess::ServerProcess() {
    std::string pattern = (std::filesystem::temp_directory_path() / "t2-server-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern then holds the real folder name.
    if (!mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp failed";
    dir_ = pattern;
}

ServerProcess::~ServerProcess() {
    // The child must be gone before its folder is removed, or it could still be writing there.
    if (pid_ > 0) stop(SIGKILL);
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
}

void ServerProcess::start(const ServerOptions& options) {
    ASSERT_LE(pid_, 0) << "already running";
    nlohmann::json config = {{"online", {{"score_prefix", kTestPrefix}, {"score_key", kTestKey}}},
                             {"server",
                              {{"settings_reply",
                                {{"ARate", 30},
                                 {"AVRate", 2},
                                 {"AVRuCaption", "Привет"},
                                 {"AVEnCaption", "Hello"},
                                 {"AVLink", "https://t2.local/"}}},
                               {"page_rows", options.pageRows},
                               {"post_burst", options.postBurst},
                               {"post_per_second", options.postPerSecond},
                               {"threads", 4}}}};
    // Applied last, so a test's setting replaces a default of the same name, such as "threads".
    for (const auto& [name, value] : options.settings) config["server"][name] = value;
    const std::string configPath = dir_ + "/config.json";
    std::ofstream(configPath) << config.dump();

    std::vector<std::string> envText;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        // Inherited T2_SCORE_ variables are dropped so the caller's shell cannot influence the
        // child; those in options.env are added after this filter.
        if (entry.rfind("T2_SCORE_", 0) != 0) envText.push_back(entry);
    }
    for (const auto& [k, v] : options.env) envText.push_back(k + "=" + v);
    std::vector<char*> envp;
    // These pointers reach into envText's strings, so envText must not change until the spawn; the
    // same holds for argText and argv.
    for (auto& s : envText) envp.push_back(s.data());
    envp.push_back(nullptr);

    // Port 0 lets the system pick a free port, so servers can run side by side.
    std::vector<std::string> argText = {T2_SERVER_BINARY, "--port", "0", "--host", "127.0.0.1", "--config", configPath};
    if (options.pg.empty()) {
        argText.insert(argText.end(), {"--db", dir_ + "/scores.sqlite"});
    } else {
        argText.insert(argText.end(), {"--pg", options.pg});
    }
    std::vector<char*> argv;
    for (auto& s : argText) argv.push_back(s.data());
    argv.push_back(nullptr);

    int out[2];
    ASSERT_EQ(pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string logPath = dir_ + "/server.log";
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    const int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's write end closed, a child that dies early gives end of file below instead
    // of a wait for the timeout.
    close(out[1]);
    if (rc != 0) {
        close(out[0]);
        // A failed spawn leaves pid_ unspecified, and stop() must not signal a stranger.
        pid_ = -1;
        FAIL() << "cannot start " << T2_SERVER_BINARY;
    }

    // The server prints "listening on HOST:PORT" once it accepts connections.
    std::string line;
    pollfd p{out[0], POLLIN, 0};
    // The line may come in pieces; the 10 seconds apply to each wait, not to the whole start.
    while (line.find('\n') == std::string::npos && poll(&p, 1, 10000) > 0) {
        char buffer[128];
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n <= 0) break;
        line.append(buffer, static_cast<std::size_t>(n));
    }
    close(out[0]);
    const auto colon = line.rfind(':');
    ASSERT_NE(colon, std::string::npos) << "server did not come up; log:\n" << log();
    port_ = std::atoi(line.c_str() + colon + 1);
    ASSERT_GT(port_, 0);
}

int ServerProcess::stop(int signal) {
    // kill() with zero or a negative pid would signal a whole group of processes.
    if (pid_ <= 0) return -1;
    kill(pid_, signal);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    // A child ended by SIGKILL (9) gives 137.
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return WEXITSTATUS(status);
}

httplib::Client ServerProcess::client() const {
    httplib::Client c("127.0.0.1", port_);
    c.set_connection_timeout(5);
    c.set_read_timeout(10);
    c.set_url_encode(false); // the query goes exactly as the game builds it
    return c;
}

std::string ServerProcess::log() const {
    std::ifstream in(dir_ + "/server.log");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::pair<int, std::string> ServerProcess::get(const std::string& pathAndQuery) const {
    auto c = client();
    const auto res = c.Get(pathAndQuery.c_str());
    if (!res) return {-1, httplib::to_string(res.error())};
    return {res->status, res->body};
}

std::pair<int, std::string> ServerProcess::post(const std::string& name, const std::string& score,
                                                const std::string& guid, const std::string& key) const {
    // The key only shapes the signature, so passing one other than kTestKey makes a wrongly signed
    // post.
    const std::string hash = online::scoreSignature(kTestPrefix, name, score, key);
    return get(std::string(online::kAddScorePath) + "?" + online::buildPostQuery(name, score, hash, guid));
}

} // namespace t2::test
