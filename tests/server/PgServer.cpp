/*
 * Runs a private PostgreSQL server for the test program: it finds the installed binaries, lets
 * initdb fill a temporary folder, starts postgres as a child process and creates numbered
 * databases on request. Construction does the whole start and turns a failure into a text in
 * whyNot_ instead of throwing, so callers ask available() first. port_ is set last, once the
 * server has answered, and is what marks it as usable. stop() ends the child before it removes the
 * folder, and serves both a failed start and the normal end.
 */
#include "tests/server/PgServer.h"

#include <libpq-fe.h>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <vector>

namespace t2::test {

namespace {

constexpr int kPort = 5432; // only names the socket file, in a folder of our own: never taken

// Returns the bin folder of the newest version that has both programs, or an empty string. A
// missing parent folder sets ec and the loop runs zero times.
std::string binDir() {
    std::error_code ec;
    std::string best;
    for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", ec)) {
        const auto bin = entry.path() / "bin";
        if (std::filesystem::exists(bin / "initdb") && std::filesystem::exists(bin / "postgres")) {
            // Versions are whole numbers: the longer name, then the larger, is the newer.
            const std::string name = entry.path().filename().string();
            // best ends in "<version>/bin", so the version is the name of its parent. Length goes
            // first because as text "9" sorts after "10".
            const std::string bestName =
                best.empty() ? "" : std::filesystem::path(best).parent_path().filename().string();
            if (best.empty() || name.size() > bestName.size() || (name.size() == bestName.size() && name > bestName))
                best = bin.string();
        }
    }
    return best;
}

// Gives at most the last 1500 bytes of a log, and an empty text if the file cannot be read.
std::string tail(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    const std::string text = s.str();
    return text.size() > 1500 ? text.substr(text.size() - 1500) : text;
}

struct Account {
    bool drop = false;
    uid_t uid = 0;
    gid_t gid = 0;
};

// Starts `args` with stdout and stderr appended to `log`, as `account` when dropping root.
// The child gets SIGINT when this process dies, so no server outlives its tests.
pid_t spawn(const std::vector<std::string>& args, const std::string& log, const std::string& cwd,
            const Account& account) {
    // The argument array is built before fork, because allocating memory in the child may deadlock
    // if another thread held the heap's lock. The pointers lead into copy, which must stay
    // unchanged until execv.
    std::vector<char*> argv;
    std::vector<std::string> copy = args;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid != 0) return pid;
    // In the child: only calls that are safe after fork.
    const int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (fd >= 0) {
        dup2(fd, STDOUT_FILENO);
        dup2(fd, STDERR_FILENO);
    }
    // The order matters: after setuid the process may no longer change its groups.
    if (account.drop && (setgroups(0, nullptr) != 0 || setgid(account.gid) != 0 || setuid(account.uid) != 0))
        _exit(126);
    // This comes after the change of user, which clears the setting.
    prctl(PR_SET_PDEATHSIG, SIGINT);
    // The parent may have died before prctl took effect, and then no signal would come. A changed
    // parent id shows that.
    if (getppid() != parent) _exit(125);
    if (chdir(cwd.c_str()) != 0) _exit(124);
    execv(argv[0], argv.data());
    _exit(127);
}

// Returns the exit code, 128 plus the signal number for a killed child (SIGKILL gives 137), or -1
// if waiting fails.
int waitExit(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace

PgServer& PgServer::shared() {
    static PgServer server;
    return server;
}

PgServer::PgServer() {
    try {
        start();
    } catch (const std::exception& e) { whyNot_ = e.what(); }
    // A failed start can leave a running child or a folder behind, and this clears both.
    if (!available()) stop();
}

void PgServer::start() {
    const std::string bin = binDir();
    if (bin.empty()) {
        whyNot_ = "PostgreSQL is not installed (no /usr/lib/postgresql/<version>/bin/initdb and postgres)";
        return;
    }
    Account account;
    if (geteuid() == 0) {
        // initdb and postgres refuse root: run them as an unprivileged account that owns the folder.
        const passwd* pw = getpwnam("postgres");
        if (!pw) pw = getpwnam("nobody");
        if (!pw) {
            whyNot_ = "running as root and there is no postgres or nobody account to run PostgreSQL as";
            return;
        }
        account = {true, pw->pw_uid, pw->pw_gid};
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "t2-pg-test-XXXXXX").string();
    // mkdtemp writes the final name into pattern. dir_ is set only after it succeeds, so stop()
    // never removes a folder that was not made here.
    if (!mkdtemp(pattern.data())) {
        whyNot_ = "cannot make a temporary folder";
        return;
    }
    dir_ = pattern;
    // mkdtemp makes a folder that its owner alone may enter, so the other account needs to own it.
    if (account.drop && chown(dir_.c_str(), account.uid, account.gid) != 0) {
        whyNot_ = "cannot hand the temporary folder to the PostgreSQL account";
        return;
    }
    const std::string data = dir_ + "/data";
    const std::string initLog = dir_ + "/initdb.log";
    // The role "t2" made here is the user that conninfo() names. Skipping the sync to disk saves
    // time on data that is thrown away.
    const pid_t init =
        spawn({bin + "/initdb", "-D", data, "-U", "t2", "--auth=trust", "-E", "UTF8", "--locale=C", "--no-sync"},
              initLog, dir_, account);
    if (init < 0 || waitExit(init) != 0) {
        whyNot_ = "initdb failed:\n" + tail(initLog);
        return;
    }
    const std::string log = dir_ + "/postgres.log";
    pid_ = spawn({bin + "/postgres", "-D", data, "-k", dir_, "-p", std::to_string(kPort), "-c", "listen_addresses="},
                 log, dir_, account);
    if (pid_ < 0) {
        whyNot_ = "cannot start postgres";
        return;
    }
    // Ready once it answers on its socket; a server that has not come up in a minute never will.
    const std::string probe = conninfo("postgres");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
        if (PQping(probe.c_str()) == PQPING_OK) break;
        int status = 0;
        // Notices a server that died at once, instead of pinging until the deadline. The child is
        // reaped by this call, so pid_ is cleared to keep stop() from signalling a number that may
        // belong to another process.
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            whyNot_ = "postgres exited at start:\n" + tail(log);
            return;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            whyNot_ = "postgres did not answer on its socket:\n" + tail(log); // the constructor stops it
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    port_ = kPort;
}

PgServer::~PgServer() { stop(); }

// May be called again: pid_ and dir_ are cleared, so a second call finds nothing to do. Waiting
// for the exit first keeps the server from writing into the folder during removal.
void PgServer::stop() {
    if (pid_ > 0) {
        kill(pid_, SIGINT); // fast shutdown
        waitExit(pid_);
        pid_ = -1;
    }
    port_ = 0;
    if (!dir_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
        dir_.clear();
    }
}

std::string PgServer::conninfo(const std::string& db) const {
    // libpq takes a host that starts with a slash as a socket folder, and the port then picks the
    // socket file in it.
    return "host=" + dir_ + " port=" + std::to_string(kPort) + " user=t2 dbname=" + db;
}

std::string PgServer::freshDatabase() {
    if (!available()) throw std::runtime_error("no PostgreSQL server: " + whyNot_);
    const std::string name = "t2_test_" + std::to_string(++databases_);
    // PQfinish is needed even when connecting failed, and the error text is copied before it
    // because the message belongs to the connection.
    PGconn* c = PQconnectdb(conninfo("postgres").c_str());
    std::string error;
    if (PQstatus(c) != CONNECTION_OK) {
        error = PQerrorMessage(c);
    } else {
        PGresult* r = PQexec(c, ("CREATE DATABASE " + name).c_str());
        if (PQresultStatus(r) != PGRES_COMMAND_OK) error = PQerrorMessage(c);
        PQclear(r);
    }
    PQfinish(c);
    if (!error.empty()) throw std::runtime_error("cannot create database " + name + ": " + error);
    return conninfo(name);
}

} // namespace t2::test
