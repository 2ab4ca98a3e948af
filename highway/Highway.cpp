/*
 * Runs a stage around the player's car. start builds the road and sets the clock; after that each
 * frame moves at most one segment ahead, rewrites the labels and tests for the end, while the
 * physics step adds up the distance travelled and spawns traffic. The shared input is car, which
 * GameControl sets: without it the road, the traffic, the distance label and the end test stand
 * still.
 */
#include "highway/Highway.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include <glm/gtc/quaternion.hpp>

#include "catalogue/SavedKeys.h"
#include "catalogue/T2.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/EncryptedStore.h"
#include "engine/prefs/PlainStore.h"
#include "engine/widgets/Text.h"
#include "highway/Vehicle.h"
#include "ui/FaderUI.h"
#include "world/Sky.h"

namespace highway {

namespace {

constexpr float kSegmentLength = 100.f;
constexpr float kRecycleBehind = 200.f; // a segment this far behind the car moves ahead
constexpr float kSpawnAhead = 400.f;
constexpr float kSpawnWindow = 10.f; // the spawn point must be clear this far either way
constexpr const char* kSpecialTag = "segment_special";
constexpr const char* kLastStage = "highway8";

// The shortest general form of a number: 1234, 10, 12.5.
std::string shortest(double v) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : std::to_string(v);
}

} // namespace

void Highway::start() {
    // At the start rather than on creation: only then are all of the scene's objects in place.
    engine::Engine& e = engine();
    if (engine::GameObject* o = e.find("lbDistance")) ld = o->getComponent<engine::Text>();
    if (engine::GameObject* o = e.find("lbTime")) lt = o->getComponent<engine::Text>();
    if (engine::GameObject* o = e.find("Sky")) sky = o->getComponent<world::Sky>();
    if (e.securePrefs().getString(keys::kPlayerCar, "Vaz2107") == "Gelik")
        if (engine::GameObject* parked = e.find("gclass_static")) parked->setActive(false);

    sector.clear();
    // A road_length of 0 keeps the loop from indexing an empty list and also turns recycle off in
    // update.
    if (pattern.empty()) road_length = 0; // nothing to build the road from
    for (int k = 0; k < road_length; ++k) {
        const std::string& entry = pattern[size_t(e.random().range(0, int(pattern.size())))];
        sector.emplace_back(makeSegment(entry, kSegmentLength * float(k)));
    }
    // After every awake, so the clock has read the saved time before the stage sets its own.
    if (world::Sky* s = sky.get(); s && startDayTime >= 0.f && startDayTime <= 1.f) {
        // NightLook and Vehicle read isNight itself, so it is set here along with the time.
        s->DayTime = s->DayTimeLast = startDayTime;
        s->isNight = s->nightAt(startDayTime);
        s->FirstInit(); // the looks of the stage's own time, not of the saved one
    }
}

engine::GameObject* Highway::makeSegment(const std::string& resource, float z) {
    engine::GameObject* o = engine().instantiate(resource);
    if (o) o->setPosition({0.f, 0.f, z});
    return o;
}

void Highway::update() {
    if (road_length > 0) recycle();
    updateLabels();
    checkEnd();
}

// Examines one slot a frame, in turn. With three segments, the one at z 0 moves to 300 once the
// car is past 200: the shift is the whole road's length, so the 100 m spacing holds.
void Highway::recycle() {
    engine::GameObject* c = car.get();
    if (!c || sector.empty()) return;
    cc = (cc + 1) % int(sector.size());
    engine::GameObject* seg = sector[size_t(cc)].get();
    if (!seg) return;
    const float carZ = c->position().z;
    glm::vec3 at = seg->position();
    if (carZ - at.z <= kRecycleBehind) return;
    // A special segment is used once: left behind, it gives way to one from pattern[0], which then
    // moves ahead in the same slot.
    if (seg->tag == kSpecialTag) {
        engine().destroy(seg);
        seg = makeSegment(pattern[0], at.z);
        sector[size_t(cc)] = seg;
        if (!seg) return;
    }
    at.z += float(sector.size()) * kSegmentLength;
    seg->setPosition(at);
    if (carZ > float(SO_distance)) {
        // Doubled before the template is tried, so the thresholds run 1000, 2000, 4000 and a
        // failed template is not retried at every move. The ordinary segment is destroyed only
        // once its replacement exists.
        SO_distance *= 2;
        if (engine::GameObject* special = makeSegment(pattern_so, at.z)) {
            engine().destroy(seg);
            sector[size_t(cc)] = special;
        }
    }
}

std::string Highway::distanceText(float z, int length) {
    const double metres = std::nearbyint(double(z)); // halves to the even neighbour
    // A z of -0.3 rounds to negative zero, which would print as "-0"; the comparison turns it into
    // plain 0. A length of 3500 gives "3.5 km".
    return shortest(metres == 0.0 ? 0.0 : metres) + " m / " + shortest(double(length) / 1000.0) + " km";
}

void Highway::updateLabels() {
    if (engine::Text* t = ld.get(); t && car) t->text = distanceText(car->position().z, wayLength);
    if (engine::Text* t = lt.get(); t && sky) t->text = catalogue::T2::FloatToDayTime(sky->DayTime);
}

void Highway::checkEnd() {
    engine::GameObject* c = car.get();
    if (finished || !c || c->position().z <= float(wayLength)) return;
    // Set first because update can run again while the fader works; without it the stage counter
    // would rise every frame.
    finished = true;
    engine::PlainStore& prefs = engine().prefs();
    if (engine().sceneName() == kLastStage) {
        prefs.setInt(keys::kGameCompleted, 1);
    } else {
        if (sky) sky->SaveDayTime();
        prefs.setInt(keys::kLevelCompleted, 1);
    }
    prefs.setInt(keys::kWay, prefs.getInt(keys::kWay, 1) + 1);
    prefs.save();
    engine::GameObject* fader = engine().find("Fader");
    if (auto* f = fader ? fader->getComponent<ui::FaderUI>() : nullptr) f->FadeOut("menu");
    else {
        engine::logWarning("Highway: no \"Fader\", loading the menu at once");
        engine().loadScene("menu");
    }
}

void Highway::fixedUpdate() {
    engine::GameObject* c = car.get();
    if (!c) return;
    auto* body = c->getComponent<engine::Rigidbody>();
    if (!body) return;
    // Only travel along z counts, and driving back subtracts. At 20 m/s the default 60 m takes
    // about 3 s; a standing player brings no new traffic.
    vc += body->velocity().z * time().fixedDeltaTime;
    if (vc > vehicle_density) {
        vc = 0.f;
        AddVehicle();
    }
}

void Highway::AddVehicle() {
    engine::GameObject* c = car.get();
    if (!c || vehicle_sample.empty() || rowNum < 1) return;
    engine::Engine& e = engine();
    const int a = e.random().range(0, 10);
    const int lane = e.random().range(1, rowNum + 1);
    // Five of the ten values, 0 to 4, pick the player's own direction and a "vp" marker, the rest
    // the oncoming lanes and "ovp".
    const bool withPlayer = a < 5;
    const float direction = withPlayer ? -1.f : 1.f;
    const std::string marker = (withPlayer ? "vp" : "ovp") + std::to_string(lane);
    engine::GameObject* m = e.find(marker);
    if (!m) {
        engine::logWarning("Highway: no lane marker \"" + marker + "\"");
        return;
    }
    const float x = m->position().x;
    const float z = c->position().z + kSpawnAhead;
    if (auto* physics = e.service<engine::PhysicsWorld>()) {
        engine::RaycastHit hit;
        // Both directions cover the same 20 m, from opposite ends: with the car at z 1000 the
        // spawn point is 1400 and the window 1390 to 1410.
        if (physics->raycast({x, 0.5f, z + kSpawnWindow * direction}, {0.f, 0.f, -direction}, 2.f * kSpawnWindow, hit))
            return; // the spawn window is taken
    }
    // Tested on the spawn point, not the car: with the default 5500, traffic stops once the player
    // reaches 5100.
    if (z >= vehicles_gen_distance) return;
    const int index = newVehNumber();
    engine::GameObject* v = e.instantiate(vehicle_sample[size_t(index)]);
    if (!v) return;
    const float r = e.random().range(-0.5f, 0.5f);
    // A direction of -1 gives 0 degrees, facing +z with the player; +1 gives 180, facing back.
    const float yaw = glm::radians(90.f * direction + 90.f);
    engine::placeAt(*v, {x - r, 0.1f, z}, glm::angleAxis(yaw, glm::vec3(0.f, 1.f, 0.f)));
    // Init must follow placeAt, because it takes the starting velocity from the car's forward
    // direction.
    if (auto* vehicle = v->getComponent<Vehicle>()) vehicle->Init();
}

int Highway::newVehNumber() {
    const int n = int(vehicle_sample.size());
    engine::Random& random = engine().random();
    if (!UseSpecialVehicle || n < 2) return random.range(0, n);
    // Draws among all but the last template; the last is taken when the second draw lands above
    // 19.3 of 20, about 3.5 % of the time. With five templates, 0 to 3 are ordinary and 4 is rare.
    const int index = random.range(0, n - 1);
    return random.range(0.f, 20.f) > 19.3f ? n - 1 : index;
}

void Highway::RestorePlayer() {
    engine::GameObject* c = car.get();
    engine::GameObject* point = engine().find("CarStartPos");
    if (!c || !point) {
        engine::logWarning("Highway.RestorePlayer: no car or no \"CarStartPos\"");
        return;
    }
    char line[128];
    std::snprintf(line, sizeof line, "Highway.RestorePlayer: the car from x=%.2f z=%.2f back at the start z=%.2f",
                  double(c->position().x), double(c->position().z), double(point->position().z));
    engine::log(line);
    engine::placeAt(*c, point->position(), point->rotation());
}

} // namespace highway
