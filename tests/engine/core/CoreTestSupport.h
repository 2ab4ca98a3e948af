// Shared pieces of the core tests: a component that writes its entry points into a
// journal, a catcher for log lines, and a fixture with an engine over a fresh assets
// folder that has the journal component registered.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "tests/support/TestEngine.h"

namespace coretest {

// Writes "<object>.<entry>" into a shared journal for every entry point it gets.
// hooks[entry] runs right after the entry is written; fail_in (settable from files)
// names an entry in which it throws.
class Recorder : public engine::Component {
public:
    std::string failIn;
    std::map<std::string, std::function<void()>> hooks;

    static void reflect(engine::Fields<Recorder>& f) { f("fail_in", &Recorder::failIn); }

    static std::vector<std::string>& journal() {
        static std::vector<std::string> lines;
        return lines;
    }
    // The journal so far, emptied.
    static std::vector<std::string> take() { return std::exchange(journal(), {}); }

    void note(const std::string& entry) {
        journal().push_back(gameObject().name + "." + entry);
        if (auto it = hooks.find(entry); it != hooks.end() && it->second) it->second();
        if (failIn == entry) throw std::runtime_error(gameObject().name + " failed in " + entry);
    }

    void awake() override { note("awake"); }
    void onEnable() override { note("onEnable"); }
    void onDisable() override { note("onDisable"); }
    void start() override { note("start"); }
    void update() override { note("update"); }
    void fixedUpdate() override { note("fixedUpdate"); }
    void lateUpdate() override { note("lateUpdate"); }
    void onGui() override { note("onGui"); }
    void onDestroy() override { note("onDestroy"); }
};

// An engine layer that writes its frame hooks into the same journal: "sys.input",
// "sys.physicsStep", "sys.render", "sys.sceneLoaded".
class JournalSystem : public engine::EngineSystem {
public:
    void gatherInput(engine::Engine&) override { Recorder::journal().push_back("sys.input"); }
    void physicsStep(engine::Engine&, float) override { Recorder::journal().push_back("sys.physicsStep"); }
    void render(engine::Engine&) override { Recorder::journal().push_back("sys.render"); }
    void sceneLoaded(engine::Engine&) override { Recorder::journal().push_back("sys.sceneLoaded"); }
};

// Collects every logged line while it lives.
class LogCatcher {
public:
    LogCatcher() {
        old_ = engine::setLogSink([this](engine::LogLevel level, std::string_view line) {
            if (level == engine::LogLevel::Error) errors.emplace_back(line);
        });
    }
    ~LogCatcher() { engine::setLogSink(std::move(old_)); }
    LogCatcher(const LogCatcher&) = delete;

    bool hasError(std::string_view part) const {
        for (auto& e : errors)
            if (e.find(part) != std::string::npos) return true;
        return false;
    }
    std::string all() const {
        std::string out;
        for (auto& e : errors) out += e + "\n";
        return out;
    }

    std::vector<std::string> errors;

private:
    engine::LogSink old_;
};

// An engine over its own assets folder (physics step 0.01 s, at most 10 steps a
// frame) with Recorder registered and an empty journal.
class CoreTest : public ::testing::Test {
protected:
    CoreTest() {
        Recorder::journal().clear();
        engine().registry().add<Recorder>("Recorder");
    }
    ~CoreTest() override { Recorder::journal().clear(); }

    engine::Engine& engine() { return *eng; }
    void frames(int n, double dt = 1.0 / 60.0) { eng.frames(n, dt); }

    // A root object of the current scene with a Recorder on it.
    Recorder& recorded(const std::string& name, engine::GameObject* parent = nullptr) {
        engine::GameObject& o = parent ? parent->createChild(name) : engine().createObject(name);
        return o.addComponent<Recorder>();
    }

    LogCatcher logs;
    t2test::TestAssets assets;
    t2test::TestEngine eng{assets.path()};
};

// Entries of the journal that start with one of the prefixes ("B." or "B.update").
inline std::vector<std::string> only(const std::vector<std::string>& lines, std::vector<std::string> prefixes) {
    std::vector<std::string> out;
    for (auto& l : lines)
        for (auto& p : prefixes)
            if (l.rfind(p, 0) == 0) {
                out.push_back(l);
                break;
            }
    return out;
}

using Lines = std::vector<std::string>;

} // namespace coretest
