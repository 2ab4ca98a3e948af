// Deferred destroys: objects and components stay until the end of the frame, then
// go with their subtree, and references to them read empty.
#include <gtest/gtest.h>

#include "tests/engine/core/CoreTestSupport.h"

namespace coretest {
namespace {

using engine::GameObject;
using engine::Ref;

using Destroy = CoreTest;

TEST_F(Destroy, ObjectStaysUntilTheEndOfTheFrameThenGoesWithItsChildren) {
    Recorder& a = recorded("A");
    Recorder& b = recorded("B");
    Recorder& b2 = recorded("B2", &b.gameObject());
    recorded("C");
    Recorder& self = recorded("S");
    frames(1);
    Recorder::take();

    Ref<GameObject> refB(&b.gameObject()), refB2(&b2.gameObject());
    Ref<Recorder> refBComp(&b);
    // A destroys B in its update, more than once and along with nothing at all.
    a.hooks["update"] = [&] {
        a.engine().destroy(refB.get());
        a.engine().destroy(refB.get());
        a.engine().destroy(static_cast<GameObject*>(nullptr));
    };
    // B, as it goes, takes C with it; S destroys itself.
    b.hooks["onDestroy"] = [&] { b.engine().destroy(b.engine().find("C")); };
    self.hooks["update"] = [&] { self.engine().destroy(&self.gameObject()); };
    // Later in the same frame B is still there, but no longer found.
    bool stillThere = false, notFound = false;
    a.hooks["lateUpdate"] = [&] {
        stillThere = refB && refB2 && refBComp && refB->destroyPending() && refB2->destroyPending();
        notFound = !a.engine().find("B") && !a.engine().find("B2");
    };

    frames(1);
    EXPECT_TRUE(stillThere);
    EXPECT_TRUE(notFound);
    EXPECT_FALSE(refB);
    EXPECT_FALSE(refB2);
    EXPECT_FALSE(refBComp);
    const Lines lines = Recorder::take();
    EXPECT_EQ(only(lines, {"B.lateUpdate", "B.on", "B2.lateUpdate", "B2.on", "C.onD", "S.lateUpdate", "S.on"}),
              (Lines{"B.onDisable", "B.onDestroy", "B2.onDisable", "B2.onDestroy", "S.onDisable", "S.onDestroy",
                     "C.onDisable", "C.onDestroy"}));
    ASSERT_EQ(engine().scene().roots().size(), 1u);
    EXPECT_EQ(engine().scene().roots()[0].get(), &a.gameObject());

    frames(1);
    EXPECT_EQ(only(Recorder::take(), {"A.update"}), Lines{"A.update"}) << "the frame after runs as usual";
}

TEST_F(Destroy, ComponentAloneLeavesItsObject) {
    GameObject& o = engine().createObject("O");
    Recorder& first = o.addComponent<Recorder>();
    Recorder& second = o.addComponent<Recorder>();
    frames(1, 0.01);
    Recorder::take();

    Ref<Recorder> refFirst(&first), refSecond(&second);
    engine().destroy(&first);
    EXPECT_EQ(o.getComponent<Recorder>(), &second) << "a component on its way out is not handed out";
    EXPECT_EQ(o.getComponents<Recorder>().size(), 1u);

    frames(1, 0.01); // one physics step; only the second gets the frame, the first only its goodbye
    EXPECT_EQ(Recorder::take(),
              (Lines{"O.fixedUpdate", "O.update", "O.lateUpdate", "O.onGui", "O.onDisable", "O.onDestroy"}));
    EXPECT_FALSE(refFirst);
    EXPECT_EQ(refSecond.get(), &second);
    EXPECT_EQ(o.components().size(), 1u);
    EXPECT_EQ(engine().find("O"), &o);
}

} // namespace
} // namespace coretest
