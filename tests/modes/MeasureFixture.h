// A bare test ground: a "car" that is only a body, a drivetrain and a speed profile we
// set, the "measure" object with its eight labels, and the engine's real stores.
#pragma once
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/PlainStore.h"
#include "engine/widgets/Text.h"
#include "modes/Measure.h"
#include "tests/support/TestEngine.h"
#include "vehicle/Drivetrain.h"

namespace t2test {

// Moves the body along z at the speed the profile gives for the seconds since the start.
class SpeedProfile : public engine::Component {
public:
    std::function<float(double)> speed = [](double) { return 0.f; };
    double t = 0.0;
    void fixedUpdate() override {
        t += time().fixedDeltaTime;
        gameObject().getComponent<engine::Rigidbody>()->setVelocity({0.f, 0.f, speed(t)});
    }
};

inline constexpr const char* kTrackScene = R"({"objects": [
  {"name": "Car", "components": [
    {"type": "Rigidbody", "mass": 1000, "useGravity": false},
    {"type": "SphereCollider", "radius": 0.5},
    {"type": "Drivetrain"}]},
  {"name": "Labels", "children": [
    {"name": "Max", "active": false, "components": [{"type": "Text"}]},
    {"name": "T1000", "active": false, "components": [{"type": "Text"}]},
    {"name": "T400", "active": false, "components": [{"type": "Text"}]},
    {"name": "A100", "active": false, "components": [{"type": "Text"}]},
    {"name": "A150", "active": false, "components": [{"type": "Text"}]},
    {"name": "A200", "active": false, "components": [{"type": "Text"}]},
    {"name": "A100200", "active": false, "components": [{"type": "Text"}]},
    {"name": "Wait", "components": [{"type": "Text", "text": "Waiting for start"}]}]},
  {"name": "measure", "components": [{"type": "Measure",
    "laMaxSpeed": "Labels/Max", "la1000m": "Labels/T1000", "la400m": "Labels/T400", "la100kmh": "Labels/A100",
    "la150kmh": "Labels/A150", "la200kmh": "Labels/A200", "la100200kmh": "Labels/A100200",
    "laWait": "Labels/Wait"},
    {"type": "BoxCollider", "center": [0, 0, 3000], "size": [40, 10, 1]}]}
]})";

class MeasureTest : public ::testing::Test {
protected:
    TestAssets assets;
    std::unique_ptr<TestEngine> game;
    engine::GameObject* car = nullptr;
    SpeedProfile* profile = nullptr;
    modes::Measure* measure = nullptr;

    void SetUp() override {
        assets.writeScene("track", nlohmann::json::parse(kTrackScene));
        game = std::make_unique<TestEngine>(assets.path());
        load();
    }

    // (Re)loads the ground and arms the measurement on our car, as game control does.
    void load() {
        eng().loadSceneNow("track");
        car = eng().find("Car");
        profile = &car->addComponent<SpeedProfile>();
        measure = eng().find("measure")->getComponent<modes::Measure>();
        measure->car = car;
        measure->dt = car->getComponent<vehicle::Drivetrain>();
        measure->lang = eng().prefs().getString("Lang", "EN");
        measure->inited = true;
    }

    void gear(int g) { car->getComponent<vehicle::Drivetrain>()->gear = g; }
    void run(double seconds) { game->frames(int(seconds * 60.0 + 0.5)); }
    engine::Engine& eng() { return game->get(); }
    std::string label(const char* name) {
        return eng().find("Labels")->child(name)->getComponent<engine::Text>()->text;
    }
    bool shown(const char* name) { return eng().find("Labels")->child(name)->activeSelf(); }
};

} // namespace t2test
