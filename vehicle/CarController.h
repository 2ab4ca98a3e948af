// The base car controller: once per frame it asks GetInput for the driver's inputs
// (a player or AI controller derives from it), handles gear requests and the
// automatic gearbox, and in every physics step turns the inputs into engine, wheel,
// brake, steering and aero forces on the car's rigid body.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/data/Reflect.h"

namespace engine {
class Rigidbody;
class PhysicsWorld;
} // namespace engine

namespace vehicle {

class AeroDrag;
struct Axle;
class Axles;
class CarSound;
class Drivetrain;
class Wheel;

class CarController : public engine::Component {
public:
    float maxBrakeTorque = 2400.f;                 // N m over all wheels at full brake
    float handbrakeTorque = 1800.f;                // N m on the handbrake axle
    float steerSpeed = 3.f;                        // 1/s: how fast the steering follows its input
    engine::Ref<engine::GameObject> steeringWheel; // the wheel in the cabin
    float steeringWheelMaxAngle = 450.f;           // degrees of the cabin wheel at full lock
    float veloLimit = 0.f;                         // km/h: throttle cut at or above; 0 no limit
    float muffler_vol_in_car = 0.4f;               // exhaust volume heard inside the car
    float muffler_vol_out_car = 0.8f;              // and outside
    bool isShadow = false;                         // shown only, driven by someone else

    static void reflect(engine::Fields<CarController>& f) {
        using C = CarController;
        f("maxBrakeTorque", &C::maxBrakeTorque)("handbrakeTorque", &C::handbrakeTorque)("steerSpeed", &C::steerSpeed)(
            "steeringWheel", &C::steeringWheel)("steeringWheelMaxAngle", &C::steeringWheelMaxAngle)(
            "veloLimit", &C::veloLimit)("muffler_vol_in_car", &C::muffler_vol_in_car)(
            "muffler_vol_out_car", &C::muffler_vol_out_car)("isShadow", &C::isShadow);
    }

    void start() override;
    void update() override;      // the per-frame part: inputs and gear requests
    void fixedUpdate() override; // the physics step of the car
    void lateUpdate() override;  // the visual wheels and the cabin's wheel, once a frame

    // The driver's inputs for this frame. targetGear comes in as the current gear.
    virtual void GetInput(float& throttle, float& brake, float& steer, float& handbrake, float& clutch,
                          bool& startEngine, int& targetGear);
    // Sets the exhaust level for where the listener is; the player controller knows.
    virtual void CheckMufflerVolume();

    // Copies the car's settings (brakes, steering, limits, exhaust levels) from another
    // controller, as when a different driver takes over the same car.
    void copySettingsFrom(const CarController& other);

    float speed() const;            // m/s along the car's forward axis
    float drivenWheelSpeed() const; // rad/s, mean over the driven wheels by their torque share
    float speedKmh() const { return speed() * 3.6f; }

    Drivetrain* drivetrain() const { return drivetrain_; }
    Axles* axles() const { return axles_; }
    engine::Rigidbody* body() const { return body_; }
    CarSound* sound() const { return sound_; }

    // --- inputs as last queried ---
    float throttle = 0.f, brake = 0.f, steer = 0.f, handbrake = 0.f, clutchInput = 0.f;
    bool startEngine = false;
    bool acceleratorKey = false, brakeKey = false;
    float steerAngle = 0.f; // -1..1 steering position the wheels follow
    bool reversing = false; // automatic reverse: throttle and brake swapped

    // Rollers under the driven wheels: while set, those wheels turn at this speed
    // (rad/s) whatever the engine does, and the torque reaching them is measured.
    bool onDyno = false;
    float dynoWheelSpeed = 0.f;  // rad/s
    float dynoWheelTorque = 0.f; // N m at the driven wheels last step

protected:
    void findParts();
    void refreshSlots();
    void stepWheels(float dt);
    void poseWheels();

    // Each wheel with its axle and its share of the drive torque, refreshed every step
    // into the same storage.
    struct Slot {
        Wheel* wheel;
        Axle* axle;
        float share;
    };
    std::vector<Slot> slots_; // at most kMaxWheels
    float shareSum_ = 0.f;
    bool reportedWheelLimit_ = false;
    // The frame whose physics steps last moved the car: its lateUpdate poses what is
    // seen. Only in that same frame, before anything is freed, are the slots current.
    int64_t steppedFrame_ = -1;

    Drivetrain* drivetrain_ = nullptr;
    Axles* axles_ = nullptr;
    engine::Rigidbody* body_ = nullptr;
    CarSound* sound_ = nullptr;
    AeroDrag* aero_ = nullptr;
    engine::PhysicsWorld* world_ = nullptr;
};

// Puts a driver of type T at the wheel of a car that has not started yet: T takes the
// car's controller settings and the old controller is switched off and destroyed.
template <class T>
T& replaceController(engine::GameObject& car) {
    CarController* old = car.getComponent<CarController>();
    T& driver = car.addComponent<T>();
    if (old && old != &driver) {
        driver.copySettingsFrom(*old);
        old->setEnabled(false);
        car.engine().destroy(old);
    }
    return driver;
}

} // namespace vehicle
