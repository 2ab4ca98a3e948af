// A best time that could not reach the score server yet. Kept in the encrypted store
// before the post is sent and cleared once the server has answered it, so neither a
// lost connection nor a killed game loses it; it is sent again at the next start or
// the next visit to the leaderboard. One time is kept: a faster one replaces it.
#pragma once
#include <optional>
#include <string>

namespace engine {
class EncryptedStore;
}

namespace online {

struct PendingScore {
    std::string name;  // as typed
    std::string score; // the exact text posted
    std::string guid;  // the device identifier posted with it
};

std::optional<PendingScore> pendingScore(const engine::EncryptedStore& store);
// Keeps `score` as the pending time unless the pending one is faster; true when kept.
bool keepPending(engine::EncryptedStore& store, const PendingScore& score);
// The server has answered `score` (stored or refused for good): it is no longer pending,
// unless a different time has taken its place meanwhile.
void answered(engine::EncryptedStore& store, const PendingScore& score);

} // namespace online
