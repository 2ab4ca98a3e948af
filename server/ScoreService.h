#pragma once
// The routes of t2-server, answered on the HTTP front's workers:
//   GET /tamber2/t2settings    the five settings fields
//   GET /tamber2/addscore.php  a signed post of a best time
//   GET /tamber2/display.php   one page of the ranking
//   GET /health                "ok"
// Every request gets one line on stderr: method, path (never the query), status, ms.
#include "server/HttpFront.h"
#include "server/RateLimiter.h"
#include "server/ScoreStore.h"
#include "server/ServerConfig.h"

namespace t2::server {

inline constexpr std::size_t kMaxGuidBytes = 256;

class ScoreService {
public:
    ScoreService(const ServerConfig& config, ScoreStore& store);
    // Safe from many threads. A post is answered from the store's writer once its commit is on
    // disk; everything else before this returns.
    void handle(const HttpRequest& request, Reply answer);
    HttpResponse handle(const HttpRequest& request); // the same, waiting for the answer
    // True when handle() answers the request without waiting for anything: everything but a
    // listing (a post is checked and queued; the store answers it later).
    static bool answersAtOnce(const HttpRequest& request);

private:
    HttpResponse route(const HttpRequest& request);
    // Checks a post and hands it to the store; a refused one is answered here.
    void post(const HttpRequest& request, const Reply& answer);
    HttpResponse listing(const HttpRequest& request);

    const ServerConfig& config_;
    ScoreStore& store_;
    RateLimiter limiter_;
};

} // namespace t2::server
