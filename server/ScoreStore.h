#pragma once
// Where the best times live. One row per device: a post replaces the time only when faster;
// the name is always the latest posted. Every accepted signature is remembered with the post it
// came with (device, name, time): the signature sent again with anything else is refused, so a
// captured post cannot be replayed onto someone else's row, nor its digits moved between name
// and time (both are signed as one text). Implementations are safe to call from many threads.
#include <cstdint>
#include <string>
#include <vector>

namespace t2::server {

struct StoredScore {
    std::string name;
    std::string scoreText; // the posted text in its normal form, listed as stored
    double score = 0;      // seconds
};

// A signed post as the service accepted it.
struct ScorePost {
    std::string guid;
    std::string name;
    double score = 0;      // seconds
    std::string scoreText; // in its normal form
    std::string signature; // the post's hash
};

// Replayed: the signature was accepted before with another post; nothing was changed.
enum class PostOutcome { Added, Improved, Kept, Replayed };

class ScoreStore {
public:
    virtual ~ScoreStore() = default;
    // Throws std::runtime_error when the post could not be made durable.
    virtual PostOutcome submit(const ScorePost& post) = 0;
    // Rows ranked fastest first (ties: who got there first), `limit` rows from `offset`.
    virtual std::vector<StoredScore> ranking(std::int64_t offset, int limit) = 0;
};

} // namespace t2::server
