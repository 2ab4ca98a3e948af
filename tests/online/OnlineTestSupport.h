// Shared pieces of the online client tests: the log as lines, frames run until a
// condition holds, and the game's settings pointed at a test server.
#pragma once
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"
#include "tests/support/TestEngine.h"

namespace onlinetest {

// Every log line while it exists.
class LogLines {
public:
    LogLines() {
        previous_ = engine::setLogSink([this](engine::LogLevel, std::string_view line) {
            std::lock_guard lock(m_);
            lines_.emplace_back(line);
        });
    }
    ~LogLines() { engine::setLogSink(previous_); }
    bool has(const std::string& part) const { return count(part) > 0; }
    std::size_t count(const std::string& part) const {
        std::lock_guard lock(m_);
        std::size_t n = 0;
        for (const auto& l : lines_) n += l.find(part) != std::string::npos ? 1 : 0;
        return n;
    }
    std::string all() const {
        std::lock_guard lock(m_);
        std::string out;
        for (const auto& l : lines_) out += l + "\n";
        return out;
    }

private:
    mutable std::mutex m_;
    std::vector<std::string> lines_;
    engine::LogSink previous_;
};

// Runs frames until cond() holds; gives up after ten seconds so a broken client still ends.
inline bool framesUntil(t2test::TestEngine& eng, const std::function<bool()>& cond) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!cond()) {
        if (std::chrono::steady_clock::now() > giveUp) return false;
        eng.frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Runs frames until no request is in flight any more, and the frame that hands the
// answers to the sequences waiting for them.
inline bool framesUntilAnswered(t2test::TestEngine& eng) {
    auto* http = eng->service<engine::HttpClient>();
    const bool ok = framesUntil(eng, [&] { return !http || http->inFlight() == 0; });
    eng.frames(1);
    return ok;
}

inline std::string localBase(int port) { return "http://127.0.0.1:" + std::to_string(port); }

} // namespace onlinetest
