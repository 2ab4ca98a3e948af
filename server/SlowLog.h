#pragma once
// The stores' wall clock and their log line for a slow commit or copy: the time it started, to
// line up with the seconds in which the players' answers were slow (t2-loadgen prints those).
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace t2::server {

// Microseconds since the epoch.
inline std::int64_t nowMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// A commit or copy slower than this is written to the log.
constexpr std::int64_t kSlowMicros = 15000;

// "slow commit: 1798234231.332 took 15.2 ms, 20 posts" when `what` took kSlowMicros or more.
inline void logIfSlow(const char* what, std::int64_t startedMicros, std::size_t count, const char* unit) {
    const std::int64_t took = nowMicros() - startedMicros;
    if (took < kSlowMicros) return;
    std::fprintf(stderr, "slow %s: %lld.%03lld took %.1f ms, %zu %s\n", what,
                 static_cast<long long>(startedMicros / 1000000), static_cast<long long>(startedMicros / 1000 % 1000),
                 double(took) / 1000.0, count, unit);
}

} // namespace t2::server
