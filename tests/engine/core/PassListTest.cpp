// The pass lists: each frame pass visits only the components whose class has that
// entry point, in hierarchy order, and the lists follow every way a component is
// switched on or off or moved.
#include <gtest/gtest.h>

#include <random>

#include "tests/engine/core/CoreTestSupport.h"

namespace coretest {
namespace {

using engine::Component;
using engine::GameObject;
using engine::Pass;

struct UpdateOnly : Component {
    void update() override { Recorder::journal().push_back(gameObject().name + ".update"); }
};
struct FixedAndGui : Component {
    void fixedUpdate() override {}
    void onGui() override {}
};
struct LateFromBase : FixedAndGui { // inherits two passes and adds one
    void lateUpdate() override {}
};
struct DataOnly : Component {};

constexpr Pass kFramePasses[] = {Pass::FixedUpdate, Pass::Update, Pass::LateUpdate, Pass::OnGui};

// What a pass must visit, read off the hierarchy by brute force: every active and
// enabled component whose class has the pass, in hierarchy order, less those on their
// way out (destroyed this frame).
std::vector<Component*> expectedMembers(engine::Engine& e, Pass pass) {
    std::vector<Component*> out;
    auto walk = [&](auto& self, const GameObject& o) -> void {
        if (o.destroyPending()) return;
        for (auto& c : o.components())
            if (c->isActiveAndEnabled() && (c->entryPoints() & engine::passBit(pass))) out.push_back(c.get());
        for (auto& ch : o.children()) self(self, *ch);
    };
    for (const engine::Scene* s : {static_cast<const engine::Scene*>(&e.scene()), &e.keptObjects()})
        for (auto& r : s->roots()) walk(walk, *r);
    return out;
}

using PassLists = CoreTest;

TEST_F(PassLists, APassVisitsOnlyTheComponentsThatHaveIt) {
    EXPECT_EQ(engine::entryPointsOf<DataOnly>(), 0);
    EXPECT_EQ(engine::entryPointsOf<LateFromBase>(),
              engine::passBit(Pass::FixedUpdate) | engine::passBit(Pass::LateUpdate) | engine::passBit(Pass::OnGui));
    GameObject& a = engine().createObject("A");
    auto& data = a.addComponent<DataOnly>();
    auto& upd = a.addComponent<UpdateOnly>();
    auto& late = a.addComponent<LateFromBase>();
    // Made from scene data through the registry, the class is known too.
    engine().registry().add<FixedAndGui>("FixedAndGui");
    Component& gui = a.addComponent(engine().registry().find("FixedAndGui")->create());
    // One made without its class known is visited in every pass, as before.
    Component& unknown = a.addComponent(std::make_unique<UpdateOnly>());
    frames(1);

    using List = std::vector<Component*>;
    EXPECT_EQ(engine().passMembers(Pass::FixedUpdate), (List{&late, &gui, &unknown}));
    EXPECT_EQ(engine().passMembers(Pass::Update), (List{&upd, &unknown}));
    EXPECT_EQ(engine().passMembers(Pass::LateUpdate), (List{&late, &unknown}));
    EXPECT_EQ(engine().passMembers(Pass::OnGui), (List{&late, &gui, &unknown}));
    EXPECT_TRUE(engine().passMembers(Pass::Start).empty()); // all started
    for (Pass p : kFramePasses)
        EXPECT_EQ(std::count(engine().passMembers(p).begin(), engine().passMembers(p).end(), &data), 0);
}

TEST_F(PassLists, ListsFollowEveryChangeInHierarchyOrder) {
    // Random changes of every kind on a small scene; after each, every list is what a
    // walk of the hierarchy gives, and the update pass runs in that order.
    assets.writeScene("next", {{"objects", {{{"name", "Loaded"}, {"components", {{{"type", "Recorder"}}}}}}}});
    engine().registry().add<UpdateOnly>("UpdateOnly");
    std::mt19937 rng(7);
    auto pick = [&](size_t n) { return size_t(std::uniform_int_distribution<size_t>(0, n - 1)(rng)); };
    auto objects = [&] {
        std::vector<GameObject*> out;
        auto walk = [&](auto& self, GameObject& o) -> void {
            out.push_back(&o);
            for (auto& ch : o.children()) self(self, *ch);
        };
        for (const engine::Scene* s : {static_cast<const engine::Scene*>(&engine().scene()), &engine().keptObjects()})
            for (auto& r : s->roots()) walk(walk, *r);
        return out;
    };
    int made = 0;
    for (int step = 0; step < 600; ++step) {
        SCOPED_TRACE("step " + std::to_string(step));
        std::vector<GameObject*> all = objects();
        GameObject* o = all.empty() ? nullptr : all[pick(all.size())];
        switch (o ? pick(10) : 0) {
        case 0: engine().createObject("R" + std::to_string(made++)).addComponent<UpdateOnly>(); break;
        case 1: o->createChild("C" + std::to_string(made++)).addComponent<FixedAndGui>(); break;
        case 2: {
            // Through a template-like path: a registry-made component.
            o->addComponent(engine().registry().find(pick(2) ? "UpdateOnly" : "Recorder")->create());
            break;
        }
        case 3: o->addComponent<LateFromBase>(); break;
        case 4: o->setActive(!o->activeSelf()); break;
        case 5:
            if (!o->components().empty()) {
                Component& c = *o->components()[pick(o->components().size())];
                c.setEnabled(!c.enabled());
            }
            break;
        case 6: o->setParent(pick(3) ? all[pick(all.size())] : nullptr, false); break;
        case 7:
            if (pick(3) == 0) engine().destroy(o);
            else if (!o->components().empty()) engine().destroy(o->components()[pick(o->components().size())].get());
            break;
        case 8:
            if (Recorder* r = o->getComponent<Recorder>()) engine().keepAcrossScenes(*r);
            break;
        case 9:
            if (pick(20) == 0) engine().loadScene("next");
            break;
        }
        // The update pass of the next frame runs in hierarchy order (Recorder and
        // UpdateOnly both write it down).
        Lines want, got;
        for (Component* c : expectedMembers(engine(), Pass::Update)) want.push_back(c->gameObject().name + ".update");
        Recorder::take();
        frames(1);
        for (const std::string& line : Recorder::take())
            if (line.ends_with(".update")) got.push_back(line);
        ASSERT_EQ(got, want);
        for (Pass p : kFramePasses) ASSERT_EQ(engine().passMembers(p), expectedMembers(engine(), p)) << int(p);
    }
}

} // namespace
} // namespace coretest
