#pragma once
// The HTTP/1.1 front of t2-server. One thread owns every socket in an epoll loop: it accepts,
// reads each request whole (request line, headers and a body of Content-Length bytes), and only
// then hands it to a fixed pool of workers; the reply goes back to the loop, which writes it.
// So an idle or slow client costs a socket and a buffer, never a worker. A handler may also
// answer later from another thread (a post is answered once its commit is on disk), so no worker
// waits for the disk either.
//
// Limits: a whole request must arrive within `requestTimeout` of the moment the front starts
// waiting for it (the same bound covers a keep-alive pause and a reply the client does not
// read); an address may hold `maxPerAddress` connections (the trusted proxy is exempt: it
// caps its own clients); `maxConnections` in all. Oversized parts are refused with 414, 431
// or 413 and the connection is closed.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

namespace t2::server {

struct HttpRequest {
    std::string method;
    std::string path;   // the target before "?", as sent (not decoded)
    std::string query;  // the target after "?", as sent; empty without one
    std::string client; // the client's address: the peer, or the trusted proxy's X-Forwarded-For
    std::string body;
};

struct HttpResponse {
    int status = 200;
    std::string body;
    std::string contentType = "text/plain; charset=utf-8";
};

// Answers one request, exactly once, from any thread, also after the handler has returned. A
// reply that comes after the front has stopped is dropped.
using Reply = std::function<void(HttpResponse)>;

struct FrontOptions {
    std::string host = "127.0.0.1";
    int port = 0; // 0 takes a free port
    int workers = 16;
    std::chrono::milliseconds requestTimeout{5000};
    int maxPerAddress = 32;
    int maxConnections = 10000;
    std::string trustedProxy; // the reverse proxy's address, or empty when clients come directly
    std::size_t maxLineBytes = 8192;
    std::size_t maxHeaderBytes = 16384;
    std::size_t maxBodyBytes = 64 * 1024;
};

class HttpFront {
public:
    // Must not throw once it has replied.
    using Handler = std::function<void(const HttpRequest&, Reply)>;
    // True for a request the handler answers (or hands on) at once, without blocking: it is then
    // run on the loop itself, and no worker has to be woken for it.
    using OnLoop = std::function<bool(const HttpRequest&)>;
    HttpFront(FrontOptions options, Handler handler, OnLoop onLoop = {});
    ~HttpFront();
    HttpFront(const HttpFront&) = delete;
    HttpFront& operator=(const HttpFront&) = delete;

    // Binds and listens; returns the port. Throws std::runtime_error.
    int bind();
    // Serves until stop(): then takes no new requests, finishes the ones being worked on and
    // sends their replies (for up to `requestTimeout`), closes every socket and returns true.
    // False when the event loop itself failed.
    bool run();
    // From any thread, any number of times, also before run().
    void stop();

private:
    enum class State { Reading, Working, Writing, Closing };
    struct Connection {
        int fd = -1;
        std::uint64_t id = 0;
        std::string peer;
        std::string in;
        std::string out;
        std::size_t sent = 0;
        State state = State::Reading;
        bool closeAfter = false;
        bool peerDone = false; // the client has shut down its side
        bool unread = false;   // the socket may hold bytes not read yet (its edge has passed)
        std::chrono::steady_clock::time_point deadline;
    };
    struct Job {
        int fd;
        std::uint64_t id;
        bool keepAlive;
        HttpRequest request;
    };
    struct Done {
        int fd;
        std::uint64_t id;
        bool keepAlive;
        std::string bytes;
    };
    // Where replies wait for the loop. Shared with every Reply handed out, so a late one finds
    // it still there (and closed) after the front is gone.
    struct Outbox {
        std::mutex mutex;
        std::vector<Done> done;
        int wakeFd = -1; // rouses the loop from epoll_wait
        bool closed = false;
        ~Outbox();
        void put(Done d);
    };

    void accept();
    void onReadable(Connection& c);
    void tryParse(Connection& c);      // hands a complete request to the workers, or refuses it
    void finishReading(Connection& c); // parses what came, closes a finished client's socket
    void refuse(Connection& c, int status);
    void startWriting(Connection& c, std::string bytes, bool closeAfter);
    void onWritable(Connection& c);
    void waitForRequest(Connection& c);
    void handOver(); // gives the requests read in this turn of the loop to the workers
    void closeConnection(int fd);
    void collectReplies();
    void expire();
    void workerLoop();
    void serve(const Job& job); // runs the handler
    void wake();

    FrontOptions options_;
    Handler handler_;
    OnLoop onLoop_;
    int listenFd_ = -1;
    int epollFd_ = -1;
    std::atomic<bool> stopping_ = false;
    bool acceptPaused_ = false;
    std::chrono::steady_clock::time_point acceptResume_;

    std::unordered_map<int, Connection> connections_; // by socket; the loop's alone
    std::unordered_map<std::string, int> perAddress_;
    std::uint64_t nextId_ = 1;
    // Deadlines in the order they were set: every one is now + requestTimeout, so the queue stays
    // sorted. An entry is stale when its connection has moved on (id or deadline differ).
    std::deque<std::pair<std::chrono::steady_clock::time_point, std::pair<int, std::uint64_t>>> deadlines_;

    std::mutex jobsMutex_;
    std::condition_variable jobsReady_;
    std::deque<Job> jobs_;
    std::vector<Job> handing_; // the loop's: read in this turn, not handed over yet
    bool jobsClosed_ = false;
    int idleWorkers_ = 0; // waiting for a job
    std::shared_ptr<Outbox> outbox_ = std::make_shared<Outbox>();
    std::vector<std::thread> workers_;
};

} // namespace t2::server
