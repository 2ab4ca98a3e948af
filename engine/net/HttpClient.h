// HTTP and HTTPS GET requests that never hold up a frame. A step sequence starts one
// and waits for it; the client moves every transfer on a little at the start of each
// frame (curl's multi interface, without blocking) and marks finished ones done.
//
//   auto request = engine().service<engine::HttpClient>()->get("https://host/list.json");
//   co_await engine::untilDone(request);
//   if (request->ok()) use(request->text()); else engine::logWarning(request->error());
//
// Everything runs on the main thread; requests are not to be shared with other threads.
#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"

namespace engine {

class HttpClient;

// What a request may do. Read from the settings for every new request:
//   net.ca_file            trusted certificates (PEM); empty: the system's store
//   net.connect_timeout_s  seconds to connect (default 10)
//   net.timeout_s          seconds for the whole transfer (default 20)
//   net.max_response_bytes largest body accepted (default 1 MiB)
//   net.follow_redirects   follow 3xx answers (default false), at most
//   net.max_redirects      this many times (default 5)
struct HttpOptions {
    std::string caFile;
    long connectTimeoutS = 10;
    long timeoutS = 20;
    size_t maxResponseBytes = size_t(1) << 20;
    bool followRedirects = false;
    long maxRedirects = 5;

    static HttpOptions fromSettings(const Settings& settings);
};

// One GET. Made by HttpClient::get; dropping the last reference to an unfinished one
// cancels its transfer.
class HttpRequest {
public:
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;
    ~HttpRequest();

    const std::string& url() const { return url_; }
    bool isDone() const { return done_; }
    // Done and without an error: a whole 2xx answer arrived.
    bool ok() const { return done_ && error_.empty(); }
    // The body. Kept for an HTTP error status (the server's explanation); empty after
    // any other failure, since a broken transfer's text is not to be trusted.
    const std::string& text() const { return body_; }
    // The HTTP status of an answer that arrived whole; 0 while running and after a
    // failure of the transfer itself.
    long status() const { return status_; }
    // Empty on success; otherwise a short reason: curl's message, "HTTP <status>" for
    // a status outside 2xx, or the size limit that was passed.
    const std::string& error() const { return error_; }

private:
    friend class HttpClient;
    HttpRequest(HttpClient* client, std::string url, size_t maxBytes);
    static size_t onBody(char* data, size_t size, size_t count, void* self);
    void finish(long status, std::string error);
    void releaseHandle();

    HttpClient* client_;   // null once finished or after the client went away
    void* easy_ = nullptr; // the CURL easy handle while it exists
    std::string url_;
    std::string body_;
    std::string error_;
    long status_ = 0;
    size_t maxBytes_;
    bool tooLarge_ = false;
    bool done_ = false;
    std::vector<char> curlError_;
};

// The engine's HTTP client: owns the transfers in flight and advances them in
// gatherInput. Installed by installNet; reached through engine.service<HttpClient>().
class HttpClient : public EngineSystem {
public:
    // With settings, every new request reads its options from them; without, the defaults.
    explicit HttpClient(const Settings* settings = nullptr);
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;
    // Requests still running end with the error "cancelled".
    ~HttpClient() override;

    // Starts a GET of an http:// or https:// address. Never null. An address of another
    // scheme is done at once with an error; a malformed one fails on the next poll.
    std::shared_ptr<HttpRequest> get(std::string url);
    std::shared_ptr<HttpRequest> get(std::string url, const HttpOptions& options);

    // Moves every transfer on without waiting and completes the finished ones.
    void poll();
    void gatherInput(Engine&) override { poll(); }

    // Transfers started and not yet finished or cancelled.
    size_t inFlight() const { return active_.size(); }

private:
    friend class HttpRequest;
    void cancel(HttpRequest& request);
    void completeFinished();

    const Settings* settings_;
    void* multi_; // the CURLM handle
    std::vector<HttpRequest*> active_;
};

// Makes an HttpClient the engine's service and a frame system, reading its options
// from the engine's settings, and removes it at shutdown. Calling it again returns
// the one already installed.
HttpClient& installNet(Engine& engine);

// co_await untilDone(request): continue on the first frame on which it is done. The
// reference form needs the request to outlive the wait; the shared form keeps it.
WaitUntil untilDone(const HttpRequest& request);
WaitUntil untilDone(std::shared_ptr<const HttpRequest> request);

} // namespace engine
