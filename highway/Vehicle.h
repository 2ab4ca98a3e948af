// A traffic car: a simple self-driving body that holds a cruising speed in its lane,
// brakes for what its forward probe sees (other traffic and the player's car), now and
// then sounds its horn at it, switches its lights with the night, turns its wheels and
// removes itself once it is far from the player.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/data/Reflect.h"

namespace engine {
class AudioSource;
class Rigidbody;
} // namespace engine
namespace world {
class Sky;
}

namespace highway {

// The layers of the player's car and of the traffic; the probe looks for both.
constexpr int kPlayerCarLayer = 8;
constexpr int kTrafficLayer = 9;

class Vehicle : public engine::Component {
public:
    float min_speed = 60.f, max_speed = 90.f;            // km/h on the template, m/s once initialised
    float startspeed = 0.f;                              // m/s: the cruising speed drawn at spawn
    float speed = 0.f;                                   // m/s
    bool signal = false;                                 // has a horn (an AudioSource on this object)
    std::vector<engine::Ref<engine::GameObject>> lights; // shown only at night
    std::vector<engine::Ref<engine::GameObject>> wheels; // turned with the speed; the first gives the size
    float wheel_circle_length = 1.f;                     // m: 3.14 x the first wheel's half height
    float pcar_distance = 0.f;                           // m: own z minus the player car's z
    bool obtacle = false;                                // the probe hit something this step
    uint32_t lm = 0;                                     // layers the forward probe tests
    bool nightPrepared = false;                          // the light state last applied (true: night)
    engine::Ref<class Highway> hw;                       // the stage on "highway", which knows the player's car
    engine::Ref<world::Sky> sky;
    engine::Ref<engine::GameObject> tr; // the car's own placement

    // Called by the highway right after the car is created and placed.
    void Init();
    void fixedUpdate() override;

    // Night lights on or off, and the glow of the lamp lenses ("Lamps"), when night turns day or back.
    void CheckLight();
    void RotateWheels();
    void CheckOutOfRoad();

    static void reflect(engine::Fields<Vehicle>& f) {
        f("min_speed", &Vehicle::min_speed)("max_speed", &Vehicle::max_speed)("signal", &Vehicle::signal)(
            "lights", &Vehicle::lights)("wheels", &Vehicle::wheels);
    }

private:
    bool initialised_ = false;
    bool wheelsDrawn_ = true;
    engine::Rigidbody* body() const;
    engine::GameObject* playerCar() const;
};

} // namespace highway
