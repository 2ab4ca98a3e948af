// The frame loop: which entry points run, in what order, how many physics steps a
// frame gets, and what activation and failing components do to it.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Time.h"
#include "tests/engine/core/CoreTestSupport.h"

namespace coretest {
namespace {

engine::Sequence everyFrame(Recorder* r) {
    for (;;) {
        r->note("seq");
        co_await engine::nextFrame();
    }
}

using FrameOrder = CoreTest;

TEST_F(FrameOrder, EntryPointsRunInFrameOrderAcrossFrames) {
    // A: active from the start, runs a sequence from start() and makes D in its first update.
    Recorder& a = recorded("A");
    a.hooks["start"] = [&a] { a.engine().startSequence(a, everyFrame(&a)); };
    bool madeD = false;
    a.hooks["update"] = [&] {
        if (!std::exchange(madeD, true)) recorded("D");
    };
    // B: inactive, so nothing at all until it is switched on.
    engine::GameObject& b = engine().createObject("B");
    b.setActive(false);
    b.addComponent<Recorder>();
    // C: a disabled component is awake but not enabled.
    Recorder& c = recorded("C");
    c.setEnabled(false);
    EXPECT_EQ(Recorder::take(), (Lines{"A.awake", "A.onEnable", "C.awake", "C.onEnable", "C.onDisable"}));
    JournalSystem sys;
    engine().addSystem(&sys);

    // 1/60 s with a 0.01 s step: one physics step, 0.0067 s carried over.
    frames(1);
    EXPECT_EQ(Recorder::take(), (Lines{"sys.input", "A.start", "A.seq", "A.fixedUpdate", "sys.physicsStep", "A.update",
                                       "D.awake", "D.onEnable", "A.seq", "A.lateUpdate", "sys.render", "A.onGui"}));

    b.setActive(true);
    c.setEnabled(true);
    EXPECT_EQ(Recorder::take(), (Lines{"B.awake", "B.onEnable", "C.onEnable"}));

    // 0.0233 s accumulated: two steps. B, C and D (made during the last update) start
    // before this frame's first physics step.
    frames(1);
    EXPECT_EQ(Recorder::take(),
              (Lines{"sys.input",     "B.start",       "C.start",       "D.start",                          //
                     "A.fixedUpdate", "B.fixedUpdate", "C.fixedUpdate", "D.fixedUpdate", "sys.physicsStep", //
                     "A.fixedUpdate", "B.fixedUpdate", "C.fixedUpdate", "D.fixedUpdate", "sys.physicsStep", //
                     "A.update",      "B.update",      "C.update",      "D.update",      "A.seq",           //
                     "A.lateUpdate",  "B.lateUpdate",  "C.lateUpdate",  "D.lateUpdate",  "sys.render",      //
                     "A.onGui",       "B.onGui",       "C.onGui",       "D.onGui"}));

    // Destroyed things get no more entry points; at the end of the frame the component
    // goes first, then the object.
    engine().destroy(&b);
    engine().destroy(&c);
    frames(1); // 0.02 s accumulated: two steps
    EXPECT_EQ(Recorder::take(),
              (Lines{"sys.input",                                                                   //
                     "A.fixedUpdate", "D.fixedUpdate", "sys.physicsStep",                           //
                     "A.fixedUpdate", "D.fixedUpdate", "sys.physicsStep",                           //
                     "A.update", "D.update", "A.seq", "A.lateUpdate", "D.lateUpdate", "sys.render", //
                     "A.onGui", "D.onGui",                                                          //
                     "C.onDisable", "C.onDestroy", "B.onDisable", "B.onDestroy"}));
    ASSERT_NE(engine().find("C"), nullptr);
    EXPECT_TRUE(engine().find("C")->components().empty());
    EXPECT_EQ(engine().find("B"), nullptr);

    // Everything still alive is torn down with the engine: onDisable, then onDestroy.
    eng.restart();
    EXPECT_EQ(Recorder::take(), (Lines{"A.onDisable", "A.onDestroy", "D.onDisable", "D.onDestroy"}));
}

TEST_F(FrameOrder, FixedStepsFollowTheClockAndAStallIsCapped) {
    // 1/60 s frames over 0.01 s steps: 5 steps every 3 frames, for as long as it runs.
    int64_t before = engine().time().fixedStepCount;
    for (int i = 0; i < 6000; ++i) {
        engine().runFrame(1.0 / 60.0);
        const int64_t now = engine().time().fixedStepCount;
        ASSERT_EQ(now - before, i % 3 == 0 ? 1 : 2) << "frame " << i;
        before = now;
    }
    EXPECT_EQ(engine().time().fixedStepCount, 10000);
    EXPECT_NEAR(engine().time().gameTime, 100.0, 1e-9);

    // A one-second stall gets the cap of 10 steps; the rest of it is dropped, not
    // spread over the frames after.
    engine().runFrame(1.0);
    EXPECT_EQ(engine().time().fixedStepCount, 10010);
    engine().runFrame(1.0 / 60.0);
    EXPECT_EQ(engine().time().fixedStepCount, 10011);
    EXPECT_FLOAT_EQ(engine().time().fixedDeltaTime, 0.01f);
}

TEST(FixedStepsForFrame, StepsAndCarriedRemainder) {
    struct Case {
        const char* what;
        double carried, frame, step;
        int maxSteps;
        int steps;
        double left;
    };
    const Case cases[] = {
        {"exact multiple", 0.0, 0.03, 0.01, 10, 3, 0.0},
        {"exact multiple of a step not exact in binary", 0.0, 0.1, 0.1 / 3.0, 10, 3, 0.0},
        {"remainder kept", 0.0, 0.025, 0.01, 10, 2, 0.005},
        {"carried remainder completes a step", 0.005, 0.006, 0.01, 10, 1, 0.001},
        {"short frame only accumulates", 0.0, 0.004, 0.01, 10, 0, 0.004},
        {"zero frame", 0.004, 0.0, 0.01, 10, 0, 0.004},
        {"negative frame adds nothing", 0.004, -0.5, 0.01, 10, 0, 0.004},
        {"stall capped, the rest dropped", 0.0, 1.0, 0.01, 10, 10, 0.0},
        {"exactly at the cap keeps a partial step", 0.0, 0.105, 0.01, 10, 10, 0.005},
        {"no step length, no steps", 0.0, 1.0, 0.0, 10, 0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        double acc = c.carried;
        EXPECT_EQ(engine::fixedStepsForFrame(acc, c.frame, c.step, c.maxSteps), c.steps);
        EXPECT_NEAR(acc, c.left, 1e-9);
    }
}

using Activation = CoreTest;

TEST_F(Activation, AwakeWaitsForFirstActivationAndEnableFollowsHierarchy) {
    engine::GameObject& parent = engine().createObject("P");
    parent.setActive(false);
    Recorder& k = recorded("K", &parent);
    frames(2);
    EXPECT_EQ(Recorder::take(), Lines{});
    EXPECT_FALSE(k.isActiveAndEnabled());

    parent.setActive(true);
    EXPECT_EQ(Recorder::take(), (Lines{"K.awake", "K.onEnable"}));
    frames(1);
    EXPECT_EQ(only(Recorder::take(), {"K.start", "K.update"}), (Lines{"K.start", "K.update"}));

    // Switching the parent off reaches the child; switching it back on neither wakes
    // nor starts it a second time.
    parent.setActive(false);
    EXPECT_EQ(Recorder::take(), Lines{"K.onDisable"});
    frames(1);
    EXPECT_EQ(Recorder::take(), Lines{});
    parent.setActive(true);
    frames(1);
    EXPECT_EQ(only(Recorder::take(), {"K.awake", "K.onEnable", "K.start", "K.update"}),
              (Lines{"K.onEnable", "K.update"}));

    // The child's own flag: off under an active parent, and on again.
    k.gameObject().setActive(false);
    EXPECT_EQ(Recorder::take(), Lines{"K.onDisable"});
    k.gameObject().setActive(true);
    EXPECT_EQ(Recorder::take(), Lines{"K.onEnable"});

    // A component disabled before its object first activates: awake, but no onEnable
    // and no start until it is enabled.
    engine::GameObject& q = engine().createObject("Q");
    q.setActive(false);
    Recorder& qr = q.addComponent<Recorder>();
    qr.setEnabled(false);
    q.setActive(true);
    frames(1);
    EXPECT_EQ(only(Recorder::take(), {"Q."}), Lines{"Q.awake"});
    qr.setEnabled(true);
    EXPECT_EQ(Recorder::take(), Lines{"Q.onEnable"});
    frames(1);
    EXPECT_EQ(only(Recorder::take(), {"Q.start", "Q.update"}), (Lines{"Q.start", "Q.update"}));
    qr.setEnabled(false);
    frames(1);
    EXPECT_EQ(only(Recorder::take(), {"Q."}), Lines{"Q.onDisable"});
}

using FailingComponent = CoreTest;

TEST_F(FailingComponent, ThrowIsLoggedAndTheFrameGoesOn) {
    for (const char* entry : {"start", "fixedUpdate", "update", "lateUpdate", "onGui"}) {
        SCOPED_TRACE(entry);
        Recorder& bad = recorded("Bad");
        bad.failIn = entry;
        recorded("Good");
        Recorder::take();
        logs.errors.clear();

        frames(1, 0.01); // one physics step
        const Lines lines = Recorder::take();
        // The failing one still gets its other entry points and the one after it all of them.
        EXPECT_EQ(only(lines, {"Bad."}),
                  (Lines{"Bad.start", "Bad.fixedUpdate", "Bad.update", "Bad.lateUpdate", "Bad.onGui"}));
        EXPECT_EQ(only(lines, {"Good."}),
                  (Lines{"Good.start", "Good.fixedUpdate", "Good.update", "Good.lateUpdate", "Good.onGui"}));
        EXPECT_EQ(logs.errors, Lines{std::string(entry) + " of Recorder on 'Bad': Bad failed in " + entry});

        engine().destroy(engine().find("Bad"));
        engine().destroy(engine().find("Good"));
        frames(1);
    }
}

TEST_F(FailingComponent, ThrowOfAnythingElseIsLoggedToo) {
    Recorder& odd = recorded("Odd");
    odd.hooks["update"] = [] { throw 42; };
    recorded("After");
    Recorder::take();
    EXPECT_NO_THROW(frames(1));
    EXPECT_EQ(only(Recorder::take(), {"After.update", "Odd.lateUpdate"}), (Lines{"After.update", "Odd.lateUpdate"}));
    EXPECT_TRUE(logs.hasError("update of Recorder on 'Odd'")) << logs.all();
}

} // namespace
} // namespace coretest
