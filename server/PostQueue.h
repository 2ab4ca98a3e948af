#pragma once
// The posts waiting for a store's writer thread: any thread adds one, the writer takes them
// in batches, oldest first, so one commit holds all that came while the last one flushed.
// After close() the writer still takes what is left; new posts are refused.
#include <condition_variable>
#include <cstddef>
#include <iterator>
#include <mutex>
#include <vector>

#include "server/ScoreStore.h"

namespace t2::server {

class PostQueue {
public:
    struct Pending {
        ScorePost post;
        PostDone done;
    };

    explicit PostQueue(std::size_t maxBatch) : maxBatch_(maxBatch) {}

    // False once closed; then post and done are left as they were, for the caller to answer.
    bool push(ScorePost&& post, PostDone&& done) {
        std::unique_lock lock(mutex_);
        if (closed_) return false;
        queue_.push_back(Pending{std::move(post), std::move(done)});
        lock.unlock();
        queued_.notify_one();
        return true;
    }

    // Waits for posts and moves up to maxBatch of them into batch (emptied first); false once
    // closed with nothing left, when every post has been taken.
    bool take(std::vector<Pending>& batch) {
        batch.clear();
        std::unique_lock lock(mutex_);
        queued_.wait(lock, [this] { return closed_ || !queue_.empty(); });
        if (queue_.empty()) return false;
        if (queue_.size() <= maxBatch_) {
            batch.swap(queue_);
        } else {
            batch.assign(std::make_move_iterator(queue_.begin()), std::make_move_iterator(queue_.begin() + maxBatch_));
            queue_.erase(queue_.begin(), queue_.begin() + std::ptrdiff_t(maxBatch_));
        }
        return true;
    }

    void close() {
        {
            std::lock_guard lock(mutex_);
            closed_ = true;
        }
        queued_.notify_all();
    }

private:
    const std::size_t maxBatch_;
    std::mutex mutex_;
    std::condition_variable queued_;
    std::vector<Pending> queue_;
    bool closed_ = false;
};

} // namespace t2::server
