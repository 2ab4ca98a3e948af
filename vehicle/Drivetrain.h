// Engine, clutch, gearbox and differential of a car: the settings tuning reads and
// sets, the engine-power model that turns torque curve, boost and injector limit into
// engine torque, and the state the simulation keeps.
//
// Gear slots: 0 reverse, 1 neutral, 2 first and up. Units: revs per minute at the
// edges (curve, limits), N m for torque, litres for displacement, bar for boost.
#pragma once
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/Random.h"
#include "engine/data/Reflect.h"

namespace vehicle {

enum class DriveLayout { Rear, Front, All };
inline constexpr std::string_view kDriveLayoutNames[] = {"rear", "front", "all"};
inline const auto& enumNames(DriveLayout) { return kDriveLayoutNames; }

// What the car is built with: what templates set and tuning parts change. Plain data,
// compared as a whole (a part's removal gives back the settings it found).
struct DrivetrainSettings {
    // Gearbox.
    std::vector<float> gearRatios{-3.53f, 0.f, 3.67f, 2.10f, 1.36f, 1.0f, 0.82f}; // per slot, input over output revs
    float finalDriveRatio = 4.1f;                                                 // gearbox output over wheel revs
    float shiftTime = 0.5f;   // s with the clutch open during a change
    bool automatic = true;    // shifts by itself
    bool autoReverse = true;  // selects reverse and first by itself when standing
    bool hShifter = false;    // the driver picks gears on an H-pattern lever
    float upshiftRpm = 0.f;   // rpm at the gearbox input: the automatic changes up here; 0 takes just past peak power
    float downshiftRpm = 0.f; // rpm at the gearbox input: changes down below this; 0 takes 35 % of the rev limit
    DriveLayout drive = DriveLayout::Rear;
    float frontTorqueShare = 0.5f;     // fraction 0..1: all-wheel drive's share of torque to the front axle
    float drivetrainEfficiency = 0.9f; // fraction 0..1 of the clutch's torque that reaches the wheels

    // Engine.
    std::vector<glm::vec2> torqueCurve{{800.f, 90.f}, {3400.f, 116.f}, {5600.f, 100.f}, {6200.f, 80.f}}; // rpm, N m
    float revLimit = 6150.f;                                                                             // rpm
    float idleRpm = 850.f;          // rpm the idle control holds
    float engineInertia = 0.2f;     // kg m^2, crank and flywheel
    float engineBrakeTorque = 25.f; // N m of friction and pumping at the rev limit, off throttle
    float clutchMaxTorque = 400.f;  // N m the clutch carries fully closed
    float launchRpm = 3000.f;       // rpm from which the self-acting clutch is fully closed
    float stockDisplacement = 1.5f; // litres as built
    float displacement = 1.5f;      // litres now
    int injectorCount = 4;          // injectors
    float injectorFlow = 300.f;     // cc/min per injector
    bool startsRunning = true;      // the engine runs when the car appears

    // Turbo.
    float maxBoost = 0.f;            // bar; 0: no turbo
    float displacementFor3000 = 0.f; // litres: displacement at which the turbo builds boost from 3000 rpm
    float turboLoss = 0.f;           // fraction 0..1 of the boost's gain lost
    float spoolSpeed = 2.f;          // 1/s
    bool suppressBlowOff = false;    // no blow-off valve sound when the boost drops
    float torqueFactor = 1.f;        // factor on the engine's torque

    bool operator==(const DrivetrainSettings&) const = default;
};

// What the simulation keeps while the car runs.
struct DrivetrainState {
    float rpm = 850.f;         // engine revs
    int gear = 1;              // gear slot engaged (or being changed into)
    int targetGear = 1;        // gear slot asked for
    float shiftTimer = 0.f;    // s left of the change under way
    float boost = 0.f;         // bar now
    float targetBoost = 0.f;   // bar the turbo is heading for
    float turboStartRpm = 0.f; // rpm where the built-in boost model starts building
    float turboEndRpm = 0.f;   // rpm of its full boost
    float engineTorque = 0.f;  // N m delivered at the crank this step
    bool running = true;       // the engine is running
    bool limiter = false;      // the rev limiter is cutting in (plays the limiter sound)
    bool onDyno = false;       // on the rollers: the turbo builds boost without throttle
    float throttle = 0.f;      // fraction 0..1 of fuel this step
    float clutch = 1.f;        // fraction 0..1: 1 closed, 0 open
    int blowOffCount = 0;      // blow-off valve releases so far

    bool operator==(const DrivetrainState&) const = default;
};

// The car's drivetrain component: its settings and its state side by side, each field
// reached by its own name as before (d.revLimit, d.rpm) or as a whole (settings()).
class Drivetrain : public engine::Component, public DrivetrainSettings, public DrivetrainState {
public:
    DrivetrainSettings& settings() { return *this; }
    const DrivetrainSettings& settings() const { return *this; }
    DrivetrainState& state() { return *this; }
    const DrivetrainState& state() const { return *this; }

    static void reflect(engine::Fields<Drivetrain>& f);

    // Largest power the injectors can feed, hp: each cc/min of flow feeds 0.195 hp.
    static constexpr float kHpPerInjectorFlow = 0.195f;
    float injectorMaxPower() const { return injectorFlow * float(injectorCount) * kHpPerInjectorFlow; }
    // Revs of the torque curve's last point, or 0 for an empty curve.
    float curveEndRpm() const { return torqueCurve.empty() ? 0.f : torqueCurve.back().x; }
    int lastGear() const { return int(gearRatios.size()) - 1; }
    // Whether the automatic changes up at these gearbox input revs: at upshiftRpm when
    // set, otherwise 5 % past the curve's peak power, and always short of the limiter.
    bool wantsUpshift(float inputRpm) const;
    float peakPowerRpm() const; // revs of the torque curve's peak power (at most the rev limit)
    float currentRatio() const; // gear times final drive, 0 in neutral or mid-shift

    // A boost graph that replaces the built-in boost model (an installed turbo's own
    // graph): revs and pressure. Valid while its owner lives.
    void setTurboGraph(engine::Component* owner, const std::vector<glm::vec2>* graph);
    const std::vector<glm::vec2>* turboGraph() const { return graphOwner_ ? graph_ : nullptr; }

    // The engine-power model, once per physics step: updates the boost and returns the
    // engine torque at the current revs. throttlePressed: the driver asks for power.
    float stepEngineTorque(float dt, bool throttlePressed, engine::Random& random);

    // Changes gear, taking shiftTime with the clutch open; a gear outside the
    // gearbox is ignored.
    void shiftTo(int gear);
    bool shifting() const { return shiftTimer > 0.f; }

private:
    float findPeakPowerRpm() const;

    engine::Ref<engine::Component> graphOwner_;
    const std::vector<glm::vec2>* graph_ = nullptr;
    // peakPowerRpm's answer, asked every step by the automatic, and the curve and
    // limit it was found for: parts change them at any time.
    mutable bool peakKnown_ = false;
    mutable float peakRpm_ = 0.f, peakRevLimit_ = 0.f;
    mutable std::vector<glm::vec2> peakCurve_;
};

// Torque of a curve at n rpm by linear interpolation; outside the curve 0.
float curveTorque(const std::vector<glm::vec2>& curve, float rpm);
// Target boost of the built-in model; previous stays where the model says so.
float builtInTargetBoost(const DrivetrainSettings& d, float rpm, float previous);
// Target boost from a graph: the segment strictly enclosing rpm, else previous.
float graphTargetBoost(const std::vector<glm::vec2>& graph, float rpm, float previous);

} // namespace vehicle
