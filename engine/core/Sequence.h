// Step sequences: work that spans frames (a fade, an HTTP request), written as a
// C++20 coroutine and resumed by the engine once per frame until it finishes.
//
//   engine::Sequence fade() { while (a < 1) { a += dt; co_await engine::nextFrame(); } }
//   engine().startSequence(*this, fade());
#pragma once
#include <coroutine>
#include <exception>
#include <functional>
#include <utility>

namespace engine {

class Sequence {
public:
    struct promise_type {
        std::function<bool()> resumeWhen; // empty: resume on the next frame
        std::exception_ptr error;

        Sequence get_return_object() { return Sequence(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Sequence() = default;
    explicit Sequence(Handle h) : h_(h) {}
    Sequence(Sequence&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Sequence& operator=(Sequence&& o) noexcept {
        if (this != &o) {
            reset();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Sequence(const Sequence&) = delete;
    ~Sequence() { reset(); }

    bool done() const { return !h_ || h_.done(); }
    // Runs the sequence up to its next wait if that wait is over. Returns false once finished.
    // An exception escaping the sequence ends it and is rethrown here.
    bool step();

private:
    void reset() {
        if (h_) h_.destroy();
        h_ = {};
    }
    Handle h_;
};

// co_await nextFrame(): continue on the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Sequence::Handle h) noexcept { h.promise().resumeWhen = nullptr; }
    void await_resume() const noexcept {}
};
inline NextFrame nextFrame() { return {}; }

// co_await waitUntil(pred): continue on the first frame on which pred() is true.
struct WaitUntil {
    std::function<bool()> pred;
    bool await_ready() const { return pred && pred(); }
    void await_suspend(Sequence::Handle h) { h.promise().resumeWhen = std::move(pred); }
    void await_resume() const noexcept {}
};
inline WaitUntil waitUntil(std::function<bool()> pred) { return {std::move(pred)}; }

} // namespace engine
