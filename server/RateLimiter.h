#pragma once
// A token bucket per client address: `burst` posts at once, `perSecond` earned back.
#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace t2::server {

class RateLimiter {
public:
    using Clock = std::chrono::steady_clock;
    RateLimiter(double burst, double perSecond) : burst_(burst), perSecond_(perSecond) {}
    // True when `address` may post now (and takes its token). A burst of 0 never refuses.
    bool allow(const std::string& address, Clock::time_point now = Clock::now());

private:
    struct Bucket {
        double tokens;
        Clock::time_point last;
    };
    double burst_;
    double perSecond_;
    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
};

} // namespace t2::server
