// The lights that follow the sky's night flag, checking it only every 201 to 400
// frames with the period drawn per object, and the beacon that turns.
#include <gtest/gtest.h>

#include <set>

#include <glm/gtc/quaternion.hpp>

#include "catalogue/SavedKeys.h"
#include "engine/prefs/EncryptedStore.h"
#include "tests/world/WorldFixture.h"
#include "world/Illumination.h"
#include "world/Migalka.h"
#include "world/Sky.h"
#include "world/nstolb.h"

namespace {

// Sets up a bare sky with a stopped clock and hangs lamps and glass panes under it, so that a test
// changes day to night simply by writing DayTime. The constructor runs one frame before a light is
// made, and each light then needs a frame of its own to take up the sky's state. After that a
// change of the sky reaches it only at its next periodic check. The last test leaves the rig aside
// and loads a shipped scene from a saved time.
struct NightRig : t2test::WorldRig {
    world::Sky& sky = e->createObject("Sky").addComponent<world::Sky>();
    explicit NightRig(float time) {
        sky.DayLength = 0.f; // the clock stands still; tests move it
        sky.DayTime = time;
        e.frames(1);
    }
    engine::GameObject& lamp(const std::string& name) {
        engine::GameObject& post = e->createObject(name);
        engine::GameObject& light = post.createChild("Lamp");
        light.addComponent<engine::Light>().type = engine::LightType::Point;
        // The list is filled after the component is added and before the next frame, which is when
        // the lamps are first switched.
        post.addComponent<world::nstolb>().lights = {&light};
        return post;
    }
    engine::MeshRenderer& glass(const std::string& name) {
        engine::GameObject& o = e->createObject(name);
        o.addComponent<engine::MeshFilter>().mesh = "box";
        auto& r = o.addComponent<engine::MeshRenderer>();
        o.addComponent<world::Illumination>();
        return r;
    }
};

TEST(NightLights, StartInTheSkysStateAndFollowItWithinTheirCheckPeriod) {
    NightRig rig(0.1f); // night
    engine::GameObject& post = rig.lamp("Post");
    engine::MeshRenderer& window = rig.glass("Window");
    rig.e.frames(1);
    EXPECT_TRUE(post.child("Lamp")->activeSelf());
    EXPECT_EQ(window.activeMaterial().emission, 2.f);

    rig.sky.DayTime = 0.5f; // morning came
    rig.e.frames(200);      // no check comes before frame 201
    EXPECT_TRUE(post.child("Lamp")->activeSelf());
    EXPECT_EQ(window.activeMaterial().emission, 2.f);
    // 400 frames have now passed since morning, the longest period there is, so both lights must
    // have checked at least once.
    rig.e.frames(200);
    EXPECT_FALSE(post.child("Lamp")->activeSelf());
    EXPECT_EQ(window.activeMaterial().emission, 0.f);
}

TEST(NightLights, ManyLightsSpreadTheirChecksOverDifferentFrames) {
    NightRig rig(0.5f);
    std::set<int> periods;
    std::vector<world::nstolb*> posts;
    for (int i = 0; i < 40; ++i) posts.push_back(rig.lamp("Post" + std::to_string(i)).getComponent<world::nstolb>());
    rig.e.frames(1);
    for (auto* p : posts) {
        // A cc_max of 200 to 399 gives a check every 201 to 400 frames, as the count includes
        // zero.
        EXPECT_GE(p->countdown.cc_max, 200);
        EXPECT_LE(p->countdown.cc_max, 399);
        periods.insert(p->countdown.cc_max);
        EXPECT_FALSE(p->lights[0]->activeSelf()); // day
    }
    // Forty even draws from 200 values give about 36 different ones, so 20 leaves a wide margin
    // for chance.
    EXPECT_GT(periods.size(), 20u);
}

TEST(Migalka, TurnsThreeHundredDegreesASecondAboutItsOwnVertical) {
    t2test::WorldRig rig;
    engine::GameObject& beacon = rig.e->createObject("Beacon");
    beacon.transform.localRotation = glm::angleAxis(glm::radians(20.f), glm::vec3(1, 0, 0)); // a tilted roof
    beacon.addComponent<world::Migalka>();
    const glm::vec3 axis = beacon.up();
    rig.e.frames(30, 1.0 / 60.0); // half a second: 150 degrees
    EXPECT_NEAR(glm::distance(beacon.up(), axis), 0.f, 1e-4f);
    // Undoing the starting tilt leaves the turn in the beacon's own axes. Half a second keeps it
    // at 150 degrees, below the 180 where an angle becomes ambiguous.
    const glm::quat turn =
        glm::inverse(glm::angleAxis(glm::radians(20.f), glm::vec3(1, 0, 0))) * beacon.transform.localRotation;
    EXPECT_NEAR(glm::degrees(glm::angle(turn)), 150.f, 0.05f);
}

// The test ground as shipped: its sky, street lights and beacon, at night and by day.
TEST(NightLights, TheTestGroundsStreetLightsAreLitOnlyAtNight) {
    for (float t : {0.05f, 0.5f}) {
        t2test::TestEngine e;
        engine::installRenderer(*e, engine::RenderMode::null());
        // The saved time must be in place before the scene loads, since its sky starts from it.
        e->securePrefs().setFloat(keys::kDayTime, t);
        e->loadSceneNow("polygon");
        e.frames(2);
        world::Sky* sky = world::sceneSky(*e);
        ASSERT_NE(sky, nullptr);
        // Of these two times only 0.05 lies before the start of day at 0.25. Neither reaches the
        // evening side of the night.
        EXPECT_EQ(sky->isNight, t < 0.25f);
        auto posts = e->find("StreetLights")->getComponentsInChildren<world::nstolb>();
        ASSERT_EQ(posts.size(), 4u);
        for (auto* p : posts) EXPECT_EQ(p->gameObject().child("Lamp")->activeSelf(), sky->isNight) << "t=" << t;
        auto* head = e->find("StreetLights/nstolb0/Head")->getComponent<engine::MeshRenderer>();
        EXPECT_EQ(head->activeMaterial().emission, sky->isNight ? 2.f : 0.f);
        EXPECT_NE(e->find("Migalka/Head")->getComponent<world::Migalka>(), nullptr);
    }
}

} // namespace
