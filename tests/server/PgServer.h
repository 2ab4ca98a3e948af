#pragma once
// A throwaway PostgreSQL server for tests: initdb into a temporary folder, postgres listening
// only on a unix socket in that folder, stopped and removed at the end of the test program.
// initdb and postgres refuse to run as root; as root they run as the "postgres" user (or
// "nobody"), which then owns the folder.
#include <string>

namespace t2::test {

class PgServer {
public:
    // The one server of this test program, started on first use. When it could not be started,
    // available() is false and whyNot() says why: tests then skip.
    static PgServer& shared();

    bool available() const { return port_ > 0; }
    const std::string& whyNot() const { return whyNot_; }
    // A connection string for a new, empty database of its own.
    std::string freshDatabase();

    void stop(); // fast shutdown, then the folder is removed
    ~PgServer();

private:
    PgServer();
    void start(); // leaves whyNot_ set when it fails
    std::string conninfo(const std::string& db) const;

    std::string dir_;
    std::string whyNot_;
    int pid_ = -1;
    int port_ = 0;
    int databases_ = 0;
};

} // namespace t2::test
