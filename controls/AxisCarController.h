// The player's car controller: turns what the on-screen controls leave on it (pedals,
// steering value, steer buttons, gear step, gear-lever choice, view and light requests),
// the device's tilt, and the named input axes and buttons into the car's inputs. It
// also owns the car's light modes, the interior/exterior switch and the camera views.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/data/Reflect.h"
#include "engine/render/RenderComponents.h"
#include "vehicle/CarController.h"

namespace vehicle {
class CarSound;
class Drivetrain;
} // namespace vehicle

namespace controls {

class AxisCarController : public vehicle::CarController {
public:
    enum SteerMode { smHyro = 0, smRule = 1, smButtons = 2 };
    enum CameraMode {
        InsideCar = 0,
        FlyOutside = 1,
        Outside = 2,
        OutSideMoveToRotator = 3,
        Rotator = 4,
        FlyInside = 5,
    };

    // --- names of the input axes and buttons ---
    std::string throttleAxis = "Throttle";
    std::string brakeAxis = "Brake";
    std::string steerAxis = "Horizontal";    // analogue: the gamepad's stick
    std::string steerKeysAxis = "SteerKeys"; // on/off: keys and the D-pad, right positive
    std::string handbrakeAxis = "Handbrake";
    std::string clutchAxis = "Clutch";
    std::string shiftUpButton = "ShiftUp";
    std::string shiftDownButton = "ShiftDown";
    std::string startEngineButton = "StartEngine";
    // Keyboard and gamepad stand-ins for the camera and light buttons of the panel.
    std::string switchViewButton = "SwitchView";
    std::string switchLightButton = "SwitchLight";

    // --- requests left by the on-screen controls, consumed by the next input query ---
    bool throttle_pedal = false, brake_pedal = false; // pedal held
    bool left_pressed = false, right_pressed = false; // steer button held
    float si = 0.f;                                   // steering value from the wheel (-1..1) or the tilt
    int gearDelta = 0;                                // pending gear step, 0 none; applied once
    int NewGear = -2;                                 // gear chosen on the lever, -2 none; requested every frame
    bool NeedSwitchView = false;                      // next view on the next input query
    bool NeedSwitchLight = false;                     // next light mode on the next input query
    // Held handbrake (0 or 1) and ignition key of the panel. They hold until the element
    // lets go; the input query adds them to the "Handbrake" axis and "StartEngine" button.
    float handbrakeInput = 0.f;
    bool start_engine = false;

    SteerMode steerMode = smHyro;        // steering by tilt (smHyro), wheel (smRule) or buttons
    float steerK = 1.f;                  // steering gain of this car
    float AccelForce = 1.f;              // steering sensitivity, saved "steering"
    float si_left = 0.f, si_right = 0.f; // ramped steer buttons, 0..1
    // On/off steering (keys, D-pad) ramps in and out, and like the panel's steer buttons
    // it may only turn the wheels as far as gives a held key this sideways pull at the
    // car's speed, so a tap at highway speed is a lane change and a held key at walking
    // pace is still full lock.
    float keySteerInPerSecond = 5.f;       // share of the available lock gained per second held
    float keySteerOutPerSecond = 5.f;      // share lost per second once let go
    float digitalSteerLateralAccel = 10.f; // m/s^2: the sideways pull a held key asks for at most
    float keySteer = 0.f;                  // ramped keys, -1..1
    int keyGear = -2;                      // gear picked by a gear key, -2 none; held until reached
    // veloLimit (km/h, 0 no limit), muffler_vol_in_car and muffler_vol_out_car come
    // from the base controller.

    vehicle::Drivetrain* dt = nullptr; // the car's drivetrain, taken at Init

    // --- lights ---
    int lightMode = 0; // 0 off, 1 lamp glow, 2 glow and near beam, 3 glow and far beam
    // Lamp meshes whose material's "_EmissionLM" follows the glow.
    std::vector<engine::Ref<engine::MeshRenderer>> lightMaterials, lightMaterials2;
    float LightMaterialsEmissionK = 1.f, LightMaterialsEmissionK2 = 1.f;    // emission when lit
    std::vector<engine::Ref<engine::GameObject>> lightRenderers;            // glow objects
    std::vector<engine::Ref<engine::GameObject>> front_lights, back_lights; // shown only from outside

    // --- interior and exterior parts of the model ---
    std::vector<engine::Ref<engine::MeshRenderer>> Inside_meshes, Outside_meshes;
    std::vector<engine::Ref<engine::GameObject>> Inside_Object, OutSide_Object;

    // --- views ---
    CameraMode mode = InsideCar;
    engine::Ref<engine::GameObject> cam;        // the scene's main camera "Cam"
    engine::Ref<engine::GameObject> carcam;     // driver's seat anchor "Cameras/CarCam"
    engine::Ref<engine::GameObject> camRotator; // orbit anchor "CamPivot/CamRotator"
    engine::Ref<engine::GameObject> camPivot;   // orbit pivot "CamPivot"
    engine::Ref<engine::GameObject> CamP1;      // start and end of the flights to and from the seat
    engine::Ref<engine::GameObject> CamP2;      // the fixed outside view
    float SwitchViewTime = 0.f;                 // scene time the current flight began
    engine::Ref<engine::GameObject> mirror;     // rear-view mirror; its first child has the camera
    float dx = 0.f, dy = 0.f;                   // orbit drag speeds
    float y = 0.f;                              // camera height above the car

    vehicle::CarSound* sc = nullptr;  // the car's sound controller
    bool isPlayable = false;          // the scene has a "GameControl"
    bool camOff = false;              // the scene is "menu": the camera is not placed
    engine::GameObject* tr = nullptr; // the car itself

    float sens = 1.f;     // saved "SENS", read at Init
    bool useHands = true; // saved "hands", read at start

    static void reflect(engine::Fields<AxisCarController>& f);

    void start() override;
    void update() override;
    void fixedUpdate() override;

    // Prepares the car for the scene: interior shown, lights off, camera anchors found.
    void Init();

    void GetInput(float& throttle, float& brake, float& steer, float& handbrake, float& clutch, bool& startEngine,
                  int& targetGear) override;
    void GetPlayerInput(float& throttle, float& brake, float& steer, float& handbrake, float& clutch, bool& startEngine,
                        int& targetGear);

    // The share of full lock that on/off steering may use at the car's speed: 1 at a
    // standstill, then as much as keeps the sideways pull at digitalSteerLateralAccel.
    float digitalSteerLock() const;

    void SetCarLight(bool dash, bool near, bool far);
    void UpdateLightFromMode();
    void SwitchLight(); // next light mode, 3 wraps to 0
    void SetMeshes(bool Inside, bool enabled);
    void CheckMufflerVolume() override;

    void CameraControl(); // places the main camera for the current view
    void SwitchView();    // carries out a view request
    void UpdateRotator(); // orbit drag in Rotator mode

private:
    void finishFlights(float t);
    void setMirrorCamera(bool on);
};

inline std::vector<std::string_view> enumNames(AxisCarController::SteerMode) {
    return {"smHyro", "smRule", "smButtons"};
}
inline std::vector<std::string_view> enumNames(AxisCarController::CameraMode) {
    return {"InsideCar", "FlyOutside", "Outside", "OutSideMoveToRotator", "Rotator", "FlyInside"};
}

} // namespace controls
