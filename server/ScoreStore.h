#pragma once
// Where the best times live. One row per device: a post replaces the time only when faster;
// the name is always the latest posted. Every accepted signature is remembered with the post it
// came with (device, name, time): the signature sent again with anything else is refused, so a
// captured post cannot be replayed onto someone else's row, nor its digits moved between name
// and time (both are signed as one text). Implementations are safe to call from many threads.
#include <cstdint>
#include <functional>
#include <future>
#include <memory>
#include <stdexcept>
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

// What became of a post: its outcome once its commit is on disk, or why it could not be made
// durable (then nothing of it was stored).
struct PostResult {
    PostOutcome outcome = PostOutcome::Added;
    std::string error; // empty on success
};
using PostDone = std::function<void(const PostResult&)>;

class ScoreStore {
public:
    virtual ~ScoreStore() = default;
    // Queues a post and returns at once; `done` is called exactly once, on one of the store's own
    // threads (or right here when the store is closing), after the commit that holds the post
    // has reached the disk or failed. A closing store still answers every post queued before.
    virtual void enqueue(ScorePost post, PostDone done) = 0;
    // The same, waiting for the answer. Throws std::runtime_error when the post could not be
    // made durable.
    PostOutcome submit(const ScorePost& post) {
        auto promise = std::make_shared<std::promise<PostResult>>();
        auto answer = promise->get_future();
        enqueue(post, [promise](const PostResult& r) { promise->set_value(r); });
        const PostResult r = answer.get();
        if (!r.error.empty()) throw std::runtime_error(r.error);
        return r.outcome;
    }
    // Rows ranked fastest first (ties: who got there first), `limit` rows from `offset`.
    virtual std::vector<StoredScore> ranking(std::int64_t offset, int limit) = 0;
};

} // namespace t2::server
