// The phases of the car's physics step at the wheels, each over plain values so it can
// be tried alone: suspension, anti-roll, brakes, tyre frames and side force, the
// driveline sub-steps (engine, clutch, spinning wheels, tread), the shared grip budget,
// the force on the body and the visual wheel's pose. CarController::stepWheels runs
// them in that order over the car's wheels and body.
#pragma once
#include <optional>
#include <span>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "vehicle/Drivetrain.h"
#include "vehicle/Tyres.h"

namespace vehicle {

// The engine, clutch and wheels are stiff against each other and against the road, so
// they run in this many sub-steps of each physics step.
constexpr int kWheelSubSteps = 8;

// --- suspension ---

struct SuspensionSpec {
    float travel = 0.2f;            // m from full droop to full bump
    float springRate = 30000.f;     // N/m
    float bumpRate = 3000.f;        // N s/m in compression
    float reboundRate = 3000.f;     // N s/m in extension
    float fastBumpFactor = 0.3f;    // damping factor above kFastDamperSpeed
    float fastReboundFactor = 0.3f; // the same in extension
};

struct Suspension {
    bool grounded = false;
    float compression = 0.f;      // m, 0 at full droop
    float compressionSpeed = 0.f; // m/s, positive into bump
    float load = 0.f;             // N along the ground normal; may be below 0 before anti-roll
};

// Above this speed (m/s) the damper's fast factors take over, so a hard hit does not
// stop the wheel dead.
constexpr float kFastDamperSpeed = 0.3f;

// How far the ray from the top of the wheel's travel looks for the ground, m.
inline float suspensionReach(const SuspensionSpec& s, float wheelRadius) { return s.travel + wheelRadius; }

// The spring and damper for the step: groundDistance is where the ray met the ground
// (m from the top of travel), none when it met nothing within reach.
Suspension suspensionForce(const SuspensionSpec& s, float wheelRadius, float previousCompression,
                           std::optional<float> groundDistance, float dt);

// An anti-roll bar moves load from the less to the more compressed wheel of an axle;
// a wheel off the ground takes none. Returns the two loads after the bar.
struct AxleLoads {
    float left, right;
};
AxleLoads antiRoll(float rate, const Suspension& left, const Suspension& right);

// --- brakes ---

struct BrakeInput {
    float brake = 0.f, handbrake = 0.f; // pedal and lever, 0..1
    float maxBrakeTorque = 0.f;         // N m over all wheels at full brake
    float handbrakeTorque = 0.f;        // N m on the handbrake axle
    float axleBrakeShare = 0.f;         // the axle's share of the brake torque
    bool handbrakeAxle = false;
    bool grounded = false;
    float rollingResistance = 0.f; // coefficient on the load
    float load = 0.f;              // N
    float radius = 0.f;            // m
};
// Brake, handbrake and rolling resistance at one wheel, N m.
float wheelBrakeTorque(const BrakeInput& in);

// --- tyre frame and side force ---

struct TyreFrame {
    glm::vec3 forward{0.f}, side{0.f}; // along and across the tread, in the ground's plane
};
// The steered wheel's frame on the ground, none when the wheel points into the ground.
std::optional<TyreFrame> tyreFrame(glm::vec3 carUp, glm::vec3 carForward, float steerDegrees, glm::vec3 groundNormal);

struct SideSlipInput {
    float vLong = 0.f, vLat = 0.f; // m/s of the contact along and across the tread
    float load = 0.f;              // N
    float gripFactor = 1.f;        // the wheel's sideways grip factor
    const TyreParams* tyre = nullptr;
    float dt = 0.f; // s of the whole physics step
    int groundedWheels = 1;
    float carMass = 1.f; // kg
    // 1/kg: how much more a side push at the contact moves it than the car's mass
    // alone says, because it also turns the body (yaw and roll).
    float turning = 0.f;
};
struct SideForce {
    float slipAngle = 0.f; // rad
    float fy = 0.f;        // N along the tyre's side axis
};
// The slip angle makes the side force, never more than cancels the sliding in one
// step (the wheel's share of the car as felt at the contact).
SideForce sideForce(const SideSlipInput& in);

// --- driveline sub-steps ---

// The fuel the engine gets this step: the driver's throttle, lifted during a gear
// change and cut by the rev limiter.
struct Fuel {
    float throttle = 0.f;
    bool limiter = false;
};
Fuel engineFuel(bool running, bool shifting, float rpm, float revLimit, float throttle);

// Crank torque at these revs, N m: the fuelled share of the full torque less friction,
// and the idle governor's air below the idle revs.
float engineTorqueAt(const DrivetrainSettings& s, bool running, float fuel, float fullTorque, float rpm);

// How far the self-acting clutch is closed, 0..1: it closes as the engine (or the
// gearbox input) gets past idle towards the launch revs; the pedal and neutral open it.
float clutchEngagement(const DrivetrainSettings& s, float engineRpm, float inputSpeed, float ratio, float pedal);

// What would bring the engine and the gearbox input to one speed in one sub-step, up to
// what the clutch carries, N m.
float clutchTorque(const DrivetrainSettings& s, float engagement, float engineSpeed, float inputSpeed, float ratio,
                   float drivenInertia, float h);
// The speed gap (rad/s) that one N m of clutch torque closes in a sub-step of h: on the
// engine's side and, through the ratio, on the driven wheels'. drivenInertia > 0.
float clutchCompliance(const DrivetrainSettings& s, float ratio, float drivenInertia, float h);
// clutchTorque with the step's compliance worked out once for all its sub-steps.
float clutchTorqueWith(const DrivetrainSettings& s, float engagement, float speedGap, float drivenInertia,
                       float compliance);

// What a wheel's tread sub-steps share within one physics step, worked out once.
struct TreadStep {
    float grip = 0.f;            // N: the tyre's peak grip times its grip factor and load
    float slidingOverPeak = 1.f; // the tyre's sliding grip over its peak grip
    float cancelDivisor = 1.f;   // s/kg: slip speed per N of tread force over one sub-step
    float h = 0.f;               // s per sub-step
    float massPerWheel = 1.f;    // kg
};

// One wheel as the sub-steps see it.
struct DriveWheel {
    float share = 0.f;       // of the drive torque
    float inertia = 1.f;     // kg m^2
    float radius = 0.3f;     // m
    float brakeTorque = 0.f; // N m
    bool onRoad = false;     // has a tyre frame on the ground
    float load = 0.f;        // N
    float gripFactor = 1.f;  // forward grip factor
    const TyreParams* tyre = nullptr;
    // Carried through the sub-steps.
    float angularVelocity = 0.f; // rad/s
    float vLong = 0.f;           // m/s of the contact along the tread; the car answers each push
    float slipRatio = 0.f;
    // Results.
    float driveTorque = 0.f; // N m in the last sub-step
    float fxSum = 0.f;       // N, the tread's force summed over the sub-steps
    // Worked out by drivelineSubsteps before its sub-steps.
    float torqueShare = 0.f; // of the clutch torque
    TreadStep tread{};
};

// Drive torque, then the brakes, which hold the wheel but never turn it backwards.
void spinSubstep(DriveWheel& w, float h);
// The slip between tread and road makes the longitudinal force, never more than would
// cancel the slip (so a standing car does not jitter); the wheel and the car answer it.
void treadSubstep(DriveWheel& w, float h, float massPerWheel);
// The same in two parts: what stays the same over a step's sub-steps, then one sub-step.
TreadStep treadStep(const DriveWheel& w, float h, float massPerWheel);
void treadSubstep(DriveWheel& w, const TreadStep& k);

struct DrivelineInput {
    bool running = true;
    float fuel = 0.f;           // 0..1
    float fullTorque = 0.f;     // N m at full throttle this step
    float ratio = 0.f;          // gear times final drive, 0 in neutral
    float clutchPedal = 0.f;    // 0..1
    float shareSum = 0.f;       // of the wheels' drive shares
    float drivenInertia = 0.f;  // kg m^2 of the driven wheels
    float massPerWheel = 1.f;   // kg of car each grounded wheel pushes
    bool onDyno = false;        // the driven wheels turn at dynoWheelSpeed
    float dynoWheelSpeed = 0.f; // rad/s
    float h = 0.f;              // s per sub-step
};
struct DrivelineResult {
    float engineSpeed = 0.f;   // rad/s at the end
    float engineTorque = 0.f;  // N m in the last sub-step
    float clutch = 0.f;        // engagement in the last sub-step
    float dynoTorqueSum = 0.f; // N m at the driven wheels, summed over the sub-steps
};
DrivelineResult drivelineSubsteps(const DrivetrainSettings& s, const DrivelineInput& in, float engineSpeed,
                                  std::span<DriveWheel> wheels);

// --- grip budget, force, pose ---

struct TyreForce {
    float fx = 0.f, fy = 0.f; // N along and across the tread
};
// Both directions share one grip budget: a force pair outside the ellipse of the
// available grips gx, gy (N) is scaled back onto it.
TyreForce frictionBudget(TyreForce f, float gx, float gy);
// The tyre's force on the body, world space.
inline glm::vec3 contactForce(const TyreFrame& frame, TyreForce f) { return frame.forward * f.fx + frame.side * f.fy; }

struct WheelPoseInput {
    float travel = 0.f, compression = 0.f, drop = 0.f; // m
    float steerDegrees = 0.f, camberDegrees = 0.f;     // camber as set, signed by side below
    float spinAngle = 0.f;                             // rad
    bool rightSide = true;                             // the wheel's object sits at x >= 0
};
struct WheelPose {
    glm::vec3 position{0.f};
    glm::quat rotation{1.f, 0.f, 0.f, 0.f};
};
// The visual wheel under its wheel object: hung at the suspension's extension,
// steered, cambered and spinning.
WheelPose wheelPose(const WheelPoseInput& in);
// The same for a wheel as its simulation state stands now.
class Wheel;
WheelPose wheelPose(const Wheel& w);

} // namespace vehicle
