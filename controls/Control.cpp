/*
 * Connects the on-screen panel to the player's car: it loads the saved settings, picks the control
 * scheme and turns element events into requests left on the car controller. LoadElementsForGame
 * sets this up in order: settings, car lookup, gearbox choice, element layout, then the
 * controller's Init. Pedal, steering, gear, view and light calls only set fields, which the car
 * acts on in its own update and input query. Leaving the game and the tow truck go out as events
 * to whatever is wired to them.
 */
#include "controls/Control.h"

#include "controls/AxisCarController.h"
#include "controls/ControlEventHandler.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/EncryptedStore.h"
#include "vehicle/Drivetrain.h"

namespace controls {

namespace {
constexpr int kDefaultScheme = 3;
}

double Control::now() const { return time().gameTime; }

// The awake flag makes repeated calls harmless: the saved settings are read once, and later calls
// keep the values in memory.
void Control::Activate() {
    if (awake) return;
    active = 1;
    auto& store = engine().securePrefs();
    opacity = store.getFloat("opacity", 0.3f);
    ActiveSchemeIndex = store.getInt("ActiveSchemeIndex", kDefaultScheme);
    hide_evacuator_message = store.getInt("hide_evacuator_message", 0);
    LoadSteering();
    lastChatEnterTime = float(now());
    awake = true;
}

// Sets only the panel's copy; the car reads the same saved key into AccelForce in its own start.
void Control::LoadSteering() { steering = engine().securePrefs().getFloat("steering", 0.33f); }

void Control::LoadElementsForGame() {
    if (!awake) Activate();
    // Must come first, since the gearbox choice, the wheel limit and Init below use ax and dt.
    // Both are null without a car, which each step checks.
    InitAx();
    // A scheme that gives the player gear controls shifts by hand (its automatic marker,
    // if any, switches the automatic back on below); one without keeps the car's own box.
    if (const ControlScheme* scheme = activeScheme(); scheme && dt)
        for (const ControlElement& e : scheme->element)
            if (e.type == ControlElement::ceGearBoxUp || e.type == ControlElement::ceGearBoxDown ||
                e.type == ControlElement::ceGearboxAll)
                dt->automatic = false;
    sw = ax.get();
    if (sw) max_rule_angle = sw->steeringWheelMaxAngle;
    else engine::logWarning("Control: no player car controller, the wheel has no limit");
    if (shemes.empty()) engine::logWarning("Control: no control schemes, every element stays hidden");
    else if (ActiveSchemeIndex < 0 || ActiveSchemeIndex >= int(shemes.size()))
        engine::logWarning("Control: saved scheme " + std::to_string(ActiveSchemeIndex) +
                           " is not in the list, laying out the default one");

    // Laying out may switch objects on and off; walk a copy of the child list.
    std::vector<engine::GameObject*> children;
    for (auto& child : gameObject().children()) children.push_back(child.get());
    for (engine::GameObject* child : children) {
        if (child->name == "txtChat") continue;
        if (auto* handler = child->getComponent<ControlEventHandler>()) handler->LoadElement();
    }
    // Init returns the car to the driver's view with its lights off and looks up the camera
    // anchors.
    if (ax) ax->Init();
}

void Control::InitAx() {
    engine::GameObject* car = playerCar.get();
    ax = car ? car->getComponent<controls::AxisCarController>() : nullptr;
    dt = car ? car->getComponent<vehicle::Drivetrain>() : nullptr;
    if (!car) engine::logWarning("Control.InitAx: no player car in the scene");
}

// Null only when the list is empty. A saved index of 7 with five schemes falls back to index 3,
// and with two schemes to index 0. The pointer refers into shemes, so it must not be kept across
// changes to that list.
const ControlScheme* Control::activeScheme() const {
    if (shemes.empty()) return nullptr;
    if (ActiveSchemeIndex >= 0 && ActiveSchemeIndex < int(shemes.size())) return &shemes[size_t(ActiveSchemeIndex)];
    return &shemes[kDefaultScheme < int(shemes.size()) ? size_t(kDefaultScheme) : 0];
}

float Control::steeringWheelRotation() const {
    // The cabin wheel follows the car's applied steering over its full rotation.
    const vehicle::CarController* model = sw.get();
    // For example, a steerAngle of 0.5 with a limit of 450 gives 225.
    return model ? model->steerAngle * model->steeringWheelMaxAngle : 0.f;
}

// Handbrake, key and steer buttons are on only for caPressed, so any other action releases them.
// Gear, camera and light elements fall to the default and have their own methods.
void Control::CallAction(ControlElement::ceType element, ControlActionType action) {
    controls::AxisCarController* car = ax.get();
    if (!car) return;
    switch (element) {
    case ControlElement::ceAccelerator: AcceleratorPressed(action); break;
    case ControlElement::ceBrake: BrakePressed(action); break;
    case ControlElement::ceHandbrake: car->handbrakeInput = action == caPressed ? 1.f : 0.f; break;
    case ControlElement::ceIgnitionKey: SetIgnitionKey(action == caPressed); break;
    case ControlElement::ceLeft: car->left_pressed = action == caPressed; break;
    case ControlElement::ceRight: car->right_pressed = action == caPressed; break;
    default: break;
    }
}

// The pedal is held from caDown, so caPressed is ignored rather than read as a release; every
// other action lets go.
void Control::AcceleratorPressed(ControlActionType action) {
    if (!ax || action == caPressed) return;
    ax->throttle_pedal = action == caDown;
}

void Control::BrakePressed(ControlActionType action) {
    if (!ax || action == caPressed) return;
    ax->brake_pedal = action == caDown;
}

// Saves and stores the index without laying the elements out again. The range is not checked here
// because activeScheme handles an index outside the list.
void Control::SetActiveSchemeIndex(int index) {
    engine().securePrefs().setInt("ActiveSchemeIndex", index);
    ActiveSchemeIndex = index;
}

// Has to run after the gearbox step in LoadElementsForGame, which would otherwise switch the
// automatic off again for a scheme with gear controls.
void Control::SetAutoGearbox() {
    if (dt) dt->automatic = true;
}

namespace {
void setSteerMode(Control& c, controls::AxisCarController::SteerMode mode) {
    if (!c.ax) c.InitAx();
    if (!c.ax) return;
    c.ax->steerMode = mode;
    // A wheel value left in si would keep steering the car, because in smRule the input query
    // reads si without refreshing it.
    c.ax->si = 0.f;
}
} // namespace

void Control::SetScreenSteering() { setSteerMode(*this, controls::AxisCarController::smRule); }
void Control::SetHyroSteering() { setSteerMode(*this, controls::AxisCarController::smHyro); }
void Control::SetButtonsSteering() { setSteerMode(*this, controls::AxisCarController::smButtons); }

// With a limit of 450, a wheel angle of 90 gives si = 0.2. The result is not clamped here.
void Control::Steer(float ruleAngle) {
    // Without a known limit (no car yet) the wheel has no meaning: keep straight ahead.
    if (ax) ax->si = max_rule_angle != 0.f ? ruleAngle / max_rule_angle : 0.f;
}

void Control::StopSteer() {
    if (ax) ax->si = 0.f;
}

void Control::SetIgnitionKey(bool key) {
    if (ax) ax->start_engine = key;
}

// The step is assigned, not added up, so of several calls before the next input query the last one
// counts. The query applies it to the drivetrain's current gear, then clears it.
void Control::SwitchGear(int gearDelta) {
    if (ax) ax->gearDelta = gearDelta;
}

// A flag rather than a count: several calls before the next input query change the view once.
void Control::SwitchCamera() {
    if (ax) ax->NeedSwitchView = true;
}

void Control::SwitchLight() {
    if (ax) ax->NeedSwitchLight = true;
}

void Control::UpdateElementsLoadTime() {
    for (auto& child : gameObject().children())
        if (auto* handler = child->getComponent<ControlEventHandler>()) handler->load_time = float(now());
}

// Unlike Activate, this reads no settings and takes effect on every call.
void Control::ActivateOnline() {
    engine::log("Control.ActivateOnline");
    active = 1;
    UpdateElementsLoadTime();
}

void Control::ExitGame() {
    if (onExitGame.calls.empty() && onExitGame.listenerCount() == 0) {
        // Leaving must work even in a scene without a game control.
        engine::logWarning("Control.ExitGame: nothing wired to leaving, loading the menu at once");
        engine().loadScene("menu");
        return;
    }
    onExitGame.invoke(*this);
}

void Control::Evacuate() {
    engine::log("Control.Evacuate");
    // Read from the store in Activate with default 0, so the offer comes first unless a positive
    // value was saved.
    if (hide_evacuator_message > 0) StartEvacuateAdwareTask();
    else onTowTruckOffer.invoke(*this);
}

void Control::StartEvacuateAdwareTask() {
    engine::log("Control.StartEvacuateAdwareTask");
    onTowTruck.invoke(*this);
}

} // namespace controls
