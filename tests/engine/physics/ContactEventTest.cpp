// Trigger enter and exit, and collision begin, as the components of both sides get them.
#include "tests/engine/physics/PhysicsTestSupport.h"

namespace phystest {
namespace {

class Contacts : public PhysicsTest {
protected:
    // A 2 m trigger cube at the origin, with a probe.
    GameObject& zone() {
        GameObject& z = object("Zone", {0, 0, 0});
        box(z, {2, 2, 2}).isTrigger = true;
        z.addComponent<Probe>();
        return z;
    }
    // A floating ball: a body on "Ball", its sphere on the child "Shell", probes on both.
    GameObject& ball(const glm::vec3& at) {
        GameObject& b = object("Ball", at);
        body(b, 1.f, false);
        b.addComponent<Probe>();
        GameObject& shell = object("Shell", at, &b);
        shell.addComponent<engine::SphereCollider>().radius = 0.25f;
        shell.addComponent<Probe>();
        return b;
    }
    static Events& events(GameObject& o) { return o.getComponent<Probe>()->events; }
};

TEST_F(Contacts, TriggerEnterAndExitReachBothSidesOnce) {
    GameObject& z = zone();
    GameObject& b = ball({-3, 0, 0});
    b.getComponent<Rigidbody>()->setVelocity({3, 0, 0});
    steps(200); // through the zone and out of it
    ASSERT_GT(b.position().x, 1.5f);
    EXPECT_EQ(events(z), (Events{"enter:Shell", "exit:Shell"})) << "other: the collider's object";
    EXPECT_EQ(events(b), (Events{"enter:Zone", "exit:Zone"})) << "the body's object";
    EXPECT_EQ(events(*b.child("Shell")), (Events{"enter:Zone", "exit:Zone"})) << "the collider's object";
    EXPECT_NEAR(b.getComponent<Rigidbody>()->velocity().x, 3.f, 1e-4f) << "a trigger does not push";
}

TEST_F(Contacts, ATriggerRidingOnABodyMeetsSceneryButNotItsOwnBody) {
    GameObject& post = object("Post", {0, 0, 0});
    box(post, {1, 1, 1});
    post.addComponent<Probe>();
    GameObject& b = ball({-4, 0, 2});
    GameObject& sensor = object("Sensor", {-4, 0, 2}, &b);
    auto reach = std::make_unique<engine::SphereCollider>();
    reach->radius = 2.f;
    reach->isTrigger = true;
    sensor.addComponent(std::move(reach));
    sensor.addComponent<Probe>();
    b.getComponent<Rigidbody>()->setVelocity({4, 0, 0});
    steps(200); // past the post, 2 m to its side: only the sensor reaches it
    EXPECT_EQ(events(sensor), (Events{"enter:Post", "exit:Post"}));
    EXPECT_EQ(events(b), (Events{"enter:Post", "exit:Post"}));
    EXPECT_EQ(events(post), (Events{"enter:Sensor", "exit:Sensor"}));
    EXPECT_NEAR(b.position().z, 2.f, 1e-4f) << "nothing pushed the ball";
}

TEST_F(Contacts, SceneryMovedByItsParentMeetsBodiesWhereItNowIs) {
    // A trigger and a solid block hang under rigs away from a ball that floats still;
    // the rigs' own poses are written, after the scenery's boxes have settled in.
    GameObject& b = ball({6, 0, 0});
    GameObject& zoneRig = object("ZoneRig", {0, 0, 0});
    GameObject& z = object("Zone", {0, 0, 0}, &zoneRig);
    box(z, {2, 2, 2}).isTrigger = true;
    z.addComponent<Probe>();
    GameObject& blockRig = object("BlockRig", {0, 0, -10});
    GameObject& block = object("Block", {0, 0, -10}, &blockRig);
    box(block, {1, 1, 1});
    block.addComponent<Probe>();
    steps(10);
    ASSERT_EQ(events(b), Events{});
    zoneRig.transform.localPosition.x = 6; // the zone now holds the ball
    steps(2);
    EXPECT_EQ(events(z), (Events{"enter:Shell"}));
    zoneRig.transform.localPosition.x = 0;
    steps(2);
    EXPECT_EQ(events(z), (Events{"enter:Shell", "exit:Shell"})) << "and lets it go where it went back to";
    blockRig.transform.localPosition = {6.5f, 0, 0}; // the block's face now touches the ball
    steps(2);
    EXPECT_EQ(events(block), (Events{"hit:Shell"}));
}

TEST_F(Contacts, TriggerExitWhenASideGoesAway) {
    enum class Act { DestroyBall, DeactivateBall, DisableShell, DestroyZone };
    struct Case {
        const char* name;
        Act act;
        Events zone, ball; // after the act and some more steps
    };
    const Case cases[] = {
        {"ball destroyed", Act::DestroyBall, {"enter:Shell", "exit:Shell"}, {}},
        {"ball deactivated", Act::DeactivateBall, {"enter:Shell", "exit:Shell"}, {"enter:Zone"}},
        {"its collider switched off", Act::DisableShell, {"enter:Shell", "exit:Shell"}, {"enter:Zone", "exit:Zone"}},
        {"zone destroyed", Act::DestroyZone, {}, {"enter:Zone", "exit:Zone"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshScene();
        GameObject& z = zone();
        GameObject& b = ball({0, 0, 0});
        steps(2);
        ASSERT_EQ(events(z), (Events{"enter:Shell"}));
        Events& zoneSeen = events(z);
        Events& ballSeen = events(b);
        switch (c.act) {
        case Act::DestroyBall: engine().destroy(&b); break;
        case Act::DeactivateBall: b.setActive(false); break;
        case Act::DisableShell: b.child("Shell")->getComponent<engine::SphereCollider>()->setEnabled(false); break;
        case Act::DestroyZone: engine().destroy(&z); break;
        }
        const bool atOnce = c.act == Act::DeactivateBall || c.act == Act::DisableShell;
        if (atOnce) {
            EXPECT_EQ(zoneSeen, c.zone) << "at once";
            EXPECT_EQ(ballSeen, c.ball) << "at once";
        }
        steps(5); // destroys happen at the end of the frame; the exit comes then, once
        if (c.act != Act::DestroyZone) { EXPECT_EQ(zoneSeen, c.zone); }
        if (c.act != Act::DestroyBall) { EXPECT_EQ(ballSeen, c.ball); }
    }
}

TEST_F(Contacts, ADeactivatedBodyEntersAgainWhenBack) {
    GameObject& z = zone();
    GameObject& b = ball({0, 0, 0});
    steps(1);
    b.setActive(false);
    steps(1);
    b.setActive(true);
    steps(1);
    EXPECT_EQ(events(z), (Events{"enter:Shell", "exit:Shell", "enter:Shell"}));
}

TEST_F(Contacts, ALandingBodyReportsOneCollisionOnEachSide) {
    // A box and a ball, dropped a metre.
    for (bool isBall : {false, true}) {
        SCOPED_TRACE(isBall ? "ball" : "box");
        freshScene();
        GameObject& g = ground();
        g.addComponent<Probe>();
        GameObject& drop = object("Drop", {0, 1.5f, 0});
        if (isBall) drop.addComponent<engine::SphereCollider>();
        else box(drop, {1, 1, 1});
        body(drop, 5.f);
        drop.addComponent<Probe>();
        steps(300); // the fall, the landing and a long rest
        ASSERT_NEAR(drop.position().y, 0.5f, 0.003f);
        EXPECT_EQ(events(drop), (Events{"hit:Ground"}));
        EXPECT_EQ(events(g), (Events{"hit:Drop"}));

        // Seen from the body: the ground pushes up and comes at it at the fall's speed
        // (a metre of free fall: 4.4 m/s).
        const engine::CollisionEvent& onBody = drop.getComponent<Probe>()->lastHit;
        EXPECT_NEAR(onBody.normal.y, 1.f, 1e-3f);
        EXPECT_NEAR(onBody.point.y, 0.f, 0.05f);
        EXPECT_LE(std::abs(onBody.point.x), 0.51f);
        EXPECT_NEAR(onBody.relativeVelocity.y, 4.4f, 0.3f);
        const engine::CollisionEvent& onGround = g.getComponent<Probe>()->lastHit;
        EXPECT_NEAR(onGround.normal.y, -1.f, 1e-3f);
        EXPECT_NEAR(onGround.relativeVelocity.y, -onBody.relativeVelocity.y, 1e-4f);
    }
}

TEST_F(Contacts, AThrowingHandlerIsLoggedAndTheOthersStillHear) {
    struct Thrower : engine::Component {
        void onTriggerEnter(const engine::TriggerEvent&) override { throw std::runtime_error("boom"); }
    };
    std::vector<std::string> errors;
    auto old = engine::setLogSink([&](engine::LogLevel level, std::string_view line) {
        if (level == engine::LogLevel::Error) errors.emplace_back(line);
    });
    GameObject& z = zone();
    z.addComponent<Thrower>();
    z.addComponent<Probe>();
    ball({0, 0, 0});
    steps(1);
    engine::setLogSink(std::move(old));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("onTriggerEnter"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("boom"), std::string::npos) << errors[0];
    EXPECT_EQ(z.getComponents<Probe>()[1]->events, (Events{"enter:Shell"}));
}

} // namespace
} // namespace phystest
