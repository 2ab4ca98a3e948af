#pragma once
// A t2-server child process for tests: its own temporary folder, config and database (a
// SQLite file in the folder, or the PostgreSQL database the options name).
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <sys/types.h>

#include <map>
#include <string>

namespace t2::test {

inline const std::string kTestPrefix = "test-prefix-abcdefghijklmnopqrstu"; // 33 characters
inline const std::string kTestKey = "test-key-0123456789a";                 // 20 characters

struct ServerOptions {
    int pageRows = 3;
    double postBurst = 0; // no rate limit unless a test asks
    double postPerSecond = 1;
    std::map<std::string, std::string> env; // added to the child's environment
    std::string pg; // a PostgreSQL conninfo: the server runs with --pg instead of its SQLite file
    std::map<std::string, nlohmann::json> settings; // further "server" settings of the config, by name
};

class ServerProcess {
public:
    // Makes a temporary folder holding the config and the database.
    ServerProcess();
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // Starts the server (again, on the same database); fails the test when it does not come up.
    void start(const ServerOptions& options = {});
    // Sends `signal` and waits; returns the exit status, or 128 + signal when killed by one.
    int stop(int signal);
    bool running() const { return pid_ > 0; }

    int port() const { return port_; }
    httplib::Client client() const;
    std::string log() const; // what the server wrote to stderr
    const std::string& dir() const { return dir_; }

    // GET a path, returning status and body (status -1 when there was no answer).
    std::pair<int, std::string> get(const std::string& pathAndQuery) const;
    // Signs and sends a post as the game does.
    std::pair<int, std::string> post(const std::string& name, const std::string& score, const std::string& guid,
                                     const std::string& key = kTestKey) const;

private:
    std::string dir_;
    pid_t pid_ = -1;
    int port_ = 0;
};

} // namespace t2::test
