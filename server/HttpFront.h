#pragma once
// The HTTP/1.1 front of t2-server. One thread owns every socket in an epoll loop: it accepts,
// reads each request whole (request line, headers and a body of Content-Length bytes), and only
// then hands it to a fixed pool of workers; the reply goes back to the loop, which writes it.
// So an idle or slow client costs a socket and a buffer, never a worker.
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
    using Handler = std::function<HttpResponse(const HttpRequest&)>;
    HttpFront(FrontOptions options, Handler handler);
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

    void accept();
    void onReadable(Connection& c);
    void tryParse(Connection& c);      // hands a complete request to the workers, or refuses it
    void finishReading(Connection& c); // parses what came, closes a finished client's socket
    void refuse(Connection& c, int status);
    void startWriting(Connection& c, std::string bytes, bool closeAfter);
    void onWritable(Connection& c);
    void waitForRequest(Connection& c);
    void watch(Connection& c, std::uint32_t events);
    void closeConnection(int fd);
    void collectReplies();
    void expire();
    void workerLoop();
    void wake(); // rouses the loop from epoll_wait

    FrontOptions options_;
    Handler handler_;
    int listenFd_ = -1;
    int epollFd_ = -1;
    int wakeFd_ = -1;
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
    bool jobsClosed_ = false;
    std::mutex doneMutex_;
    std::vector<Done> done_;
    std::vector<std::thread> workers_;
};

} // namespace t2::server
