// Scene loads at the end of the frame, failed loads, and the objects kept across loads.
#include <gtest/gtest.h>

#include "tests/engine/core/CoreTestSupport.h"

namespace coretest {
namespace {

using engine::GameObject;
using engine::Ref;
using nlohmann::json;

// A scene of plain objects, each with a Recorder.
json sceneOf(std::initializer_list<const char*> names) {
    json objects = json::array();
    for (const char* n : names) objects.push_back({{"name", n}, {"components", {{{"type", "Recorder"}}}}});
    return {{"objects", objects}};
}

// Each test starts with scene "one" already loaded and holding the single object "Old"; "two" is
// only written out, ready to be loaded.
class Scenes : public CoreTest {
protected:
    Scenes() {
        assets.writeScene("one", sceneOf({"Old"}));
        assets.writeScene("two", sceneOf({"New"}));
        engine().loadSceneNow("one");
    }
    // The object must exist and carry a Recorder: neither result is checked for null before it is
    // dereferenced.
    Recorder& rec(const char* name) { return *engine().find(name)->getComponent<Recorder>(); }
};

TEST_F(Scenes, LoadHappensAtTheEndOfTheFrameAndKeptObjectsStay) {
    Recorder& keeper = recorded("Keeper");
    ASSERT_TRUE(engine().keepAcrossScenes(keeper));
    JournalSystem sys;
    engine().addSystem(&sys);
    frames(3, 0.25);
    EXPECT_DOUBLE_EQ(engine().time().sceneTime, 0.75);

    Recorder& old = rec("Old");
    // The load destroys Old, so after it only this Ref may be asked about the object; the plain
    // reference old must not be used again.
    Ref<GameObject> oldRef(&old.gameObject());
    old.hooks["update"] = [&] { old.engine().loadScene("two"); };
    // lateUpdate comes after the update that asks for the load, so the name seen there shows
    // whether the load waited.
    std::string sceneDuringLateUpdate;
    old.hooks["lateUpdate"] = [&] { sceneDuringLateUpdate = old.engine().sceneName(); };
    // Empties the journal, so the lines compared below come from the loading frame alone.
    Recorder::take();

    frames(1, 0.25);
    // The rest of the frame ran in the old scene; then it went and the new one came.
    EXPECT_EQ(sceneDuringLateUpdate, "one");
    // "Keeper.onD" is let through the filter but missing from the expected lines, which proves
    // that Keeper was neither disabled nor destroyed. "New." lets through every line of the new
    // object, so the absence of New.start shows that start waits for the next frame.
    EXPECT_EQ(only(Recorder::take(), {"Old.update", "Old.lateUpdate", "Old.on", "New.", "Keeper.onD", "sys.scene"}),
              (Lines{"Old.update", "Old.lateUpdate", "Old.onGui", "Old.onDisable", "Old.onDestroy", "New.awake",
                     "New.onEnable", "sys.sceneLoaded"}));
    EXPECT_EQ(engine().sceneName(), "two");
    EXPECT_FALSE(oldRef);
    EXPECT_EQ(engine().time().sceneTime, 0.0);
    // Game time runs on across the load, 3 * 0.25 + 0.25 = 1.0, while scene time starts again from
    // zero.
    EXPECT_DOUBLE_EQ(engine().time().gameTime, 1.0);
    EXPECT_EQ(engine().find("Keeper"), &keeper.gameObject());

    frames(1, 0.25);
    EXPECT_EQ(only(Recorder::take(), {"New.start", "Keeper.update"}), (Lines{"New.start", "Keeper.update"}));
    EXPECT_DOUBLE_EQ(engine().time().sceneTime, 0.25);
}

TEST_F(Scenes, FailedLoadKeepsTheCurrentSceneAndSaysWhy) {
    // The array and the outer object are never closed, so parsing itself fails.
    assets.writeFile("scenes/broken.json", R"({"objects": [ {"name": "X"} )");
    // This one parses and fails only when the component type is looked up, after the object X has
    // been described.
    assets.writeScene("wrongtype", {{"objects", {{{"name", "X"}, {"components", {{{"type", "Nope"}}}}}}}});
    struct Case {
        const char* scene;
        const char* why;
    };
    const Case cases[] = {
        {"nowhere", "assets/scenes/nowhere.json: file not found"},
        {"broken", "assets/scenes/broken.json: malformed JSON"},
        {"wrongtype", "assets/scenes/wrongtype.json: objects[0].components[0]: unknown component type 'Nope'"},
        {"../one", "bad scene name"},
    };
    Ref<GameObject> old(engine().find("Old"));
    frames(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        logs.errors.clear();
        Recorder::take();
        // Scene time must grow past this value; a failed load that restarted the scene clock would
        // show up here.
        const double sceneTime = engine().time().sceneTime;
        engine().loadScene(c.scene);
        frames(1);
        EXPECT_EQ(engine().sceneName(), "one");
        EXPECT_TRUE(old);
        EXPECT_GT(engine().time().sceneTime, sceneTime);
        EXPECT_FALSE(engine().sceneLoadPending());
        // "Old.onD" covers both onDisable and onDestroy, so an empty result means the old scene
        // was left alone.
        EXPECT_EQ(only(Recorder::take(), {"Old.onD", "X."}), Lines{});
        ASSERT_EQ(logs.errors.size(), 1u) << logs.all();
        EXPECT_NE(logs.errors[0].find(std::string("scene '") + c.scene + "' not loaded"), std::string::npos)
            << logs.errors[0];
        EXPECT_NE(logs.errors[0].find(c.why), std::string::npos) << logs.errors[0];
    }
}

TEST_F(Scenes, ThrowingAwakeDoesNotLeaveAHalfLoadedScene) {
    json doc = sceneOf({"First", "Bad", "Last"});
    // Index 1 is "Bad", the middle object, so there is one object before the failure and one after
    // it.
    doc["objects"][1]["components"][0]["fail_in"] = "awake";
    assets.writeScene("three", doc);
    engine().loadScene("three");
    frames(1);
    EXPECT_EQ(engine().sceneName(), "three");
    EXPECT_NE(engine().find("First"), nullptr);
    EXPECT_NE(engine().find("Bad"), nullptr);
    EXPECT_NE(engine().find("Last"), nullptr);
    EXPECT_EQ(only(Recorder::take(), {"Last."}), (Lines{"Last.awake", "Last.onEnable"}));
    EXPECT_TRUE(logs.hasError("awake of Recorder on 'Bad': Bad failed in awake")) << logs.all();
    // The exception is reported against the component, and the load as a whole still counts as
    // done.
    EXPECT_FALSE(logs.hasError("not loaded")) << logs.all();
}

// A second kind of component that may be kept, next to Recorder.
class Marker : public engine::Component {};

TEST_F(Scenes, OneKeptInstancePerType) {
    // Keeping a component keeps its whole root object.
    GameObject& audio = engine().createObject("Audio");
    // Music is a child of Audio, so keeping its Recorder has to move the parent as well.
    Recorder& music = recorded("Music", &audio);
    EXPECT_TRUE(engine().keepAcrossScenes(music));
    EXPECT_TRUE(engine().keepAcrossScenes(music)) << "asking again is fine";
    ASSERT_EQ(engine().keptObjects().roots().size(), 1u);
    EXPECT_EQ(engine().keptObjects().roots()[0].get(), &audio);
    EXPECT_TRUE(engine().scene().roots().size() == 1u) << "only Old is left in the scene";

    // The next one of the type loses its object, the first stays; even while the first
    // is switched off.
    for (bool firstActive : {true, false}) {
        SCOPED_TRACE(firstActive ? "first active" : "first inactive");
        audio.setActive(firstActive);
        Recorder& again = recorded("Audio2");
        Ref<GameObject> second(&again.gameObject());
        EXPECT_FALSE(engine().keepAcrossScenes(again));
        // The refused object is gone only once a frame has run, so the Ref is checked after it.
        frames(1);
        EXPECT_FALSE(second);
        EXPECT_EQ(engine().keptObjects().roots().size(), 1u);
        EXPECT_EQ(music.gameObject().parent(), &audio);
    }
    // The last round of the loop left Audio switched off.
    audio.setActive(true);

    // Another type is kept alongside.
    GameObject& other = engine().createObject("Other");
    EXPECT_TRUE(engine().keepAcrossScenes(other.addComponent<Marker>()));
    engine().loadSceneNow("two");
    EXPECT_EQ(engine().find("Music"), &music.gameObject());
    EXPECT_EQ(engine().find("Other"), &other);

    // Once the first is gone a new one may be kept.
    engine().destroy(&audio);
    // Lets the destruction finish first, so that no kept Recorder remains when Audio3 asks.
    frames(1);
    Recorder& next = recorded("Audio3");
    EXPECT_TRUE(engine().keepAcrossScenes(next));
    frames(1);
    EXPECT_EQ(engine().find("Audio3"), &next.gameObject());
}

TEST_F(Scenes, DestroyRequestedRightBeforeAnImmediateLoadStillHappens) {
    Recorder& kept = recorded("Kept");
    engine().keepAcrossScenes(kept);
    GameObject& holder = engine().createObject("Holder");
    holder.addComponent<Marker>();
    Recorder& extra = holder.addComponent<Recorder>();
    // Holder is kept through its Marker because Kept already holds the place for Recorder; extra
    // thus sits on a kept object without being the kept instance itself.
    engine().keepAcrossScenes(*holder.getComponent<Marker>());
    Ref<GameObject> keptRef(&kept.gameObject());
    Ref<Recorder> extraRef(&extra);
    Recorder::take();

    // One request is for a whole object and the other for a single component, and no frame runs
    // between them and the load.
    engine().destroy(&kept.gameObject());
    engine().destroy(&extra);
    engine().loadSceneNow("two");
    frames(1);
    EXPECT_FALSE(keptRef);
    EXPECT_FALSE(extraRef);
    // The component goes before the whole object, although its destruction was asked for second.
    EXPECT_EQ(only(Recorder::take(), {"Kept.onDestroy", "Holder.onDestroy"}),
              (Lines{"Holder.onDestroy", "Kept.onDestroy"}));
}

} // namespace
} // namespace coretest
