// The on-screen control panel of a driving scene, on the scene object "Control": it
// lays out the elements of the player's control scheme, hides the rest, and turns
// element presses into requests on the player car controller, which reads them once
// per frame. Its single-step operations are meant for interface buttons.
#pragma once
#include <string>
#include <vector>

#include "controls/ControlScheme.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/data/Reflect.h"
#include "engine/widgets/UiEvent.h"

namespace controls {

class AxisCarController;

} // namespace controls

namespace vehicle {
class CarController;
class Drivetrain;
}

namespace controls {

class Control : public engine::Component {
public:
    enum ControlActionType {
        caDown = 0,    // the element was touched
        caUp = 1,      // the touch was released
        caPressed = 2, // still held: repeated once per physics step
    };

    // --- set in the scene data ---
    std::vector<ControlScheme> shemes;     // six schemes, indices 0 to 5
    bool online = false;                   // only an online panel shows the chat element
    engine::Ref<engine::GameObject> input; // the chat text-entry field
    // What leaving and the tow truck set off beyond the panel. The game control wires
    // them (the fade into the menu and the ad; the tow-truck offer's message box; the
    // tow paid with an ad, or free while ads are off); scene data may add calls.
    engine::UiEvent<> onExitGame;
    engine::UiEvent<> onTowTruckOffer;
    engine::UiEvent<> onTowTruck;

    // --- state ---
    int ActiveSchemeIndex = 3;                 // saved: the scheme in shemes now shown
    engine::Ref<engine::GameObject> playerCar; // handed over by the game control
    engine::Ref<controls::AxisCarController> ax;
    engine::Ref<vehicle::Drivetrain> dt;
    float steering = 0.33f;                 // wheel sensitivity
    float max_rule_angle = 0.f;             // degrees: the car's steering-wheel model at full lock
    engine::Ref<vehicle::CarController> sw; // holds the car's steering-wheel model
    bool awake = false;                     // saved settings read
    float opacity = 0.3f;                   // resting opacity of the elements
    int active = 0;                         // 1 while the controls are live
    float lastChatEnterTime = 0.f;          // game time of the last chat entry
    int hide_evacuator_message = 0;         // saved: above 0 the tow-truck offer goes ahead without its message box

    static void reflect(engine::Fields<Control>& f) {
        f("shemes", &Control::shemes)("online", &Control::online)("input", &Control::input)(
            "onExitGame", &Control::onExitGame)("onTowTruckOffer", &Control::onTowTruckOffer)("onTowTruck",
                                                                                              &Control::onTowTruck);
    }

    // Reads the saved settings once per scene load and makes the panel live.
    void Activate();
    void LoadSteering();
    // Activates if needed, finds the car, lays out every element of the active scheme,
    // then initialises the player car controller. Called once the player's car exists.
    void LoadElementsForGame();
    // Takes the player controller and drivetrain of the car the game control handed over.
    void InitAx();

    // An element's action as a request on the player car controller.
    void CallAction(ControlElement::ceType element, ControlActionType action);
    void AcceleratorPressed(ControlActionType action);
    void BrakePressed(ControlActionType action);

    // Saves the choice; the scheme is laid out at the next scene load.
    void SetActiveSchemeIndex(int index);
    void SetAutoGearbox();
    void SetScreenSteering();
    void SetHyroSteering();
    void SetButtonsSteering();
    void Steer(float ruleAngle); // degrees of the on-screen wheel
    void StopSteer();
    void SetIgnitionKey(bool key);
    void SwitchGear(int gearDelta);
    void SwitchCamera();
    void SwitchLight();
    // Raises onExitGame (the game control fades out into the menu, then lets the ad
    // scheduler show an ad if one is due); with nothing wired, loads the menu at once.
    void ExitGame();
    // Restarts the fade-in of every element among the panel's direct children.
    void UpdateElementsLoadTime();
    void ActivateOnline();

    // The tow truck: raises onTowTruckOffer (the offer's message box), or, with the
    // saved hide_evacuator_message above 0, goes straight to StartEvacuateAdwareTask.
    void Evacuate();
    // Raises onTowTruck: the tow paid for with an ad, then the car put back on the road.
    void StartEvacuateAdwareTask();

    // The scheme the layout uses: the active index, or the default scheme when the
    // saved index lies outside the list; nullptr without schemes.
    const ControlScheme* activeScheme() const;
    // Current rotation of the car's steering-wheel model, degrees, positive clockwise.
    float steeringWheelRotation() const;

private:
    double now() const;
};

} // namespace controls
