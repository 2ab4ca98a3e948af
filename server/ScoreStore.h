#pragma once
// Where the best times live. One row per device: a post replaces the time only when faster;
// the name is always the latest posted. Implementations are safe to call from many threads.
#include <cstdint>
#include <string>
#include <vector>

namespace t2::server {

struct StoredScore {
    std::string name;
    std::string scoreText;  // the text the game posted, listed as it came
    double score = 0;       // seconds
};

enum class PostOutcome { Added, Improved, Kept };

class ScoreStore {
public:
    virtual ~ScoreStore() = default;
    // Throws std::runtime_error when the post could not be made durable.
    virtual PostOutcome submit(const std::string& guid, const std::string& name, double score,
                               const std::string& scoreText) = 0;
    // Rows ranked fastest first (ties: who got there first), `limit` rows from `offset`.
    virtual std::vector<StoredScore> ranking(std::int64_t offset, int limit) = 0;
};

}  // namespace t2::server
