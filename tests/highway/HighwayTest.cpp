// The highway stage on a small road of our own, in a real physics world: segments kept
// ahead of the car, the special segment, the labels, the stage's end and the traffic's
// lanes, speeds, probe, lights and removal.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>

#include <nlohmann/json.hpp>

#include "catalogue/SavedKeys.h"
#include "catalogue/T2.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/EncryptedStore.h"
#include "engine/prefs/PlainStore.h"
#include "engine/render/RenderComponents.h"
#include "engine/widgets/Text.h"
#include "highway/Highway.h"
#include "highway/Vehicle.h"
#include "tests/support/TestEngine.h"
#include "world/Sky.h"

namespace {

using highway::Highway;
using highway::Vehicle;
using json = nlohmann::json;

json segment(const std::string& tag) {
    return {{"object",
             {{"name", "Segment"},
              {"tag", tag},
              {"components", {{{"type", "BoxCollider"}, {"center", {0, -0.5, 50}}, {"size", {30, 1, 100}}}}}}}};
}

// A traffic car: a body on the traffic layer, a horn, a lamp and two wheels.
json trafficCar(double minKmh, double maxKmh) {
    return json::parse(R"({"object": {"name": "Car", "layer": 9, "components": [
        {"type": "Rigidbody", "mass": 1000, "useGravity": false},
        {"type": "BoxCollider", "center": [0, 0.8, 0], "size": [1.8, 1.4, 4.2]},
        {"type": "AudioSource", "clip": "Sounds/Horn"},
        {"type": "Vehicle", "min_speed": )" +
                       std::to_string(minKmh) + R"(, "max_speed": )" + std::to_string(maxKmh) + R"(,
         "signal": true, "lights": ["Lamp"], "wheels": ["WheelF", "WheelR"]}],
      "children": [
        {"name": "Lamps", "components": [{"type": "MeshFilter", "mesh": "box"},
                                        {"type": "MeshRenderer", "material": {"shader": "lit"}}]},
        {"name": "Lamp", "active": false},
        {"name": "WheelF", "position": [0, 0.3, 1.3], "scale": [0.6, 0.6, 0.6], "components": [
            {"type": "MeshFilter", "mesh": "wheel"}, {"type": "MeshRenderer"}]},
        {"name": "WheelR", "position": [0, 0.3, -1.3], "scale": [0.6, 0.6, 0.6], "components": [
            {"type": "MeshFilter", "mesh": "wheel"}, {"type": "MeshRenderer"}]}]}})");
}

// The stage: two lanes each way, three segment templates, the labels, clock and fader.
json stage(int roadLength, int wayLength) {
    json scene = json::parse(R"({"objects": [
      {"name": "Sky", "components": [{"type": "Sky", "DayLength": 0}]},
      {"name": "lbDistance", "components": [{"type": "Text"}]},
      {"name": "lbTime", "components": [{"type": "Text"}]},
      {"name": "Fader", "components": [{"type": "RectTransform"}, {"type": "Image"},
                                       {"type": "FaderUI", "mode": "fmOff"}]},
      {"name": "vp1", "position": [2, 0, 0]}, {"name": "vp2", "position": [5.5, 0, 0]},
      {"name": "ovp1", "position": [-2, 0, 0]}, {"name": "ovp2", "position": [-5.5, 0, 0]},
      {"name": "CarStartPos", "position": [2, 0.5, 5]},
      {"name": "Player", "layer": 8, "components": [
        {"type": "Rigidbody", "mass": 1200, "useGravity": false, "isKinematic": true},
        {"type": "BoxCollider", "center": [0, 0.8, 0], "size": [1.7, 1.4, 4]}]},
      {"name": "highway", "components": [{"type": "Highway",
        "pattern": ["Seg/A", "Seg/B"], "pattern_so": "Seg/Special", "SO_distance": 1000,
        "vehicle_sample": ["Traffic/Slow", "Traffic/Fast"], "vehicle_density": 50, "rowNum": 2,
        "car": "Player"}]}]})");
    scene["objects"].back()["components"][0]["road_length"] = roadLength;
    scene["objects"].back()["components"][0]["wayLength"] = wayLength;
    return scene;
}

class HighwayStage : public ::testing::Test {
protected:
    t2test::TestAssets assets;
    std::unique_ptr<t2test::TestEngine> game;

    void SetUp() override {
        assets.writeResource("Seg/A", segment("a"));
        assets.writeResource("Seg/B", segment("b"));
        assets.writeResource("Seg/Special", segment("segment_special"));
        assets.writeResource("Traffic/Slow", trafficCar(40, 40));
        assets.writeResource("Traffic/Fast", trafficCar(90, 100));
        assets.writeScene("menu", json::parse(R"({"objects": []})"));
        for (const char* name : {"highway1", "highway3", "highway8"}) assets.writeScene(name, stage(3, 3000));
        assets.writeScene("bare", stage(0, 500));
        assets.writeScene("long", stage(3, 10000));
        game = std::make_unique<t2test::TestEngine>(assets.path());
        engine::installAudio(eng(), true); // the horns play, silently
    }

    engine::Engine& eng() { return game->get(); }
    Highway& hw() { return *eng().find("highway")->getComponent<Highway>(); }
    engine::GameObject& player() { return *eng().find("Player"); }
    void moveTo(float z) { player().getComponent<engine::Rigidbody>()->moveTo({2.f, 0.f, z}, glm::quat(1, 0, 0, 0)); }
    std::string label(const char* name) { return eng().find(name)->getComponent<engine::Text>()->text; }

    std::vector<Vehicle*> traffic() {
        std::vector<Vehicle*> out;
        for (auto& root : eng().scene().roots())
            if (auto* v = root->getComponent<Vehicle>(); v && !root->destroyPending()) out.push_back(v);
        return out;
    }
    // Drives the player along z to `to` in steps, one frame each.
    void drive(float from, float to, float step) {
        for (float z = from; step > 0 ? z <= to : z >= to; z += step) {
            moveTo(z);
            game->frames(1);
        }
    }
};

TEST_F(HighwayStage, WithoutSegmentsTheLabelsAndTheEndStillWork) {
    eng().loadSceneNow("bare");
    game->frames(1);
    EXPECT_TRUE(hw().sector.empty());
    EXPECT_EQ(label("lbDistance"), "0 m / 0.5 km");
    EXPECT_EQ(label("lbTime"), catalogue::T2::FloatToDayTime(eng().find("Sky")->getComponent<world::Sky>()->DayTime));
    drive(0.f, 520.f, 20.f);
    EXPECT_EQ(label("lbDistance"), "520 m / 0.5 km");
    EXPECT_TRUE(hw().finished);
    EXPECT_EQ(eng().prefs().getInt(keys::kWay, 1), 2);
    game->frames(20); // the fade
    EXPECT_EQ(eng().sceneName(), "menu");
}

TEST_F(HighwayStage, DistanceLabelRoundsHalvesToEvenAndWritesTheShortestNumbers) {
    const std::map<std::pair<float, int>, std::string> cases = {
        {{1233.6f, 10000}, "1234 m / 10 km"}, {{2.5f, 12500}, "2 m / 12.5 km"},   {{3.5f, 3000}, "4 m / 3 km"},
        {{-0.4f, 3000}, "0 m / 3 km"},        {{-12.f, 7250}, "-12 m / 7.25 km"},
    };
    for (const auto& [in, text] : cases) EXPECT_EQ(Highway::distanceText(in.first, in.second), text);
}

// Segments move ahead as the car passes; specials come in at 1000, 2000 and 4000 m, one
// at a time, and a passed special gives way to pattern entry 0.
TEST_F(HighwayStage, SpecialSegmentsComeAtDoublingDistancesAndGiveWayToTheFirstPattern) {
    eng().loadSceneNow("long");
    game->frames(1); // the stage builds its road as it starts
    Highway& h = hw();
    ASSERT_EQ(h.sector.size(), 3u);
    for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(h.sector[size_t(k)]->position().z, 100.f * float(k));

    std::vector<float> specialsAt; // the car's z when a special came in
    std::map<size_t, bool> wasSpecial;
    bool replacedByFirst = true;
    std::map<int, const engine::GameObject*> lastInSlot;
    for (float z = 0.f; z <= 4700.f; z += 10.f) {
        moveTo(z);
        game->frames(1);
        int specials = 0;
        for (size_t k = 0; k < h.sector.size(); ++k) {
            engine::GameObject* s = h.sector[k].get();
            ASSERT_TRUE(s) << "slot " << k << " at z " << z;
            EXPECT_GT(s->position().z, z - 300.f) << "kept near the car";
            EXPECT_LT(s->position().z, z + 300.f);
            const engine::GameObject* before = lastInSlot[int(k)];
            if (before && before != s && before->tag == "segment_special" && s->tag != "segment_special")
                replacedByFirst = replacedByFirst && s->tag == "a";
            lastInSlot[int(k)] = s;
            const bool special = s->tag == "segment_special";
            if (special && !wasSpecial[k]) specialsAt.push_back(z);
            wasSpecial[k] = special;
            specials += special;
        }
        EXPECT_LE(specials, 1) << "at z " << z;
    }
    ASSERT_EQ(specialsAt.size(), 3u);
    const float expected[] = {1000.f, 2000.f, 4000.f};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_GT(specialsAt[i], expected[i]);
        EXPECT_LE(specialsAt[i], expected[i] + 110.f);
    }
    EXPECT_EQ(h.SO_distance, 8000);
    EXPECT_TRUE(replacedByFirst) << "a passed special is replaced by pattern entry 0";
}

// The last stage marks the game completed only; any other saves the clock and marks the
// stage completed. Way goes up once per visit, however often the car crosses the line.
TEST_F(HighwayStage, StageEndRaisesWayOncePerVisitAndTheLastStageCompletesTheGame) {
    struct Case {
        const char* scene;
        int levelCompleted, gameCompleted;
        bool savesClock;
    };
    for (const Case& c : {Case{"highway3", 1, 0, true}, Case{"highway8", 0, 1, false}}) {
        SCOPED_TRACE(c.scene);
        SetUp(); // fresh stores
        eng().loadSceneNow(c.scene);
        eng().find("Sky")->getComponent<world::Sky>()->DayTime = 0.7f;
        drive(2900.f, 3010.f, 10.f);
        drive(2990.f, 2980.f, -10.f); // back over the line before the fade ends
        drive(2990.f, 3010.f, 10.f);
        EXPECT_EQ(eng().prefs().getInt(keys::kWay, 1), 2);
        EXPECT_EQ(eng().prefs().getInt(keys::kLevelCompleted, 0), c.levelCompleted);
        EXPECT_EQ(eng().prefs().getInt(keys::kGameCompleted, 0), c.gameCompleted);
        const float saved = eng().securePrefs().getFloat(keys::kDayTime, -1.f);
        if (c.savesClock) EXPECT_NEAR(saved, 0.7f, 1e-6);
        else EXPECT_EQ(saved, -1.f);
        game->frames(20);
        EXPECT_EQ(eng().sceneName(), "menu");

        // The next visit counts again, and the count was saved to the file at once.
        eng().loadSceneNow(c.scene);
        drive(2990.f, 3010.f, 10.f);
        game->restart();
        EXPECT_EQ(eng().prefs().getInt(keys::kWay, 1), 3);
    }
}

// Cars going the player's way run in the "vp" lanes heading +z, oncoming ones in the
// "ovp" lanes heading -z; never the other way round.
TEST_F(HighwayStage, TrafficKeepsToTheLanesOfItsDirection) {
    eng().loadSceneNow("highway1");
    game->frames(1);
    std::set<Vehicle*> checked;
    int with = 0, against = 0;
    for (float z = 0.f; z < 2500.f; z += 25.f) {
        moveTo(z);
        hw().AddVehicle();
        for (Vehicle* v : traffic()) {
            if (!checked.insert(v).second) continue;
            const glm::vec3 at = v->gameObject().position();
            const float heading = v->gameObject().forward().z;
            const bool right = std::abs(at.x - 2.f) <= 0.5f || std::abs(at.x - 5.5f) <= 0.5f;
            const bool left = std::abs(at.x + 2.f) <= 0.5f || std::abs(at.x + 5.5f) <= 0.5f;
            ASSERT_TRUE(right != left) << "x " << at.x;
            EXPECT_NEAR(at.z, z + 400.f, 1e-3);
            EXPECT_NEAR(std::abs(heading), 1.f, 1e-4);
            EXPECT_EQ(heading > 0.f, right) << "x " << at.x;
            ++(right ? with : against);
            EXPECT_GT(v->gameObject().getComponent<engine::Rigidbody>()->velocity().z * heading, 10.f);
        }
        game->frames(1);
    }
    EXPECT_GT(with, 10);
    EXPECT_GT(against, 10);
}

TEST_F(HighwayStage, SpawningFollowsTravelAndStopsAtTheGenerationLimit) {
    eng().loadSceneNow("highway1");
    hw().vehicles_gen_distance = 600.f;
    auto* body = player().getComponent<engine::Rigidbody>();
    body->isKinematic = false;
    // 30 m/s for 10 s: an attempt every 50 m, none spawned at z + 400 >= 600.
    std::set<Vehicle*> all;
    for (int f = 0; f < 600; ++f) {
        body->setVelocity({0.f, 0.f, 30.f});
        game->frames(1);
        for (Vehicle* v : traffic()) all.insert(v);
    }
    EXPECT_NEAR(player().position().z, 300.f, 2.f);
    for (Vehicle* v : all) EXPECT_LT(v->pcar_distance, 600.f);
    EXPECT_EQ(all.size(), 3u) << "attempts at 50, 100 and 150 m; those from 200 m on are past the limit";
}

// The probe sees the player's car and other traffic: a car behind either brakes to a stop
// or to its speed and sounds its horn; with a clear road it holds its cruising speed.
TEST_F(HighwayStage, TrafficBrakesForWhatItsProbeSeesAndHonks) {
    eng().loadSceneNow("highway1");
    moveTo(60.f); // the player's car stands in lane vp1
    auto spawn = [&](const char* what, float x, float z) {
        engine::GameObject* o = eng().instantiate(what);
        o->getComponent<engine::Rigidbody>()->moveTo({x, 0.1f, z}, glm::quat(1, 0, 0, 0));
        auto* v = o->getComponent<Vehicle>();
        v->Init();
        return v;
    };
    Vehicle* behindPlayer = spawn("Traffic/Fast", 2.f, 0.f);
    Vehicle* slow = spawn("Traffic/Slow", 5.5f, 40.f);
    Vehicle* follower = spawn("Traffic/Fast", 5.5f, 0.f);
    Vehicle* free = spawn("Traffic/Fast", -2.f, -50.f);
    bool honked = false;
    float minGap = 1e9f;
    for (int f = 0; f < 6 * 60; ++f) {
        game->frames(1);
        honked = honked || behindPlayer->gameObject().getComponent<engine::AudioSource>()->isPlaying();
        minGap = std::min(minGap, slow->gameObject().position().z - follower->gameObject().position().z);
    }
    // Creeps up until the probe's shortest reach (5 m from its middle) touches the car.
    EXPECT_LT(behindPlayer->speed, behindPlayer->startspeed / 4.f) << "held back by the player's car";
    EXPECT_LT(behindPlayer->gameObject().position().z, 60.f - 4.f);
    EXPECT_GT(behindPlayer->gameObject().position().z, 60.f - 20.f);
    EXPECT_TRUE(honked);
    EXPECT_GT(minGap, 4.2f) << "never ran into the slow car";
    EXPECT_LE(follower->speed, slow->speed + 1.f);
    EXPECT_NEAR(free->speed, free->startspeed, 0.05f) << "a clear road";
    EXPECT_GE(free->startspeed, 90.f / 3.6f - 1e-4);
    EXPECT_LE(free->startspeed, 100.f / 3.6f + 1e-4);
}

TEST_F(HighwayStage, TrafficLightsFollowTheNightAndFarCarsGo) {
    eng().loadSceneNow("highway1");
    auto* sky = eng().find("Sky")->getComponent<world::Sky>();
    hw().AddVehicle();
    ASSERT_EQ(traffic().size(), 1u);
    Vehicle* v = traffic()[0];
    engine::GameObject& car = v->gameObject();
    auto emission = [&] {
        return car.child("Lamps")->getComponent<engine::MeshRenderer>()->activeMaterial().getFloat("_EmissionLM");
    };
    const glm::quat wheelBefore = car.child("WheelF")->transform.localRotation;
    for (bool night : {true, false, true}) {
        sky->DayTime = night ? 0.1f : 0.5f;
        game->frames(2);
        EXPECT_EQ(car.child("Lamp")->activeSelf(), night);
        EXPECT_FLOAT_EQ(emission(), night ? 3.f : 0.f);
    }
    EXPECT_NE(car.child("WheelF")->transform.localRotation, wheelBefore) << "the wheels turn";

    // Sunk below the road: lifted back; left far behind: removed.
    const glm::vec3 at = car.position();
    car.getComponent<engine::Rigidbody>()->moveTo({at.x, -1.f, at.z}, car.rotation());
    game->frames(1);
    EXPECT_GE(car.position().y, -0.1f);
    moveTo(at.z + 1000.f);
    game->frames(2);
    EXPECT_TRUE(traffic().empty());
}

TEST_F(HighwayStage, RestorePlayerPutsTheCarOnItsStartPoint) {
    eng().loadSceneNow("highway1");
    auto* body = player().getComponent<engine::Rigidbody>();
    body->isKinematic = false;
    body->setVelocity({0.f, 0.f, 20.f});
    moveTo(700.f);
    game->frames(1);
    hw().RestorePlayer();
    EXPECT_EQ(player().position(), glm::vec3(2.f, 0.5f, 5.f));
    EXPECT_EQ(body->velocity(), glm::vec3(0.f));
}

} // namespace
