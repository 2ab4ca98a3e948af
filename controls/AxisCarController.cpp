#include "controls/AxisCarController.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/prefs/EncryptedStore.h"
#include "vehicle/CarSound.h"
#include "vehicle/Drivetrain.h"

namespace controls {

void AxisCarController::reflect(engine::Fields<AxisCarController>& f) {
    using C = AxisCarController;
    // The base controller's settings first, so a car's data can set them on this one.
    f("maxBrakeTorque", &C::maxBrakeTorque)("handbrakeTorque", &C::handbrakeTorque)("steerSpeed", &C::steerSpeed)(
        "steeringWheel", &C::steeringWheel)("steeringWheelMaxAngle", &C::steeringWheelMaxAngle)(
        "veloLimit", &C::veloLimit)("muffler_vol_in_car", &C::muffler_vol_in_car)(
        "muffler_vol_out_car", &C::muffler_vol_out_car)("isShadow", &C::isShadow);
    f("throttleAxis", &C::throttleAxis)("brakeAxis", &C::brakeAxis)("steerAxis", &C::steerAxis)(
        "handbrakeAxis", &C::handbrakeAxis)("clutchAxis", &C::clutchAxis)("shiftUpButton", &C::shiftUpButton)(
        "shiftDownButton", &C::shiftDownButton)("startEngineButton", &C::startEngineButton)(
        "switchViewButton", &C::switchViewButton)("switchLightButton", &C::switchLightButton);
    f("steerMode", &C::steerMode)("steerK", &C::steerK)("AccelForce", &C::AccelForce);
    f("lightMode", &C::lightMode)("lightMaterials", &C::lightMaterials)("lightMaterials2", &C::lightMaterials2)(
        "LightMaterialsEmissionK", &C::LightMaterialsEmissionK)("LightMaterialsEmissionK2", &C::LightMaterialsEmissionK2)(
        "lightRenderers", &C::lightRenderers)("Spotlight", &C::Spotlight)("SpotlightFar", &C::SpotlightFar)(
        "front_lights", &C::front_lights)("back_lights", &C::back_lights);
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

void AxisCarController::update() {}

void AxisCarController::fixedUpdate() { CarController::fixedUpdate(); }

void AxisCarController::Init() {}

void AxisCarController::GetInput(float& throttle, float& brake, float& steer, float& handbrake, float& clutch,
                                 bool& startEngine, int& targetGear) {
    GetPlayerInput(throttle, brake, steer, handbrake, clutch, startEngine, targetGear);
}

void AxisCarController::GetPlayerInput(float& throttle, float& brake, float& steer, float& handbrake, float& clutch,
                                       bool& startEngine, int& targetGear) {
    throttle = brake = steer = handbrake = clutch = 0.f;
    startEngine = false;
}

void AxisCarController::SetCarLight(bool, bool, bool) {}
void AxisCarController::UpdateLightFromMode() {}
void AxisCarController::SwitchLight() {}
void AxisCarController::SetMeshes(bool, bool) {}
void AxisCarController::CheckMufflerVolume() {}
void AxisCarController::CameraControl() {}
void AxisCarController::SwitchView() {}
void AxisCarController::UpdateRotator() {}
void AxisCarController::finishFlights(float) {}
void AxisCarController::setMirrorCamera(bool) {}

} // namespace controls
