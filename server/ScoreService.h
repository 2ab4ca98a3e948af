#pragma once
// The routes of t2-server on a cpp-httplib server:
//   GET /tamber2/t2settings    the five settings fields
//   GET /tamber2/addscore.php  a signed post of a best time
//   GET /tamber2/display.php   one page of the ranking
//   GET /health                "ok"
// Every request gets one line on stderr: method, path (never the query), status, ms.
#include "server/RateLimiter.h"
#include "server/ScoreStore.h"
#include "server/ServerConfig.h"

namespace httplib {
class Server;
}

namespace t2::server {

inline constexpr std::size_t kMaxGuidBytes = 256;

class ScoreService {
public:
    ScoreService(const ServerConfig& config, ScoreStore& store);
    void install(httplib::Server& server);

private:
    const ServerConfig& config_;
    ScoreStore& store_;
    RateLimiter limiter_;
};

}  // namespace t2::server
