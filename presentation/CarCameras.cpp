/*
 * Places a camera about its target in one of four ways picked by mycamera. lateUpdate hands each
 * frame to a single mode method, which reads the target's pose and writes the camera's own.
 * fixedUpdate works at the fixed step instead: it turns changes in the carrying body's velocity
 * into deltaMovement and deltaPitchAngle, which fixedTo applies when dampFixedCamera is set. The
 * mouse angles gathered by followMouse are shared by mouseOrbit and fixedTo.
 */
#include "presentation/CarCameras.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"

namespace presentation {

namespace {

// Turns the short way round. From 350 to 10 the difference of -340 becomes 20, so t = 0.5 gives
// 360 rather than 180; the result is not wrapped back.
float lerpAngle(float a, float b, float t) {
    float d = std::fmod(b - a, 360.f);
    if (d > 180.f) d -= 360.f;
    if (d < -180.f) d += 360.f;
    return a + d * std::clamp(t, 0.f, 1.f);
}

glm::quat euler(float pitch, float yaw, float roll) { return engine::quatFromEulerDegrees({pitch, yaw, roll}); }

// Orientation whose forward (+z) looks along dir with the world's up kept up.
glm::quat lookRotation(const glm::vec3& dir) {
    // A direction of almost no length cannot be normalized, so the answer is no rotation.
    if (glm::length(dir) < 1e-6f) return glm::quat(1, 0, 0, 0);
    const glm::vec3 f = glm::normalize(dir);
    glm::vec3 up(0, 1, 0);
    // Looking nearly straight up or down, the world's up is parallel to the view and gives no
    // sideways axis, so +z takes its place.
    if (std::abs(glm::dot(f, up)) > 0.9999f) up = glm::vec3(0, 0, 1);
    return glm::quatLookAtLH(f, up);
}

// The body that carries an object: its own or the nearest ancestor's (a seat anchor
// moves with the car's body).
const engine::Rigidbody* carryingBody(const engine::GameObject* o) {
    for (; o; o = o->parent())
        if (const auto* b = o->getComponent<engine::Rigidbody>()) return b;
    return nullptr;
}

} // namespace

void CarCameras::reflect(engine::Fields<CarCameras>& f) {
    using C = CarCameras;
    f("mycamera", &C::mycamera)("target", &C::target)("distance", &C::distance)("height", &C::height)(
        "yawAngle", &C::yawAngle)("pitchAngle", &C::pitchAngle)("rotationDamping", &C::rotationDamping)(
        "heightDamping", &C::heightDamping)("dampFixedCamera", &C::dampFixedCamera)(
        "mouseOrbitFixedCamera", &C::mouseOrbitFixedCamera)("xSpeed", &C::xSpeed)("ySpeed", &C::ySpeed)(
        "yMinLimit", &C::yMinLimit)("yMaxLimit", &C::yMaxLimit)("distanceMin", &C::distanceMin)(
        "distanceMax", &C::distanceMax)("mouseDamping", &C::mouseDamping)("x", &C::x)("y", &C::y);
}

void CarCameras::start() {
    // Climbs from the target towards the root and stops at the first CarController. If there is
    // none, cardynamics stays null and fixedUpdate does not work out a turning acceleration.
    for (engine::GameObject* o = target.get(); o && !cardynamics; o = o->parent())
        cardynamics = o->getComponent<vehicle::CarController>();
    rotation = gameObject().rotation();
    startTime_ = time().gameTime;
}

void CarCameras::lateUpdate() {
    if (!target) return;
    const float dt = time().deltaTime;
    switch (mycamera) {
    case SmoothLookAt: smoothLookAt(dt); break;
    case MouseOrbit: mouseOrbit(dt); break;
    case FixedTo: fixedTo(); break;
    case Map: mapView(); break;
    }
}

void CarCameras::smoothLookAt(float dt) {
    engine::GameObject& self = gameObject();
    const glm::vec3 t = target->position();
    wantedYawRotationAngle = engine::yawDegreesFromQuat(target->rotation()) + yawAngle;
    wantedHeight = t.y + height;
    // Covers a share of the remaining angle each frame: a damping of 3 at 0.02 s closes 6 percent
    // of it. lerpAngle limits the share to 1, so a long frame cannot overshoot.
    currentYawRotationAngle =
        lerpAngle(engine::yawDegreesFromQuat(self.rotation()), wantedYawRotationAngle, rotationDamping * dt);
    const float own = self.position().y;
    currentHeight = own + (wantedHeight - own) * std::clamp(heightDamping * dt, 0.f, 1.f);
    glm::vec3 pos = t - euler(0.f, currentYawRotationAngle, 0.f) * glm::vec3(0, 0, 1) * distance;
    // The offset behind the target is level, so the separately damped height replaces its y.
    pos.y = currentHeight;
    self.setPosition(pos);
    // pitchAngle raises the point looked at here and is a distance; in fixedTo the same field is
    // added to an angle.
    self.setRotation(lookRotation(glm::vec3(t.x, t.y + height + pitchAngle, t.z) - pos));
}

void CarCameras::followMouse() {
    const engine::Input* in = engine().service<engine::Input>();
    if (in) {
        x += in->getAxis("Mouse X") * xSpeed;
        y -= in->getAxis("Mouse Y") * ySpeed;
    }
    // Takes off one full turn before the limits apply: -370 becomes -10 and is then clamped.
    if (y < -360.f) y += 360.f;
    if (y > 360.f) y -= 360.f;
    y = std::clamp(y, yMinLimit, yMaxLimit);
}

void CarCameras::mouseOrbit(float dt) {
    engine::GameObject& self = gameObject();
    followMouse();
    // Closes part of the gap between the present rotation and the one the mouse asks for, which
    // makes the view trail the mouse.
    rotation = glm::slerp(self.rotation(), euler(y, x, 0.f), std::clamp(dt * mouseDamping, 0.f, 1.f));
    if (const engine::Input* in = engine().service<engine::Input>())
        distance += in->getAxis("Mouse ScrollWheel") * -5.f;
    distance = std::clamp(distance, distanceMin, distanceMax);
    self.setRotation(rotation);
    // Uses the damped rotation, not the wanted one, so the target stays in the middle of the view
    // while the orbit catches up.
    self.setPosition(target->position() + rotation * glm::vec3(0.f, 0.f, -distance));
}

void CarCameras::fixedTo() {
    engine::GameObject& self = gameObject();
    if (mouseOrbitFixedCamera) followMouse();
    else x = y = 0.f;
    // The target's and the camera's parent's world rotations are read once: each read
    // walks the chain of parents, and this runs for every car every frame.
    const glm::quat targetRotation = target->rotation();
    const engine::GameObject* parent = self.parent();
    const glm::quat parentRotation = parent ? parent->rotation() : glm::quat(1.f, 0.f, 0.f, 0.f);
    const glm::vec3 e = engine::eulerDegreesFromQuat(targetRotation);
    const glm::vec3 lift = target->position() + glm::vec3(0.f, height, 0.f);
    if (dampFixedCamera) {
        const glm::quat wanted = euler(e.x + y + pitchAngle + deltaPitchAngle, e.y + x + yawAngle, e.z);
        // Eases in over the first second after start, then follows the car rigidly.
        const float k = std::clamp(float(time().gameTime - startTime_), 0.f, 1.f);
        // The blend needs the camera's world rotation, composed here from the parent's and the
        // local one, because wanted is a world rotation too.
        const glm::quat own = parent ? parentRotation * self.transform.localRotation : self.transform.localRotation;
        rotation = glm::slerp(own, wanted, k);
    } else {
        // This branch takes neither the mouse angles nor the nod from fixedUpdate.
        rotation = euler(e.x + pitchAngle, e.y + yawAngle, e.z);
    }
    // What setRotation does, with the parent's rotation already at hand.
    self.transform.localRotation = parent ? glm::inverse(parentRotation) * rotation : rotation;
    // The camera's forward as forward() reads it back.
    const glm::quat placed = parent ? parentRotation * self.transform.localRotation : self.transform.localRotation;
    // The rotation has to be settled first, since the position is measured back along this forward
    // direction.
    const glm::vec3 forward = placed * glm::vec3(0.f, 0.f, 1.f);
    if (dampFixedCamera) {
        // Turns deltaMovement from the car's axes into the world's; subtracting it below moves the
        // camera against the acceleration.
        const glm::vec3 headMotion = deltaMovement.z * (targetRotation * glm::vec3(0.f, 0.f, 1.f)) +
                                     deltaMovement.y * (targetRotation * glm::vec3(0.f, 1.f, 0.f)) +
                                     deltaMovement.x * (targetRotation * glm::vec3(1.f, 0.f, 0.f));
        self.setPosition(lift - forward * distance - headMotion);
    } else {
        self.setPosition(lift - forward * distance);
    }
}

void CarCameras::mapView() {
    engine::GameObject& self = gameObject();
    const glm::vec3 t = target->position();
    // Keeps the camera's own height and follows the target in x and z.
    self.setPosition({t.x, self.position().y, t.z});
    glm::vec3 e = engine::eulerDegreesFromQuat(self.rotation());
    // Replaces the yaw alone, so the view turns with the car and ignores its pitch and roll.
    e.y = engine::yawDegreesFromQuat(target->rotation());
    self.setRotation(engine::quatFromEulerDegrees(e));
}

// Head motion: the car's acceleration in its own axes moves the camera against it,
// a few centimetres at most, and nods the view.
void CarCameras::fixedUpdate() {
    if (!dampFixedCamera || !target) return;
    const float dt = time().fixedDeltaTime;
    // The step length is a divisor further down, so a zero step is left out.
    if (dt <= 0.f) return;
    const engine::Rigidbody* body = carryingBody(target.get());
    const glm::quat targetRotation = target->rotation();
    oldVelocity = velocity;
    // Velocity is held in the target's axes, where z is forward; without a carrying body it counts
    // as zero.
    velocity = body ? glm::inverse(targetRotation) * body->velocity() : glm::vec3(0.f);
    deltaVelocity = velocity - oldVelocity;
    if (cardynamics && body) {
        // Lateral acceleration of a car turning at yaw rate w with forward speed v: v w.
        const float yawRate = glm::dot(body->angularVelocity(), targetRotation * glm::vec3(0.f, 1.f, 0.f));
        // A speed of 20 at a yaw rate of 0.5 gives 10.
        centrifugalAccel = cardynamics->speed() * yawRate;
    }
    accel = deltaVelocity / dt + glm::vec3(1.f, 0.f, 0.f) * centrifugalAccel;
    // Worked out afresh each step, not summed. An acceleration of 10 at a step of 0.02 gives 10 *
    // 0.0004 * 5 = 0.02, which stands along z but is cut to 0.01 along x.
    deltaMovement = accel * dt * dt * 5.f;
    deltaMovement.z = std::clamp(deltaMovement.z, -0.2f, 0.2f);
    deltaMovement.y = std::clamp(deltaMovement.y, -0.1f, 0.1f);
    deltaMovement.x = std::clamp(deltaMovement.x, -0.01f, 0.01f);
    // Uses the clamped movement: y = 0.1 and z = -0.2 give 2 + 4 = 6 degrees, held to 5.
    deltaPitchAngle = std::clamp(20.f * deltaMovement.y - 20.f * deltaMovement.z, -5.f, 5.f);
}

} // namespace presentation
