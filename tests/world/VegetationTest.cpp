// Roadside scenery: billboards drawn only near the camera and turned to it, their
// checks spread over frames; the far forest ahead of the car; the layout object's
// sector containers.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "engine/core/Scene.h"
#include "tests/world/WorldFixture.h"
#include "world/GreenAroundRoad.h"
#include "world/KorVegetable.h"
#include "world/far_forest_obtacle.h"

namespace {

using world::KorVegetable;

// Adds plants to the rig's world. The camera starts at the origin, so at first a plant's distance
// is simply its own |x| + |z|.
struct PlantRig : t2test::WorldRig {
    // A plant at (x, 0, z); with `onChild` its picture is on its first child.
    KorVegetable& plant(glm::vec3 at, float far = 300.f, bool onChild = false) {
        engine::GameObject& o = e->createObject("Plant");
        o.transform.localPosition = at;
        engine::GameObject& drawn = onChild ? o.createChild("Picture") : o;
        // The mesh and renderer go on before KorVegetable, because tests read its `r` and
        // `visible` straight after plant() returns, before a frame has run.
        drawn.addComponent<engine::MeshFilter>().mesh = "plane";
        drawn.addComponent<engine::MeshRenderer>();
        auto& v = o.addComponent<KorVegetable>();
        v.far = far;
        return v;
    }
};

TEST(KorVegetable, IsDrawnOnlyWithinItsGroundDistanceOfTheCamera) {
    PlantRig rig;
    // |dx| + |dz|, not the straight line: (200, 150) is 350 away, past 300.
    KorVegetable& near = rig.plant({100, 0, 150});
    KorVegetable& far = rig.plant({200, 0, 150});
    KorVegetable& high = rig.plant({0, 500, 100}); // height does not count
    EXPECT_TRUE(near.visible);
    EXPECT_FALSE(far.visible);
    EXPECT_TRUE(high.visible);
    EXPECT_FALSE(far.r->enabled());

    rig.cam.transform.localPosition = {0, 0, 400}; // drive on: near is now 350 away, far 450
    // A plant looks only once in three to seven frames, so seven frames cover the slowest one.
    rig.e.frames(7);
    EXPECT_FALSE(near.visible);
    EXPECT_FALSE(near.r->enabled());
    rig.cam.transform.localPosition = {150, 0, 150};
    rig.e.frames(7);
    EXPECT_TRUE(far.visible);
    EXPECT_TRUE(far.r->enabled());
}

// At exactly 300 neither showing nor hiding applies, so both comparisons with the distance have to
// be strict and the plant keeps its last state.
TEST(KorVegetable, ExactlyAtItsDistanceKeepsWhatItShows) {
    PlantRig rig;
    KorVegetable& shown = rig.plant({100, 0, -150}); // 250: shown at creation
    KorVegetable& hidden = rig.plant({100, 0, 250}); // 350: hidden
    rig.cam.transform.localPosition = {0, 0, 50};    // both exactly 300 away now
    // Twenty frames hold at least two checks even at a period of seven, so a state that flips on a
    // second look would be caught.
    rig.e.frames(20);
    EXPECT_TRUE(shown.visible);
    EXPECT_FALSE(hidden.visible);
}

TEST(KorVegetable, APictureOnTheFirstChildIsShownAndHidden) {
    PlantRig rig;
    KorVegetable& v = rig.plant({0, 0, 100}, 300.f, true);
    ASSERT_TRUE(v.r);
    // The component sits on the plant's object while `r` belongs to the child, so hiding must go
    // through `r`; the plant's own object has no renderer here.
    EXPECT_EQ(&v.r->gameObject(), v.gameObject().child("Picture"));
    rig.cam.transform.localPosition = {0, 0, 1000};
    rig.e.frames(7);
    EXPECT_FALSE(v.r->enabled());
    rig.cam.transform.localPosition = {0, 0, 0};
    rig.e.frames(7);
    EXPECT_TRUE(v.r->enabled());
}

TEST(KorVegetable, TurnsAboutTheVerticalToFaceTheCamera) {
    PlantRig rig;
    rig.cam.transform.localPosition = {0, 1.5f, 0};
    KorVegetable& v = rig.plant({30, 0, 30});
    rig.e.frames(7);
    const glm::vec3 f = v.gameObject().forward();
    // The camera is 1.5 higher than the plant. Aiming straight at it would give a y of about
    // 0.035, well over this tolerance.
    EXPECT_NEAR(f.y, 0.f, 1e-5f); // upright
    EXPECT_NEAR(glm::dot(f, glm::normalize(glm::vec3(-1, 0, -1))), 1.f, 1e-4f);
}

TEST(KorVegetable, ChecksOfManyPlantsSpreadOverThreeToSevenFrames) {
    PlantRig rig;
    std::vector<KorVegetable*> plants;
    // The farthest plant is 199 + 100 = 299 away, just inside 300, so all two hundred start
    // visible.
    for (int i = 0; i < 200; ++i) plants.push_back(&rig.plant({float(i), 0, 100}));
    std::set<int> periods;
    for (auto* p : plants) {
        EXPECT_GE(p->cc_action, 3);
        EXPECT_LE(p->cc_action, 7);
        periods.insert(p->cc_action);
    }
    // Five distinct values within 3 to 7 mean that each period occurs at least once.
    EXPECT_EQ(periods.size(), 5u);
    // The camera moves away: after two frames no plant has looked, after seven all have.
    rig.cam.transform.localPosition = {0, 0, 5000};
    rig.e.frames(2);
    for (auto* p : plants) EXPECT_TRUE(p->visible);
    rig.e.frames(5);
    for (auto* p : plants) EXPECT_FALSE(p->visible);
}

TEST(FarForest, KeepsOneHundredFiftyMetresAheadOfTheCar) {
    t2test::WorldRig rig;
    engine::GameObject& car = rig.e->createObject("Car");
    auto& forest = rig.e->createObject("FarForest").addComponent<world::far_forest_obtacle>();
    forest.car = &car;
    car.transform.localPosition = {3, 1, 820};
    rig.e.frames(1);
    // x is the car's own and z is 820 + 150. Exact comparison works because a float holds these
    // whole numbers without rounding.
    EXPECT_EQ(forest.gameObject().position(), glm::vec3(3, -1, 970));
}

// A layout object with its containers, already run for one frame. `layout` must stay declared
// before `root`: members are initialised in that order, and root is looked up through layout.
struct LayoutRig : t2test::WorldRig {
    world::GreenAroundRoad& layout;
    engine::GameObject& root;
    LayoutRig() : layout(make()), root(*layout.gameObject().child("AllTrees")) { e.frames(1); }
    world::GreenAroundRoad& make() {
        engine::GameObject& o = e->createObject("Green");
        for (const char* c : {"AllTrees", "E1", "E2"}) o.createChild(c);
        auto& g = o.addComponent<world::GreenAroundRoad>();
        g.road_length = 1000;
        g.sector_length = 100;
        return g;
    }
};

TEST(GreenAroundRoad, BuildsItsSectorsOnceAndClearsThemWhenSwitchedOff) {
    LayoutRig rig;
    rig.layout.Trees = true;
    rig.e.frames(1);
    rig.layout.Trees = true; // on again: nothing more
    rig.e.frames(1);
    ASSERT_EQ(rig.root.childCount(), 10u);
    const std::string scene = rig.e->sceneName();
    for (size_t i = 0; i < 10; ++i) EXPECT_EQ(rig.root.child(i)->name, scene + "_Sector" + std::to_string(i));

    rig.root.child(size_t(3))->createChild("Birch");
    rig.layout.Trees = false;
    rig.e.frames(1);
    EXPECT_EQ(rig.root.childCount(), 0u);
    EXPECT_FALSE(rig.layout.TreesCreated);
}

TEST(GreenAroundRoad, OneShotSwitchesClearOnRequest) {
    LayoutRig rig;
    rig.layout.sector_length = 0; // no sectors, and no division by zero
    rig.layout.Trees = true;
    rig.e.frames(1);
    EXPECT_EQ(rig.root.childCount(), 0u);

    rig.root.createChild("Tree");
    rig.layout.BrutalDeleteAllVegetables = true;
    engine::GameObject& self = rig.layout.gameObject();
    for (const char* c : {"Stray", "Road_Sector5", "UnderPass", "old bush"}) self.createChild(c);
    // Both requests are raised before the same frame, which must serve both and reset both
    // switches.
    rig.layout.DeleteAllButSectors = true;
    rig.e.frames(1);
    EXPECT_FALSE(rig.layout.BrutalDeleteAllVegetables);
    EXPECT_FALSE(rig.layout.DeleteAllButSectors);
    EXPECT_EQ(rig.root.childCount(), 0u);
    std::vector<std::string> left;
    for (auto& c : self.children()) left.push_back(c->name);
    // Of the four added names, Stray and old bush go. The vectors compare in order, so the
    // survivors must also keep their sequence.
    EXPECT_EQ(left, (std::vector<std::string>{"AllTrees", "E1", "E2", "Road_Sector5", "UnderPass"}));
}

} // namespace
