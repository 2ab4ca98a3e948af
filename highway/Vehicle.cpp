#include "highway/Vehicle.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/physics/Layers.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/RenderComponents.h"
#include "highway/Highway.h"
#include "world/Sky.h"

namespace highway {

namespace {

constexpr float kEaseOff = 5.f;       // m/s² above max_speed
constexpr float kBrake = 45.f;        // m/s² for an obstacle ahead
constexpr float kSpeedUp = 5.f;       // m/s² back to the cruising speed
constexpr float kProbeHeight = 1.f;   // m above the car's origin
constexpr float kBehind = -100.f;     // m behind the player: removed
constexpr float kAhead = 600.f;       // m ahead of the player: removed
constexpr float kWheelsDrawn = 150.f; // m ahead of the player: wheels drawn up to here

// Half the height of what a wheel object draws, in world metres.
float halfHeight(const engine::GameObject& wheel) {
    auto* filter = wheel.getComponent<engine::MeshFilter>();
    auto mesh = filter ? engine::meshOf(*filter) : nullptr;
    if (!mesh || mesh->positions.empty()) return 0.f;
    float lo = mesh->positions[0].y, hi = lo;
    for (const glm::vec3& p : mesh->positions) lo = std::min(lo, p.y), hi = std::max(hi, p.y);
    return 0.5f * (hi - lo) * wheel.lossyScale().y;
}

} // namespace

engine::Rigidbody* Vehicle::body() const { return gameObject().getComponent<engine::Rigidbody>(); }

engine::GameObject* Vehicle::playerCar() const { return hw ? hw->car.get() : nullptr; }

void Vehicle::Init() {
    engine::Engine& e = engine();
    lm = engine::layerBit(kPlayerCarLayer) | engine::layerBit(kTrafficLayer);
    tr = &gameObject();
    min_speed /= 3.6f;
    max_speed /= 3.6f;
    startspeed = e.random().range(min_speed, max_speed);
    speed = startspeed;
    if (auto* b = body()) b->setVelocity(gameObject().forward() * speed);
    if (!wheels.empty() && wheels[0]) {
        const float h = halfHeight(*wheels[0]);
        if (h > 0.f) wheel_circle_length = h * 3.14f;
    }
    if (engine::GameObject* o = e.find("highway")) hw = o->getComponent<Highway>();
    if (engine::GameObject* o = e.find("Sky")) sky = o->getComponent<world::Sky>();
    nightPrepared = !(sky && sky->isNight);
    initialised_ = true;
}

void Vehicle::fixedUpdate() {
    if (!initialised_) return; // a template standing in a scene, not spawned traffic
    engine::Rigidbody* b = body();
    if (!b) return;
    const float dt = time().fixedDeltaTime;
    speed = std::abs(b->velocity().z);

    obtacle = false;
    if (lm != 0)
        if (auto* physics = engine().service<engine::PhysicsWorld>()) {
            engine::RaycastHit hit;
            const glm::vec3 from = gameObject().position() + glm::vec3(0.f, kProbeHeight, 0.f);
            obtacle = physics->raycast(from, gameObject().forward(), speed * 3.f + 5.f, hit, lm, b);
        }

    if (speed > max_speed) speed -= kEaseOff * dt;
    if (obtacle) {
        if (speed > 0.f) speed = std::max(0.f, speed - kBrake * dt);
        if (signal && engine().service<engine::AudioMixer>()) // no sound system, no horn
            if (auto* horn = gameObject().getComponent<engine::AudioSource>(); horn && !horn->isPlaying())
                if (engine().random().range(0.f, 10.f) > 9.f) horn->play();
    } else if (speed < startspeed) {
        speed += kSpeedUp * dt;
    }
    b->setVelocity(gameObject().forward() * speed);
    b->setAngularVelocity(glm::vec3(0.f)); // stays straight in its lane after a knock

    CheckLight();
    RotateWheels();
    CheckOutOfRoad();
}

void Vehicle::CheckLight() {
    if (!sky || sky->isNight == nightPrepared) return;
    const bool night = sky->isNight;
    for (auto& l : lights)
        if (l) l->setActive(night);
    nightPrepared = night;
    // The lamp lenses glow through their material's emission ("Lamps", else the body itself).
    auto* lenses = gameObject().child("Lamps");
    auto* renderer = (lenses ? *lenses : gameObject()).getComponent<engine::MeshRenderer>();
    if (renderer) renderer->activeMaterial().setFloat("_EmissionLM", night ? 3.f : 0.f);
}

void Vehicle::RotateWheels() {
    const float degrees = speed * 180.f / wheel_circle_length * time().fixedDeltaTime;
    const glm::quat turn = glm::angleAxis(glm::radians(degrees), glm::vec3(1.f, 0.f, 0.f));
    const bool drawn = pcar_distance < kWheelsDrawn;
    for (auto& w : wheels) {
        if (!w) continue;
        w->transform.localRotation = w->transform.localRotation * turn;
        if (drawn != wheelsDrawn_)
            for (auto* r : w->getComponentsInChildren<engine::MeshRenderer>(true)) r->setEnabled(drawn);
    }
    wheelsDrawn_ = drawn;
}

void Vehicle::CheckOutOfRoad() {
    engine::GameObject* player = playerCar();
    if (!player) return;
    const glm::vec3 at = gameObject().position();
    pcar_distance = at.z - player->position().z;
    if (pcar_distance < kBehind || pcar_distance > kAhead) {
        // The templates' meshes stay loaded for the next spawn; nothing else to release.
        engine().destroy(&gameObject());
        return;
    }
    if (at.y < -0.1f)
        if (auto* b = body()) b->moveTo({at.x, 0.f, at.z}, gameObject().rotation());
}

} // namespace highway
