/*
 * Keeps a token count per address under one mutex and settles it lazily: a bucket earns its tokens
 * when it is next looked at, not on a timer.
 */
#include "server/RateLimiter.h"

#include <algorithm>
#include <iterator>

namespace t2::server {

bool RateLimiter::allow(const std::string& address, Clock::time_point now) {
    if (burst_ <= 0) return true;
    std::lock_guard lock(mutex_);
    auto refill = [&](Bucket& b) {
        const double seconds = std::chrono::duration<double>(now - b.last).count();
        // A clock reading older than the last one earns nothing. With burst 10 and 1 per second, 4
        // tokens become 7 after 3 seconds and stop at 10 after 20.
        b.tokens = std::min(burst_, b.tokens + std::max(0.0, seconds) * perSecond_);
        b.last = now;
    };
    // Full buckets carry no state worth keeping: drop them before the map grows large.
    if (buckets_.size() > 100000) {
        for (auto it = buckets_.begin(); it != buckets_.end();) {
            refill(it->second);
            it = it->second.tokens >= burst_ ? buckets_.erase(it) : std::next(it);
        }
    }
    auto [it, added] = buckets_.try_emplace(address, Bucket{burst_, now});
    if (!added) refill(it->second);
    if (it->second.tokens < 1) return false;
    it->second.tokens -= 1;
    return true;
}

} // namespace t2::server
