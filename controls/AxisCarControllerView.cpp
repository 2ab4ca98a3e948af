// The car's views: the driver's seat, the fixed outside view and the orbit, with the
// one-second flights between them, and the orbit drag.
#include "controls/AxisCarController.h"

#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/RenderComponents.h"
#include "presentation/ViewBlend.h"
#include "vehicle/CarSound.h"

namespace controls {

namespace {

// CameraControl passes the elapsed seconds to the blend helpers unscaled, so this value only
// decides when a flight's mode ends. Changing it alone does not stretch the blend.
constexpr float kFlightTime = 1.f; // seconds of scene time

void place(engine::GameObject& cam, const glm::vec3& position, const glm::quat& rotation) {
    cam.setPosition(position);
    cam.setRotation(rotation);
}

} // namespace

// Only the mirror's first child is looked at; without a mirror, a child or a camera on it, nothing
// happens.
void AxisCarController::setMirrorCamera(bool on) {
    if (!mirror || mirror->childCount() == 0) return;
    if (auto* c = mirror->child(size_t(0))->getComponent<engine::Camera>()) c->setEnabled(on);
}

// Each accepted request moves one step round the loop seat, outside view, orbit, seat. It only
// starts the flight; CameraControl ends it on a later frame.
void AxisCarController::SwitchView() {
    const float t = float(time().sceneTime);
    NeedSwitchView = false;
    // The exterior parts and outside exhaust volume apply from the first frame of a flight, even
    // the one back to the seat, where finishFlights restores the interior only on arrival.
    auto leaveFor = [&](CameraMode next) {
        SwitchViewTime = t;
        SetMeshes(true, false);
        SetMeshes(false, true);
        if (sc) sc->exhaustVolume = muffler_vol_out_car;
        mode = next;
    };
    switch (mode) {
    case InsideCar:
        leaveFor(FlyOutside);
        setMirrorCamera(false);
        break;
    case Outside: leaveFor(OutSideMoveToRotator); break;
    case Rotator: leaveFor(FlyInside); break;
    default: break; // a request during a flight is dropped
    }
    // Has to follow the mode change, because SetCarLight shows the front and back lights by
    // comparing mode with InsideCar.
    UpdateLightFromMode();
}

// Ends the flight to the outside view or to the seat once it has lasted its second.
void AxisCarController::finishFlights(float t) {
    if (t - SwitchViewTime <= kFlightTime) return;
    if (mode == FlyOutside) {
        SetMeshes(true, false);
        SetMeshes(false, true);
        mode = Outside;
        UpdateLightFromMode();
    } else if (mode == FlyInside) {
        SetMeshes(true, true);
        SetMeshes(false, false);
        mode = InsideCar;
        UpdateLightFromMode();
        if (sc) sc->exhaustVolume = muffler_vol_in_car;
        setMirrorCamera(true);
    }
}

void AxisCarController::CameraControl() {
    if (!cam) return;
    engine::GameObject& c = *cam;
    const float t = float(time().sceneTime);
    // Seconds into the flight: one begun at scene time 12.0 has k = 0.25 at 12.25.
    const float k = t - SwitchViewTime;
    using presentation::blendRotation;
    using presentation::flightPosition;
    switch (mode) {
    case InsideCar:
        // The position snaps to the seat, while the rotation starts from the camera's current one
        // and is blended by a fixed 0.5 per call, independent of frame time.
        if (carcam) place(c, carcam->position(), blendRotation(c.rotation(), carcam->rotation(), 0.5f));
        break;
    case Outside:
        if (CamP2) place(c, CamP2->position(), blendRotation(c.rotation(), CamP2->rotation(), 0.5f));
        break;
    case FlyOutside:
        // This may already set mode to Outside, yet the case still places the camera for this last
        // flight frame; the Outside case takes over on the next call.
        finishFlights(t);
        if (CamP1 && CamP2)
            place(c, flightPosition(CamP1->position(), CamP2->position(), k),
                  blendRotation(CamP1->rotation(), CamP2->rotation(), k));
        break;
    case OutSideMoveToRotator:
        if (CamP2 && camRotator)
            place(c, flightPosition(CamP2->position(), camRotator->position(), k),
                  blendRotation(CamP2->rotation(), camRotator->rotation(), k));
        // Both ends of this flight are outside the car, so meshes, lights and sound need no change
        // here.
        if (k > kFlightTime) mode = Rotator;
        break;
    case Rotator:
        if (camRotator) place(c, camRotator->position(), camRotator->rotation());
        break;
    case FlyInside:
        finishFlights(t);
        if (camRotator && CamP1)
            place(c, flightPosition(camRotator->position(), CamP1->position(), k),
                  blendRotation(camRotator->rotation(), CamP1->rotation(), k));
        break;
    }
}

void AxisCarController::UpdateRotator() {
    if (!camPivot) return;
    const float frame = time().deltaTime;
    if (const engine::Input* in = engine().service<engine::Input>()) {
        // Held keys add a fixed step per frame against the damping below: at 60 frames a second,
        // 0.1 gained and 1/30 lost settles the speed near 3.
        if (in->getKey("W")) dy += 0.1f;
        if (in->getKey("S")) dy -= 0.1f;
        if (in->getKey("A")) dx -= 0.1f;
        if (in->getKey("D")) dx += 0.1f;
        // The fastest finger sets the drag; a flick keeps turning and slows down below.
        for (const engine::Touch& touch : in->touches()) {
            if (std::abs(touch.delta.x) > std::abs(dx)) dx = touch.delta.x;
            if (std::abs(touch.delta.y) > std::abs(dy)) dy = touch.delta.y;
        }
    }
    engine::GameObject& pivot = *camPivot;
    // Multiplying from the left turns about the fixed vertical axis; the tilt below multiplies
    // from the right, about the pivot's own x axis. A dx of 10 turns 70 degrees a second.
    if (std::abs(dx) > 0.001f)
        pivot.setRotation(glm::angleAxis(glm::radians(dx * 7.f * frame), glm::vec3(0, 1, 0)) * pivot.rotation());
    const engine::GameObject* eye = cam ? cam.get() : camRotator.get();
    y = (eye ? eye->position().y : 0.f) - gameObject().position().y;
    // The orbit stays between 1.2 m and 4 m above the car.
    if ((dy < 0.f && y < 4.f) || (dy > 0.f && y > 1.2f))
        pivot.setRotation(pivot.rotation() * glm::angleAxis(glm::radians(-7.f * dy * frame), glm::vec3(1, 0, 0)));
    // With 0.02 s frames each step keeps 96 percent, leaving about 13 percent of the speed after
    // one second.
    dx *= 1.f - 2.f * frame;
    dy *= 1.f - 2.f * frame;
}

} // namespace controls
