// Step sequences: how far they run at start, when they resume, when they stop, and
// what a failing one does.
#include <gtest/gtest.h>

#include <stdexcept>

#include "tests/engine/core/CoreTestSupport.h"

namespace coretest {
namespace {

using engine::nextFrame;
using engine::Sequence;

Sequence steps(Recorder* r, int n) {
    for (int i = 0; i < n; ++i) {
        r->note("s" + std::to_string(i));
        co_await nextFrame();
    }
    r->note("done");
}

Sequence untilFlag(Recorder* r, const bool* flag) {
    co_await engine::waitUntil([flag] { return *flag; });
    r->note("flag");
    co_await engine::waitUntil([flag] { return *flag; }); // already true: no frame passes
    r->note("flag again");
}

Sequence afterSeconds(Recorder* r, double seconds, double* resumedAt) {
    r->note("begin");
    co_await r->engine().waitSeconds(0.0);
    r->note("no wait");
    co_await r->engine().waitSeconds(seconds);
    *resumedAt = r->time().gameTime;
    r->note("after");
}

using Sequences = CoreTest;

TEST_F(Sequences, RunToTheFirstWaitThenResumeOncePerFrame) {
    Recorder& r = recorded("R");
    frames(1);
    Recorder::take();
    const Lines mine = {"R.s", "R.done", "R.flag"};

    engine().startSequence(r, steps(&r, 2));
    EXPECT_EQ(only(Recorder::take(), mine), Lines{"R.s0"});
    frames(1);
    EXPECT_EQ(only(Recorder::take(), mine), Lines{"R.s1"});
    frames(1);
    EXPECT_EQ(only(Recorder::take(), mine), Lines{"R.done"});
    frames(1);
    EXPECT_EQ(only(Recorder::take(), mine), Lines{});

    // A sequence that finishes at once is not kept; waitUntil waits for its condition.
    engine().startSequence(r, steps(&r, 0));
    EXPECT_EQ(only(Recorder::take(), mine), Lines{"R.done"});
    bool flag = false;
    engine().startSequence(r, untilFlag(&r, &flag));
    frames(3);
    EXPECT_EQ(only(Recorder::take(), mine), Lines{});
    flag = true;
    frames(1);
    EXPECT_EQ(only(Recorder::take(), mine), (Lines{"R.flag", "R.flag again"}));
}

TEST_F(Sequences, WaitSecondsCountsTheSceneClock) {
    assets.writeScene("one", {{"objects", nlohmann::json::array()}});
    engine().loadSceneNow("one");
    Recorder& r = recorded("R");
    frames(2, 0.25);
    Recorder::take();

    double resumedAt = -1;
    engine().startSequence(r, afterSeconds(&r, 1.0, &resumedAt));
    EXPECT_EQ(only(Recorder::take(), {"R.begin", "R.no wait", "R.after"}), (Lines{"R.begin", "R.no wait"}));
    frames(3, 0.25);
    EXPECT_EQ(only(Recorder::take(), {"R.after"}), Lines{});
    frames(1, 0.25);
    EXPECT_EQ(only(Recorder::take(), {"R.after"}), Lines{"R.after"});
    EXPECT_DOUBLE_EQ(resumedAt, 1.5);
    EXPECT_DOUBLE_EQ(engine().time().sceneTime, 1.5);
}

TEST_F(Sequences, WaitOnAKeptObjectIsNotStretchedByASceneLoad) {
    assets.writeScene("one", {{"objects", nlohmann::json::array()}});
    Recorder& r = recorded("Loader");
    engine().keepAcrossScenes(r);
    frames(4, 0.25); // the scene clock is at 1 s

    double resumedAt = -1;
    engine().startSequence(r, afterSeconds(&r, 1.0, &resumedAt));
    frames(2, 0.25);
    engine().loadScene("one"); // the scene clock restarts at the end of the next frame
    frames(1, 0.25);
    EXPECT_EQ(engine().time().sceneTime, 0.0);
    EXPECT_EQ(only(Recorder::take(), {"Loader.after"}), Lines{});
    frames(1, 0.25);
    EXPECT_EQ(only(Recorder::take(), {"Loader.after"}), Lines{"Loader.after"});
    EXPECT_DOUBLE_EQ(resumedAt, 2.0);
}

// Sets a flag when the sequence's frame is freed.
struct SetOnExit {
    bool* flag;
    ~SetOnExit() { *flag = true; }
};

Sequence forever(Recorder* r, bool* ended) {
    SetOnExit guard{ended};
    for (;;) {
        r->note("seq");
        co_await nextFrame();
    }
}

TEST_F(Sequences, StopWhenTheOwnerIsDestroyedOrSwitchedOff) {
    struct Case {
        const char* what;
        bool comesBack; // switched on again afterwards
        std::function<void(Recorder& owner, Recorder& other)> act;
    };
    const Case cases[] = {
        {"owner destroyed", false, [](Recorder& owner, Recorder&) { owner.engine().destroy(&owner); }},
        {"owner's object destroyed by another's update", false,
         [](Recorder& owner, Recorder& other) {
             other.hooks["update"] = [&owner] { owner.engine().destroy(&owner.gameObject()); };
         }},
        {"owner's object switched off", true, [](Recorder& owner, Recorder&) { owner.gameObject().setActive(false); }},
        {"parent switched off", true,
         [](Recorder& owner, Recorder&) { owner.gameObject().parent()->setActive(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::GameObject& parent = engine().createObject("P");
        Recorder& owner = recorded("Owner", &parent);
        Recorder& other = recorded("Other");
        bool ended = false;
        engine().startSequence(owner, forever(&owner, &ended));
        frames(1);
        EXPECT_EQ(only(Recorder::take(), {"Owner.seq"}), (Lines{"Owner.seq", "Owner.seq"}));

        c.act(owner, other);
        frames(1);
        EXPECT_EQ(only(Recorder::take(), {"Owner.seq"}), Lines{});
        EXPECT_TRUE(ended) << "the sequence is dropped, not kept waiting";
        if (c.comesBack) {
            parent.setActive(true);
            owner.gameObject().setActive(true);
            frames(1);
            EXPECT_EQ(only(Recorder::take(), {"Owner.seq"}), Lines{}) << "a stopped sequence does not resume";
        }
        other.hooks.clear();
        engine().destroy(&parent);
        engine().destroy(&other.gameObject());
        frames(1);
    }
}

Sequence failing(Recorder* r, bool early) {
    r->note("a");
    if (early) throw std::runtime_error("no server address");
    co_await nextFrame();
    throw std::runtime_error("lost the server");
}

// Waits on a condition that fails when it is checked on a later frame.
Sequence failingCondition(Recorder* r) {
    co_await engine::waitUntil([checks = 0]() mutable -> bool {
        if (checks++ == 0) return false;
        throw std::runtime_error("no such car");
    });
    r->note("never");
}

TEST_F(Sequences, AFailingSequenceIsLoggedAndEnds) {
    Recorder& r = recorded("R");
    Recorder& steady = recorded("Steady");
    frames(1);
    bool ended = false;
    engine().startSequence(steady, forever(&steady, &ended));

    EXPECT_NO_THROW(engine().startSequence(r, failing(&r, true)));
    EXPECT_EQ(logs.errors, Lines{"sequence of Recorder on 'R': no server address"});
    logs.errors.clear();

    engine().startSequence(r, failing(&r, false));
    Recorder::take();
    frames(1);
    EXPECT_EQ(logs.errors, Lines{"sequence of Recorder on 'R': lost the server"});
    EXPECT_EQ(only(Recorder::take(), {"Steady.seq", "R.lateUpdate"}), (Lines{"Steady.seq", "R.lateUpdate"}));
    frames(2);
    EXPECT_EQ(logs.errors.size(), 1u) << "it ended with its failure";
    EXPECT_EQ(only(Recorder::take(), {"Steady.seq", "R.a"}), (Lines{"Steady.seq", "Steady.seq"}));

    // A failing wait condition ends its sequence the same way, once.
    logs.errors.clear();
    engine().startSequence(r, failingCondition(&r));
    frames(3);
    EXPECT_EQ(logs.errors, Lines{"sequence of Recorder on 'R': no such car"});
    EXPECT_EQ(only(Recorder::take(), {"R.never"}), Lines{});
}

Sequence inner(Recorder* r) {
    r->note("inner0");
    co_await nextFrame();
    r->note("inner1");
}

Sequence outer(Recorder* r) {
    r->note("outer0");
    co_await nextFrame();
    r->engine().startSequence(*r, inner(r));
    r->note("outer1");
    co_await nextFrame();
    r->note("outer2");
}

TEST_F(Sequences, ASequenceMayStartAnother) {
    Recorder& r = recorded("R");
    const Lines mine = {"R.inner", "R.outer"};
    engine().startSequence(r, outer(&r));
    EXPECT_EQ(only(Recorder::take(), mine), Lines{"R.outer0"});
    frames(1);
    // The new one runs to its first wait at once and is resumed from the next frame on.
    EXPECT_EQ(only(Recorder::take(), mine), (Lines{"R.inner0", "R.outer1"}));
    frames(1);
    EXPECT_EQ(only(Recorder::take(), mine), (Lines{"R.outer2", "R.inner1"}));
    frames(1);
    EXPECT_EQ(only(Recorder::take(), mine), Lines{});
}

} // namespace
} // namespace coretest
