// Scene and template files: every kind of field a component can read, references
// inside a file, template entries, and the messages for bad files.
#include <gtest/gtest.h>

#include <string_view>

#include "engine/data/DataError.h"
#include "tests/engine/core/CoreTestSupport.h"

namespace coretest {
namespace {

using engine::GameObject;
using engine::Ref;

enum class Side { Left, Right };             // read by number only
enum class Gear { Reverse, Neutral, First }; // read by number or name
std::vector<std::string_view> enumNames(Gear) { return {"Reverse", "Neutral", "First"}; }

struct Spring {
    float rate = 0.f;
    std::string name;
    static void reflect(engine::Fields<Spring>& f) { f("rate", &Spring::rate)("name", &Spring::name); }
};

class Everything : public engine::Component {
public:
    bool flag = false;
    int count = 0;
    float ratio = 0.f;
    double precise = 0.0;
    std::string label;
    glm::vec3 offset{0.f};
    Side side = Side::Left;
    Gear gear = Gear::Neutral;
    std::vector<float> curve;
    std::vector<glm::vec2> points;
    Spring spring;
    std::vector<Spring> springs;
    Ref<GameObject> target;
    Ref<Recorder> recorder;
    std::vector<Ref<GameObject>> targets;

    static void reflect(engine::Fields<Everything>& f) {
        f("flag", &Everything::flag)("count", &Everything::count)("ratio", &Everything::ratio);
        f("precise", &Everything::precise)("label", &Everything::label)("offset", &Everything::offset);
        f("side", &Everything::side)("gear", &Everything::gear)("curve", &Everything::curve);
        f("points", &Everything::points)("spring", &Everything::spring)("springs", &Everything::springs);
        f("target", &Everything::target)("recorder", &Everything::recorder)("targets", &Everything::targets);
    }
};

class Loader : public CoreTest {
protected:
    Loader() {
        engine().registry().add<Everything>("Everything");
        assets.writeFile("resources/props/crate.json", R"({"object": {
            "name": "Crate", "tag": "Prop", "position": [0, 1, 0],
            "components": [{"type": "Everything", "label": "crate", "target": "Lid", "recorder": ""},
                           {"type": "Recorder"}],
            "children": [{"name": "Lid"}]}})");
    }
};

TEST_F(Loader, EveryFieldKindAndTemplateEntriesLoadFromAScene) {
    assets.writeFile("scenes/garage.json", R"({"objects": [
        {"name": "Car", "tag": "Player", "layer": 8, "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2],
         "components": [{"type": "Everything", "flag": true, "count": -7, "ratio": 0.5, "precise": 0.125,
                         "label": "hello", "offset": [1, -2, 3.5], "side": 1, "gear": "First",
                         "curve": [0, 0.5, 1], "points": [[0, 1], [2, 3]],
                         "spring": {"rate": 35000, "name": "front"}, "springs": [{"rate": 1}, {"rate": 2}],
                         "target": "Car/Body", "recorder": "Car/Body",
                         "targets": ["Car", "Ground", null, "Crate2/Lid"]},
                        {"type": "Everything", "gear": 0}],
         "children": [{"name": "Body", "components": [{"type": "Recorder"}]}]},
        {"name": "Ground", "active": false, "children": [{"name": "Patch", "components": [{"type": "Recorder"}]}]},
        {"template": "props/crate", "name": "Crate2", "position": [5, 0, 0],
         "components": [{"type": "Everything", "target": "Car"}],
         "children": [{"name": "Sticker"}]},
        {"template": "props/crate"}
    ]})");
    engine().loadSceneNow("garage");
    ASSERT_EQ(engine().scene().roots().size(), 4u);

    GameObject& car = *engine().find("Car");
    EXPECT_EQ(car.tag, "Player");
    EXPECT_EQ(car.layer, 8);
    EXPECT_EQ(car.position(), glm::vec3(1, 2, 3));
    EXPECT_NEAR(glm::length(car.forward() - glm::vec3(1, 0, 0)), 0.f, 1e-5f);
    EXPECT_EQ(car.lossyScale(), glm::vec3(2));

    const auto all = car.getComponents<Everything>();
    ASSERT_EQ(all.size(), 2u);
    const Everything& e = *all[0];
    EXPECT_TRUE(e.flag);
    EXPECT_EQ(e.count, -7);
    EXPECT_FLOAT_EQ(e.ratio, 0.5f);
    EXPECT_DOUBLE_EQ(e.precise, 0.125);
    EXPECT_EQ(e.label, "hello");
    EXPECT_EQ(e.offset, glm::vec3(1, -2, 3.5f));
    EXPECT_EQ(e.side, Side::Right);
    EXPECT_EQ(e.gear, Gear::First);
    EXPECT_EQ(all[1]->gear, Gear::Reverse);
    EXPECT_EQ(e.curve, (std::vector<float>{0.f, 0.5f, 1.f}));
    EXPECT_EQ(e.points, (std::vector<glm::vec2>{{0, 1}, {2, 3}}));
    EXPECT_FLOAT_EQ(e.spring.rate, 35000.f);
    EXPECT_EQ(e.spring.name, "front");
    ASSERT_EQ(e.springs.size(), 2u);
    EXPECT_FLOAT_EQ(e.springs[1].rate, 2.f);
    GameObject* body = car.child("Body");
    EXPECT_EQ(e.target.get(), body);
    EXPECT_EQ(e.recorder.get(), body->getComponent<Recorder>());
    GameObject& ground = *engine().scene().roots()[1];
    GameObject& crate2 = *engine().scene().roots()[2];
    ASSERT_EQ(e.targets.size(), 4u);
    EXPECT_EQ(e.targets[0].get(), &car);
    EXPECT_EQ(e.targets[1].get(), &ground) << "an inactive object can be referred to";
    EXPECT_FALSE(e.targets[2]);
    EXPECT_EQ(e.targets[3].get(), crate2.child("Lid")) << "paths reach into a template's children";

    // Inactive in the file: nothing below it woke up.
    EXPECT_FALSE(ground.activeSelf());
    EXPECT_EQ(only(Recorder::take(), {"Patch."}), Lines{});

    // A template entry: the template's object, then the entry's own keys on top.
    EXPECT_EQ(crate2.name, "Crate2");
    EXPECT_EQ(crate2.tag, "Prop");
    EXPECT_EQ(crate2.position(), glm::vec3(5, 0, 0));
    ASSERT_EQ(crate2.childCount(), 2u);
    EXPECT_EQ(crate2.child(size_t(1))->name, "Sticker");
    const auto crateParts = crate2.getComponents<Everything>();
    ASSERT_EQ(crateParts.size(), 2u);
    EXPECT_EQ(crateParts[0]->label, "crate");
    EXPECT_EQ(crateParts[0]->target.get(), crate2.child("Lid")) << "template paths start below its root";
    EXPECT_EQ(crateParts[0]->recorder.get(), crate2.getComponent<Recorder>()) << "\"\" is the template's root";
    EXPECT_EQ(crateParts[1]->target.get(), &car) << "the entry's own references are the scene's";

    GameObject& crate = *engine().scene().roots()[3];
    EXPECT_EQ(crate.name, "Crate");
    EXPECT_EQ(crate.position(), glm::vec3(0, 1, 0));
    EXPECT_EQ(crate.getComponent<Everything>()->target.get(), crate.child("Lid"));

    // The same template made at run time, under a parent.
    GameObject* made = engine().instantiate("props/crate", &car);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->parent(), &car);
    EXPECT_EQ(made->getComponent<Everything>()->target.get(), made->child("Lid"));
    EXPECT_EQ(Recorder::take(), (Lines{"Crate.awake", "Crate.onEnable"}));
}

TEST_F(Loader, BadFilesNameTheFileAndThePlace) {
    assets.writeFile("resources/props/broken.json", R"({"object": {"components": [{"type": "Nope"}]}})");
    assets.writeFile("resources/props/loop.json", R"({"object": {"template": "props/loop"}})");
    // One component of type T with the given fields, on object "A", next to "Plain" (no components).
    auto one = [](const std::string& fields) {
        return R"({"objects": [{"name": "A", "components": [{"type": "Everything", )" + fields +
               R"(}]}, {"name": "Plain"}]})";
    };
    struct Case {
        std::string text, place, message, file = "";
    };
    const std::vector<Case> cases = {
        {R"({"objects": [{"components": [{"type": "Recorder"}, {"type": "Nope"}]}]})", "objects[0].components[1]",
         "unknown component type 'Nope'"},
        {R"({"objects": [{"children": [{}, {"components": [{"type": "Nope"}]}]}]})",
         "objects[0].children[1].components[0]", "unknown component type 'Nope'"},
        {one(R"("speed": 3)"), "objects[0].components[0].speed", "unknown field 'speed' of Everything"},
        {one(R"("count": 1.5)"), "objects[0].components[0].count",
         "field 'count' of Everything: expected a whole number"},
        {one(R"("flag": 1)"), "objects[0].components[0].flag", "expected true or false"},
        {one(R"("offset": [1, 2])"), "objects[0].components[0].offset", "expected a list of 3 numbers"},
        {one(R"("points": [[0, 1], [2]])"), "objects[0].components[0].points", "[1]: expected a list of 2 numbers"},
        {one(R"("spring": {"rate": "stiff"})"), "objects[0].components[0].spring.rate",
         "field 'spring' of Everything: field 'rate' of Spring: expected a number"},
        {one(R"("gear": "Fifth")"), "objects[0].components[0].gear", "unknown value 'Fifth'"},
        {one(R"("side": "Left")"), "objects[0].components[0].side", "expected a whole number or a name"},
        {one(R"("target": "A/Nowhere")"), "objects[0].components[0].target", "no object 'A/Nowhere' in this file"},
        {one(R"("targets": ["A", "Gone"])"), "objects[0].components[0].targets", "no object 'Gone' in this file"},
        {one(R"("recorder": "Plain")"), "objects[0].components[0].recorder", "object 'Plain' has no Recorder"},
        {one(R"("enabled": "no")"), "objects[0].components[0].enabled", "expected true or false"},
        {R"({"objects": [{"name": "A", "colour": "red"}]})", "objects[0].colour", "unknown key 'colour'"},
        {R"({"objects": [{"name": "A", "layer": 32}]})", "objects[0].layer", "layer must be 0 to 31"},
        {R"({"objects": [{"name": "A", "layer": -1}]})", "objects[0].layer", "layer must be 0 to 31"},
        {R"({"objects": [{"template": "props/none"}]})", "objects[0].template",
         "template 'props/none': assets/resources/props/none.json: file not found"},
        {R"({"objects": [{"template": "../secret"}]})", "objects[0].template", "bad resource path '../secret'"},
        {R"({"objects": [{"template": "props/broken"}]})", "object.components[0]", "unknown component type 'Nope'",
         "assets/resources/props/broken.json"},
        {R"({"objects": [{"template": "props/loop"}]})", "object.template", "templates nested too deeply",
         "assets/resources/props/loop.json"},
        {R"({"objects": [], "lights": 2})", "lights", "unknown key 'lights'"},
        {R"({"objects": [3]})", "objects[0]", "expected an object"},
        {R"({"objects": [{"name": "A",}]})", "", "malformed JSON: parse error at line 1"},
        {R"({"objects": [{"name": "A", "position": [1e999, 0, 0]}]})", "",
         "malformed JSON: number overflow parsing '1e999'"},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const std::string name = "bad" + std::to_string(i);
        SCOPED_TRACE(c.text);
        assets.writeFile("scenes/" + name + ".json", c.text);
        const std::string file = c.file.empty() ? "assets/scenes/" + name + ".json" : c.file;
        const std::string prefix = file + ": " + (c.place.empty() ? "" : c.place + ": ");
        try {
            engine().loadSceneNow(name);
            ADD_FAILURE() << "loaded";
        } catch (const engine::DataError& e) {
            const std::string what = e.what();
            EXPECT_EQ(what.rfind(prefix, 0), 0u) << what;
            EXPECT_NE(what.find(c.message), std::string::npos) << what;
        }
    }
    EXPECT_EQ(engine().scene().roots().size(), 0u) << "no bad file got as far as the scene";
    EXPECT_EQ(Recorder::take(), Lines{});
}

// A file nested thousands deep is malformed like any other, and fails at once; a deep
// tree made of templates within the limit loads whole.
TEST_F(Loader, FilesNestedTooDeepFailCleanlyAndDeepTemplateChainsLoad) {
    auto chain = [](int depth, const std::string& bottom) {
        std::string text;
        for (int i = 0; i < depth; ++i) text += R"({"name": "N", "components": [{"type": "Recorder"}], "children": [)";
        text += bottom;
        for (int i = 0; i < depth; ++i) text += "]}";
        return text;
    };
    assets.writeFile("scenes/deep.json", R"({"objects": [)" + chain(5000, "") + "]}");
    try {
        engine().loadSceneNow("deep");
        ADD_FAILURE() << "loaded";
    } catch (const engine::DataError& e) {
        const std::string what = e.what();
        EXPECT_EQ(what.rfind("assets/scenes/deep.json: nested deeper than 128 levels at line 1, column ", 0), 0u)
            << what;
    }
    EXPECT_EQ(Recorder::take(), Lines{});

    // Fifteen templates, each 60 objects deep and holding the next: 900 levels.
    for (int t = 0; t < 15; ++t) {
        const std::string next = t == 14 ? "" : R"({"template": "deep/t)" + std::to_string(t + 1) + R"("})";
        assets.writeFile("resources/deep/t" + std::to_string(t) + ".json", R"({"object": )" + chain(60, next) + "}");
    }
    assets.writeFile("scenes/tall.json", R"({"objects": [{"name": "Top", "template": "deep/t0"}]})");
    engine().loadSceneNow("tall");
    const Lines woke = Recorder::take();
    EXPECT_EQ(only(woke, {"Top.awake", "N.awake"}).size(), 900u);
    int depth = 0;
    for (const GameObject* o = engine().find("Top"); o && o->childCount() > 0; o = o->child(size_t(0))) ++depth;
    EXPECT_EQ(depth, 899) << "an object with a template entry is that template's root";
}

TEST_F(Loader, ComponentsCanShipSwitchedOff) {
    assets.writeFile("scenes/switched.json",
                     R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "enabled": false}]},
                                     {"name": "B", "components": [{"type": "Recorder", "enabled": true}]}]})");
    engine().loadSceneNow("switched");
    frames(1);
    EXPECT_EQ(only(Recorder::take(), {"A."}), (Lines{"A.awake"})) << "a disabled component wakes but gets no frames";
    engine::GameObject* a = engine().find("A");
    ASSERT_NE(a, nullptr);
    a->getComponent<Recorder>()->setEnabled(true);
    frames(1);
    EXPECT_EQ(only(Recorder::take(), {"A.onEnable", "A.start", "A.update"}),
              (Lines{"A.onEnable", "A.start", "A.update"}));
}

TEST_F(Loader, InstantiateOfABadTemplateLogsAndReturnsNothing) {
    assets.writeFile("resources/props/broken.json", R"({"object": {"components": [{"type": "Nope"}]}})");
    struct Case {
        const char* path;
        const char* why;
    };
    for (const Case& c : {Case{"props/none", "assets/resources/props/none.json: file not found"},
                          Case{"props/broken", "assets/resources/props/broken.json: object.components[0]"},
                          Case{"../props/crate", "bad resource path"}, Case{"/props/crate", "bad resource path"},
                          Case{"props//crate", "bad resource path"}}) {
        SCOPED_TRACE(c.path);
        logs.errors.clear();
        EXPECT_EQ(engine().instantiate(c.path), nullptr);
        ASSERT_EQ(logs.errors.size(), 1u) << logs.all();
        EXPECT_NE(logs.errors[0].find(std::string("instantiate '") + c.path + "'"), std::string::npos) << logs.all();
        EXPECT_NE(logs.errors[0].find(c.why), std::string::npos) << logs.all();
    }
    EXPECT_TRUE(engine().scene().roots().empty());
}

} // namespace
} // namespace coretest
