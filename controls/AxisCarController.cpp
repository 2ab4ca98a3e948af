#include "controls/AxisCarController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/prefs/EncryptedStore.h"
#include "presentation/HeadLamps.h"
#include "vehicle/Axles.h"
#include "vehicle/CarSound.h"
#include "vehicle/Drivetrain.h"
#include "vehicle/Wheel.h"

namespace controls {

void AxisCarController::reflect(engine::Fields<AxisCarController>& f) {
    using C = AxisCarController;
    // The base controller's settings first, so a car's data can set them on this one.
    f("maxBrakeTorque", &C::maxBrakeTorque)("handbrakeTorque", &C::handbrakeTorque)("steerSpeed", &C::steerSpeed)(
        "steeringWheel", &C::steeringWheel)("steeringWheelMaxAngle", &C::steeringWheelMaxAngle)(
        "veloLimit", &C::veloLimit)("muffler_vol_in_car", &C::muffler_vol_in_car)(
        "muffler_vol_out_car", &C::muffler_vol_out_car)("isShadow", &C::isShadow);
    f("throttleAxis", &C::throttleAxis)("brakeAxis", &C::brakeAxis)("steerAxis", &C::steerAxis)(
        "steerKeysAxis", &C::steerKeysAxis)("handbrakeAxis", &C::handbrakeAxis)("clutchAxis", &C::clutchAxis)(
        "shiftUpButton", &C::shiftUpButton)("shiftDownButton", &C::shiftDownButton)(
        "startEngineButton", &C::startEngineButton)("switchViewButton", &C::switchViewButton)("switchLightButton",
                                                                                              &C::switchLightButton);
    f("steerMode", &C::steerMode)("steerK", &C::steerK)("AccelForce", &C::AccelForce)("keySteerInPerSecond",
                                                                                      &C::keySteerInPerSecond)(
        "keySteerOutPerSecond", &C::keySteerOutPerSecond)("digitalSteerLateralAccel", &C::digitalSteerLateralAccel);
    f("lightMode", &C::lightMode)("lightMaterials", &C::lightMaterials)("lightMaterials2", &C::lightMaterials2)(
        "LightMaterialsEmissionK", &C::LightMaterialsEmissionK)("LightMaterialsEmissionK2",
                                                                &C::LightMaterialsEmissionK2)(
        "lightRenderers", &C::lightRenderers)("front_lights", &C::front_lights)("back_lights", &C::back_lights);
    f("Inside_meshes", &C::Inside_meshes)("Outside_meshes", &C::Outside_meshes)("Inside_Object", &C::Inside_Object)(
        "OutSide_Object", &C::OutSide_Object);
    f("mode", &C::mode)("cam", &C::cam)("carcam", &C::carcam)("camRotator", &C::camRotator)("camPivot", &C::camPivot)(
        "CamP1", &C::CamP1)("CamP2", &C::CamP2)("mirror", &C::mirror);
}

void AxisCarController::start() {
    auto& store = engine().securePrefs();
    AccelForce = store.getFloat("steering", 1.f);
    useHands = store.getBool("hands", true);
    isPlayable = engine().find("GameControl") != nullptr;
    camOff = engine().sceneName() == "menu";
    tr = &gameObject();
    CarController::start();
    sc = sound();
    NewGear = -2;
}

namespace {

float moveTowards(float from, float to, float by) {
    return from < to ? std::min(from + by, to) : std::max(from - by, to);
}

// Mid-point of an axle's wheels in world space; false without wheels.
bool axleCentre(const vehicle::Axle& axle, glm::vec3& at) {
    const std::vector<vehicle::Wheel*> wheels = axle.wheels();
    if (wheels.empty()) return false;
    at = glm::vec3(0.f);
    for (const vehicle::Wheel* w : wheels) at += w->gameObject().position();
    at /= float(wheels.size());
    return true;
}

} // namespace

float AxisCarController::digitalSteerLock() const {
    const vehicle::Axles* set = axles();
    const float v = std::abs(speed());
    if (!set || set->frontAxle.maxSteerAngle <= 0.f || digitalSteerLateralAccel <= 0.f || v <= 0.f) return 1.f;
    glm::vec3 front, rear;
    if (!axleCentre(set->frontAxle, front) || !axleCentre(set->rearAxle, rear)) return 1.f;
    const float wheelbase = std::abs(glm::dot(front - rear, gameObject().forward()));
    if (wheelbase <= 0.f) return 1.f;
    // A car turning on wheels steered by d at speed v pulls v^2 tan(d) / wheelbase sideways.
    const float allowed = std::atan(digitalSteerLateralAccel * wheelbase / (v * v));
    return std::min(1.f, allowed / glm::radians(set->frontAxle.maxSteerAngle));
}

void AxisCarController::update() {
    // The steering keys ramp before the frame's input query reads them; letting go or
    // turning the other way first runs back towards straight.
    const float frame = time().deltaTime;
    const engine::Input* in = engine().service<engine::Input>();
    const float keys = in ? in->getAxisRaw(steerKeysAxis) : 0.f;
    const bool holding = keys != 0.f && keys * keySteer >= 0.f;
    keySteer = holding ? moveTowards(keySteer, keys, keySteerInPerSecond * frame)
                       : moveTowards(keySteer, 0.f, keySteerOutPerSecond * frame);

    if (isPlayable) {
        CarController::update();
        if (!camOff) CameraControl();
    } else {
        // No game control in the scene: nobody asks for inputs, the car stands braked.
        if (NeedSwitchView && !isShadow) SwitchView();
        acceleratorKey = false;
        brake_pedal = true;
    }

    // The steer buttons ramp in over 2.5 s and let go within 1 s.
    si_left = left_pressed ? std::min(si_left + 0.4f * frame, 1.f) : std::max(si_left - frame, 0.f);
    si_right = right_pressed ? std::min(si_right + 0.4f * frame, 1.f) : std::max(si_right - frame, 0.f);

    if (mode == Rotator && !isShadow) UpdateRotator();
}

void AxisCarController::fixedUpdate() { CarController::fixedUpdate(); }

void AxisCarController::Init() {
    mode = InsideCar;
    if (engine().sceneName() == "menu") NeedSwitchView = true;
    dt = drivetrain();
    sens = engine().securePrefs().getFloat("SENS", 1.f);
    SetMeshes(true, true);
    SetMeshes(false, false);
    SetCarLight(false, false, false);
    cam = engine().find("Cam");
    if (engine().find("GameControl")) {
        engine::GameObject& car = gameObject();
        carcam = car.find("Cameras/CarCam");
        camRotator = car.find("CamPivot/CamRotator");
        camPivot = car.find("CamPivot");
        if (!carcam || !camRotator || !camPivot)
            engine::logWarning("AxisCarController.Init: " + car.name + " lacks a camera anchor");
    }
}

void AxisCarController::GetInput(float& throttle, float& brake, float& steer, float& handbrake, float& clutch,
                                 bool& startEngine, int& targetGear) {
    GetPlayerInput(throttle, brake, steer, handbrake, clutch, startEngine, targetGear);
}

// One input query for every platform. The on-screen controls' requests come first, as on
// the phone; the named axes and buttons of input.json (keyboard, gamepad) add to them:
//  - throttle and brake: a held pedal gives 1; otherwise the smoothed "Throttle" and
//    "Brake" axes (triggers, W/S, arrows), the keyboard's throttle only below the rev
//    limit; veloLimit cuts any throttle;
//  - steering: by steerMode from the wheel, the tilt or the steer buttons; while the
//    "Horizontal" axis (the stick) reads anything but 0 it steers instead, full axis
//    being full lock times steerK, and after it the ramped "SteerKeys" (A/D, arrows,
//    D-pad); steer buttons and keys only reach the lock digitalSteerLock allows;
//  - handbrake and starter: the "Handbrake" axis or the panel's handbrakeInput, the
//    "StartEngine" button or the panel's start_engine;
//  - gears by "ShiftUp"/"ShiftDown", the lever's choice, the panel's gear step and the
//    gear buttons ("reverse", "neutral", "first".."sixth"): held, as a lever, with the
//    H-shifter; pressed once to pick a gear with any other manual gearbox;
//    "SwitchView" and "SwitchLight" raise the panel's requests.
// A phone without keyboard or gamepad reads 0 on every axis and so gets exactly the
// touch behaviour.
void AxisCarController::GetPlayerInput(float& throttle, float& brake, float& steer, float& handbrake, float& clutch,
                                       bool& startEngine, int& targetGear) {
    if (!dt) dt = drivetrain();
    const engine::Input* in = engine().service<engine::Input>();
    auto axis = [in](const std::string& name) { return in ? in->getAxis(name) : 0.f; };
    auto axisRaw = [in](const std::string& name) { return in ? in->getAxisRaw(name) : 0.f; };
    auto held = [in](const std::string& name) { return in && in->getButton(name); };
    auto pressed = [in](const std::string& name) { return in && in->getButtonDown(name); };

    const bool limited = veloLimit > 0.f && speedKmh() >= veloLimit;
    if (dt) targetGear = dt->gear;

    brake = brake_pedal ? 1.f : std::clamp(axis(brakeAxis), 0.f, 1.f);
    throttle = throttle_pedal && !limited ? 1.f : 0.f;
    if (!throttle_pedal && !limited && (!dt || dt->rpm < dt->revLimit))
        throttle = std::clamp(axis(throttleAxis), 0.f, 1.f);

    const float gain = steerK * 2.f * AccelForce;
    switch (steerMode) {
    case smHyro:
        si = in ? in->acceleration().x : 0.f;
        steer = si * gain;
        break;
    case smRule: steer = si * gain; break;
    case smButtons: steer = std::clamp((si_right - si_left) * gain, -1.f, 1.f) * digitalSteerLock(); break;
    }
    if (const float stick = axis(steerAxis); stick != 0.f) steer = stick * steerK;
    else if (keySteer != 0.f) steer = std::clamp(keySteer * steerK, -1.f, 1.f) * digitalSteerLock();

    const bool shiftUp = pressed(shiftUpButton), shiftDown = pressed(shiftDownButton);
    if (shiftUp) ++targetGear;
    if (shiftDown) --targetGear;
    if (NewGear != -2) targetGear = NewGear;

    // The panel's handbrake and key hold their request between frames, so the pull
    // does not depend on whether the panel's physics step runs before the car's.
    handbrake = std::max(axisRaw(handbrakeAxis), handbrakeInput);
    clutch = axisRaw(clutchAxis);
    startEngine = held(startEngineButton) || start_engine;

    if (gearDelta != 0) {
        targetGear = (dt ? dt->gear : targetGear) + gearDelta;
        gearDelta = 0;
        keyGear = -2;
    }
    if (shiftUp || shiftDown) keyGear = -2;

    if (pressed(switchViewButton)) NeedSwitchView = true;
    if (pressed(switchLightButton)) NeedSwitchLight = true;
    if (NeedSwitchView && !isShadow) SwitchView();
    if (NeedSwitchLight) {
        NeedSwitchLight = false;
        if (!isShadow) SwitchLight();
    }

    if (!dt || isShadow) return;
    // Gear buttons by gear index: 0 reverse, 1 neutral, 2 first ... 7 sixth.
    static const char* const kGears[] = {"reverse", "neutral", "first", "second", "third", "fourth", "fifth", "sixth"};
    if (dt->hShifter) {
        // A lever: the gear of the held button, reverse before all, neutral when none is held.
        targetGear = 1;
        for (int g = 0; g < 8; ++g)
            if (held(kGears[g])) {
                targetGear = g;
                break;
            }
        return;
    }
    if (dt->automatic) {
        keyGear = -2;
        return;
    }
    // Any other manual gearbox: a press picks the gear, which stays requested until the
    // box is in it (a change under way finishes first), replacing the lever's choice.
    for (int g = 0; g < 8 && g <= dt->lastGear(); ++g)
        if (pressed(kGears[g])) {
            keyGear = g;
            NewGear = -2;
            break;
        }
    if (keyGear == dt->gear) keyGear = -2;
    if (keyGear != -2) targetGear = keyGear;
}

void AxisCarController::SetCarLight(bool dash, bool near, bool far) {
    for (auto& r : lightMaterials)
        if (r) r->material.emission = dash ? LightMaterialsEmissionK : 0.f;
    for (auto& r : lightMaterials2)
        if (r) r->material.emission = dash ? LightMaterialsEmissionK2 : 0.f;
    for (auto& o : lightRenderers)
        if (o) o->setActive(dash);
    if (auto* lamps = gameObject().getComponent<presentation::HeadLamps>()) lamps->show(near, far);
    const bool outside = mode != InsideCar;
    for (auto* list : {&front_lights, &back_lights})
        for (auto& o : *list)
            if (o) o->setActive(outside);
}

void AxisCarController::UpdateLightFromMode() {
    switch (lightMode) {
    case 1: SetCarLight(true, false, false); break;
    case 2: SetCarLight(true, true, false); break;
    case 3: SetCarLight(true, false, true); break;
    default: SetCarLight(false, false, false); break;
    }
}

void AxisCarController::SwitchLight() {
    lightMode = (lightMode + 1) % 4;
    UpdateLightFromMode();
}

void AxisCarController::SetMeshes(bool Inside, bool enabled) {
    for (auto& r : Inside ? Inside_meshes : Outside_meshes)
        if (r) r->setEnabled(enabled);
    for (auto& o : Inside ? Inside_Object : OutSide_Object)
        if (o) o->setActive(enabled);
}

void AxisCarController::CheckMufflerVolume() {
    if (!sc) sc = sound();
    if (sc) sc->exhaustVolume = mode != InsideCar ? muffler_vol_out_car : muffler_vol_in_car;
}

} // namespace controls
