// Places a camera, or a camera anchor, relative to a car: a smooth chase from behind,
// a mouse orbit, a view fixed to the car (optionally with head motion from the car's
// accelerations) or a top-down map view that follows the car's yaw.
#pragma once
#include <string_view>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/data/Reflect.h"
#include "vehicle/CarController.h"

namespace presentation {

class CarCameras : public engine::Component {
public:
    enum Cameras { SmoothLookAt = 0, MouseOrbit = 1, FixedTo = 2, Map = 3 };

    Cameras mycamera = SmoothLookAt;               // the view this camera gives
    engine::Ref<engine::GameObject> target;        // the followed car, or an anchor on it
    vehicle::CarController* cardynamics = nullptr; // the target's vehicle (its own or its car's), taken at start

    float distance = 10.f, height = 2.5f;             // metres
    float yawAngle = 0.f, pitchAngle = -2.5f;         // degrees
    float rotationDamping = 3.f, heightDamping = 2.f; // 1/s, smooth look-at
    bool dampFixedCamera = false;                     // FixedTo: head motion from the car's accelerations
    bool mouseOrbitFixedCamera = false;               // FixedTo: the mouse turns the view

    // MouseOrbit: degrees per unit of mouse axis, pitch limits in degrees, zoom range in metres.
    float xSpeed = 10.f, ySpeed = 10.f;
    float yMinLimit = -20.f, yMaxLimit = 80.f;
    float distanceMin = 4.f, distanceMax = 30.f;
    float mouseDamping = 10.f; // 1/s: how fast the orbit view follows the mouse
    float x = 0.f, y = 0.f;    // orbit yaw and pitch, degrees

    // Working values.
    float currentYawRotationAngle = 0.f, wantedYawRotationAngle = 0.f;
    float currentHeight = 0.f, wantedHeight = 0.f;
    float deltaPitchAngle = 0.f; // degrees of head nod
    glm::vec3 deltaMovement{0.f}, oldVelocity{0.f}, deltaVelocity{0.f}, velocity{0.f}, accel{0.f};
    float centrifugalAccel = 0.f; // m/s^2 towards the inside of the turn, along the car's x
    glm::quat rotation{1.f, 0.f, 0.f, 0.f};

    static void reflect(engine::Fields<CarCameras>& f);

    void start() override;
    void lateUpdate() override;
    void fixedUpdate() override;

private:
    void smoothLookAt(float dt);
    void mouseOrbit(float dt);
    void fixedTo();
    void mapView();
    void followMouse(); // orbit angles from the mouse axes, y wrapped once and clamped
    double startTime_ = 0.0;
};

inline std::vector<std::string_view> enumNames(CarCameras::Cameras) {
    return {"SmoothLookAt", "MouseOrbit", "FixedTo", "Map"};
}

} // namespace presentation
