// What one car costs per physics step (100 Hz), ours against Bullet's own raycast
// vehicle doing the same drive: 1 and 20 cars launched at full throttle on the drag
// strip's flat ground, in rows of ten abreast 5 m apart.
//
// Ours, per car and step: a ray cast per wheel, spring and damper with the fast-bump
// and fast-rebound factors, anti-roll bars, the engine-power model (torque curve,
// boost, injector limit), clutch and gearbox with the automatic shifts, the
// differential split, slip-based tyre forces sharing one grip budget, brakes and
// rolling resistance, aero drag; then the rigid-body step of the physics world. It is
// timed as the game runs it, one engine frame per physics step, and once more as the
// cars' and the world's work alone, without the frame's passes over the scene.
// Bullet's btRaycastVehicle, per car and step: a ray cast per wheel, a linear
// spring and damper, and its impulse-based side and rolling friction; the engine
// force is the car's first-gear push, then what its peak power gives at the speed.
//
// Both fleets are rebuilt from scratch every kStepsPerRun steps, outside the timed
// part, so the cars never run out of strip and every measured step is a car
// somewhere between standstill and 20 s of full throttle.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/GameSetup.h"
#include "bench/BenchEngine.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "vehicle/Axles.h"
#include "vehicle/CarController.h"
#include "vehicle/Drivetrain.h"
#include "vehicle/Tyres.h"
#include "vehicle/Wheel.h"
#include "vehicle/WheelMath.h"

namespace {

constexpr const char* kCar = "Vaz2107";
constexpr int kStepsPerRun = 2000;  // 20 s of driving before the fleet is rebuilt
constexpr int kSettleSteps = 100;   // 1 s on the handbrake to sit down on the springs
constexpr int kCarsAbreast = 10;    // the strip is 80 m wide: rows of ten, 5 m apart
constexpr float kLaneSpacing = 5.f; // m between cars side by side
constexpr float kRowSpacing = 15.f; // m between rows

// Where car i of the fleet starts, on the strip's start line.
glm::vec2 gridSlot(int i, int count) {
    const int abreast = std::min(count, kCarsAbreast);
    const int lane = i % kCarsAbreast, row = i / kCarsAbreast;
    return {(float(lane) - 0.5f * float(abreast - 1)) * kLaneSpacing, -float(row) * kRowSpacing};
}

// ---------------------------------------------------------------------------------
// The car as the template builds it, in the figures Bullet's vehicle takes.

struct WheelFigures {
    glm::vec3 position{0.f}; // top of the suspension travel, in the car's frame
    float radius = 0.3f;
    float travel = 0.2f; // full droop to full bump; also the spring's free length
    float springRate = 30000.f, bumpRate = 3000.f, reboundRate = 3000.f;
    float grip = 1.f; // peak friction coefficient of its tyre
    bool front = false, driven = false;
};

struct CarFigures {
    float mass = 0.f;
    glm::vec3 centerOfMass{0.f};
    glm::vec3 boxSize{0.f}, boxCenter{0.f};
    float drag = 0.f, angularDrag = 0.05f;
    glm::vec3 gravity{0.f, -9.81f, 0.f};
    float fixedStep = 0.01f; // the game's physics step, s
    std::vector<WheelFigures> wheels;
    float launchPush = 0.f;  // N at the driven wheels in first gear at peak torque
    float peakPower = 0.f;   // W at the crank, from the torque curve
    float spawnHeight = 0.f; // root height at which the wheels hang just clear of the ground
    std::string missing;     // what the template or scene lacks, for the report
    // The strip: where the cars line up, and its ground as world-space triangles.
    glm::vec3 start{0.f};
    std::vector<glm::vec3> ground; // three corners a triangle
};

// The strip's ground colliders as triangles: a concave mesh as it is, a box as the
// twelve triangles of its faces.
std::vector<glm::vec3> groundTriangles(const engine::GameObject& ground) {
    std::vector<glm::vec3> out;
    for (const auto* mesh : ground.getComponents<engine::MeshCollider>()) {
        if (mesh->convex) continue;
        const size_t n = mesh->triangles.size() / 3 * 3;
        for (size_t i = 0; i < n; ++i) {
            const int k = mesh->triangles[i];
            if (k < 0 || size_t(k) >= mesh->vertices.size()) return {};
            out.push_back(ground.transformPoint(mesh->center + mesh->vertices[size_t(k)]));
        }
    }
    for (const auto* box : ground.getComponents<engine::BoxCollider>()) {
        const glm::vec3 h = 0.5f * box->size;
        glm::vec3 corner[8];
        for (int i = 0; i < 8; ++i)
            corner[i] = ground.transformPoint(box->center +
                                              glm::vec3(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z));
        constexpr int faces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                                     {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
        for (const auto& q : faces)
            for (int k : {q[0], q[1], q[2], q[0], q[2], q[3]}) out.push_back(corner[k]);
    }
    return out;
}

float spawnHeightFor(const std::vector<WheelFigures>& wheels) {
    float h = 0.f;
    for (const WheelFigures& w : wheels) h = std::max(h, w.travel + w.radius - w.position.y);
    return h + 0.02f;
}

// Builds the template once and reads its body, box, wheels, axles and drivetrain, so
// the peer drives the same car as ours even while the template changes.
CarFigures readTemplate() {
    BenchEngine b;
    engine::Engine& e = *b.engine;
    e.loadSceneNow("dragstrip");
    CarFigures f;
    f.fixedStep = e.time().fixedDeltaTime;
    if (engine::GameObject* start = e.find("StartPos")) f.start = start->position();
    if (engine::GameObject* ground = e.find("Ground")) f.ground = groundTriangles(*ground);
    if (f.ground.empty()) {
        // The strip as it was first laid out: 80 m wide, from 100 m behind the start to 9.9 km.
        f.missing += " ground";
        const glm::vec3 a(-40.f, 0.f, -100.f), b(40.f, 0.f, -100.f), c(40.f, 0.f, 9900.f), d(-40.f, 0.f, 9900.f);
        f.ground = {a, c, b, a, d, c};
    }
    engine::GameObject* car = e.instantiate(kCar);
    if (!car) {
        f.missing = "template";
        return f;
    }
    if (auto* world = e.service<engine::PhysicsWorld>()) f.gravity = world->gravity();
    if (auto* body = car->getComponent<engine::Rigidbody>()) {
        f.mass = body->mass;
        f.centerOfMass = body->centerOfMass;
        f.drag = body->drag;
        f.angularDrag = body->angularDrag;
    } else {
        f.mass = 1030.f; // the car's kerb weight as its description gives it
        f.missing += " Rigidbody";
    }
    if (auto* box = car->getComponentInChildren<engine::BoxCollider>(true)) {
        // A collider on a child sits at that child's place in the car.
        const engine::GameObject& o = box->gameObject();
        f.boxSize = box->size;
        f.boxCenter = (&o == car ? glm::vec3(0.f) : car->inverseTransformPoint(o.position())) + box->center;
    } else {
        f.boxSize = {1.6f, 0.8f, 4.1f}; // a saloon's body, roughly
        f.boxCenter = {0.f, 0.2f, 0.f};
        f.missing += " BoxCollider";
    }

    auto* axles = car->getComponent<vehicle::Axles>();
    auto* drive = car->getComponent<vehicle::Drivetrain>();
    if (!axles) f.missing += " Axles";
    if (!drive) f.missing += " Drivetrain";
    if (axles) {
        const vehicle::DriveLayout layout = drive ? drive->drive : vehicle::DriveLayout::Rear;
        auto addAxle = [&](const vehicle::Axle& a, bool front) {
            for (vehicle::Wheel* w : a.wheels()) {
                WheelFigures wf;
                wf.position = car->inverseTransformPoint(w->gameObject().position());
                wf.radius = w->radius;
                wf.travel = a.suspensionTravel;
                wf.springRate = a.suspensionRate;
                wf.bumpRate = a.bumpRate;
                wf.reboundRate = a.reboundRate;
                wf.grip = vehicle::tyreParams(a.tyreType).peakGrip * a.forwardGripFactor;
                wf.front = front;
                wf.driven = layout == vehicle::DriveLayout::All || (front == (layout == vehicle::DriveLayout::Front));
                f.wheels.push_back(wf);
            }
        };
        addAxle(axles->frontAxle, true);
        addAxle(axles->rearAxle, false);
    }
    if (f.wheels.size() != 4) f.missing += " four-wheels";

    if (drive && !f.wheels.empty()) {
        float peakTorque = 0.f;
        for (const glm::vec2& p : drive->torqueCurve) {
            peakTorque = std::max(peakTorque, p.y);
            f.peakPower = std::max(f.peakPower, p.x * vehicle::kRpmToRad * p.y);
        }
        const float first = drive->gearRatios.size() > 2 ? drive->gearRatios[2] : 3.5f;
        f.launchPush =
            peakTorque * first * drive->finalDriveRatio * drive->drivetrainEfficiency / f.wheels.front().radius;
        f.peakPower *= drive->drivetrainEfficiency;
    }
    f.spawnHeight = spawnHeightFor(f.wheels);
    return f;
}

const CarFigures& carFigures() {
    static const CarFigures figures = readTemplate();
    return figures;
}

// ---------------------------------------------------------------------------------
// Ours.

// Holds the car on the handbrake while it settles, then gives full throttle.
class FullThrottleDriver : public vehicle::CarController {
public:
    bool settling = true;
    void GetInput(float& t, float& b, float& s, float& h, float& c, bool& startEngine, int& gear) override {
        t = b = s = h = c = 0.f;
        startEngine = true;
        if (settling) {
            h = 1.f;
            return;
        }
        t = 1.f;
        if (gear < 2) gear = 2;
    }
};

struct OurFleet {
    engine::Engine& engine;
    std::vector<FullThrottleDriver*> drivers;
    std::string error;

    OurFleet(engine::Engine& e, int count) : engine(e) {
        engine.loadSceneNow("dragstrip");
        const glm::vec3 start = engine.find("StartPos") ? engine.find("StartPos")->position() : glm::vec3(0.f);
        const float height = std::max(start.y, carFigures().spawnHeight);
        for (int i = 0; i < count; ++i) {
            engine::GameObject* car = engine.instantiate(kCar);
            if (!car) {
                error = std::string("the ") + kCar + " template did not load";
                return;
            }
            const glm::vec2 slot = gridSlot(i, count);
            car->setPosition({start.x + slot.x, height, start.z + slot.y});
            // Our driver takes the wheel before the car's first frame.
            auto* driver = &vehicle::replaceController<FullThrottleDriver>(*car);
            if (!car->getComponent<engine::Rigidbody>())
                error = std::string("the ") + kCar + " template has no Rigidbody";
            drivers.push_back(driver);
        }
        const double dt = engine.time().fixedDeltaTime;
        for (int i = 0; i < kSettleSteps; ++i) engine.runFrame(dt);
        for (FullThrottleDriver* d : drivers) d->settling = false;
    }

    double meanKmh() const {
        double sum = 0.0;
        for (const FullThrottleDriver* d : drivers) sum += d->speedKmh();
        return drivers.empty() ? 0.0 : sum / double(drivers.size());
    }
    double meanGroundedWheels() const {
        double sum = 0.0;
        for (const FullThrottleDriver* d : drivers)
            if (const vehicle::Axles* a = d->axles())
                for (const vehicle::Wheel* w : a->allWheels()) sum += w->grounded ? 1.0 : 0.0;
        return drivers.empty() ? 0.0 : sum / double(drivers.size());
    }
};

// Wall-clock time of the timed part of a benchmark loop, pauses left out.
class TimedPart {
public:
    void start() { t0_ = std::chrono::steady_clock::now(); }
    void stop() { us_ += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0_).count(); }
    double microseconds() const { return us_; }

private:
    std::chrono::steady_clock::time_point t0_;
    double us_ = 0.0;
};

// Steps a fleet for as long as the benchmark runs, rebuilding it outside the timing
// every kStepsPerRun steps so the cars stay on the strip; returns the mean speed a
// fleet had reached after a full run (or at the end, when no run completed).
template <class Fleet, class Make, class Step>
double driveTimed(benchmark::State& state, TimedPart& timed, std::unique_ptr<Fleet>& fleet, Make make, Step step) {
    int steps = 0;
    double kmh = 0.0;
    timed.start();
    for (auto _ : state) {
        if (steps == kStepsPerRun) {
            timed.stop();
            state.PauseTiming();
            kmh = fleet->meanKmh();
            fleet.reset();
            fleet = make();
            steps = 0;
            state.ResumeTiming();
            timed.start();
        }
        step();
        ++steps;
    }
    timed.stop();
    return kmh == 0.0 ? fleet->meanKmh() : kmh;
}

void reportPerCarStep(benchmark::State& state, const TimedPart& timed, int cars) {
    const double carSteps = double(state.iterations()) * double(cars);
    state.counters["us_per_car_step"] = benchmark::Counter(carSteps > 0.0 ? timed.microseconds() / carSteps : 0.0);
    state.SetItemsProcessed(int64_t(carSteps));
}

// Times one physics step of the fleet: as the game runs it, one whole engine frame per
// step; or, to see what the frame's passes over every component cost on top, only the
// cars' own work (each controller's update, fixedUpdate and lateUpdate) and the world's step.
void runOurFleet(benchmark::State& state, bool wholeFrame) {
    engine::setLogEchoLevel(engine::LogLevel::Error);
    const int cars = int(state.range(0));
    BenchEngine b;
    engine::Engine& e = *b.engine;
    if (!e.service<engine::PhysicsWorld>()) {
        state.SkipWithError("the engine has no physics world");
        return;
    }
    engine::PhysicsWorld& world = *e.service<engine::PhysicsWorld>();
    const double dt = e.time().fixedDeltaTime;
    auto fleet = std::make_unique<OurFleet>(e, cars);
    if (!fleet->error.empty()) {
        state.SkipWithError(fleet->error.c_str());
        return;
    }
    const int64_t physicsSteps0 = e.time().fixedStepCount;
    int64_t rebuildSteps = 0; // physics steps spent settling new fleets
    TimedPart timed;
    const double kmh = driveTimed(
        state, timed, fleet,
        [&] {
            const int64_t before = e.time().fixedStepCount;
            auto fresh = std::make_unique<OurFleet>(e, cars);
            rebuildSteps += e.time().fixedStepCount - before;
            return fresh;
        },
        [&] {
            if (wholeFrame) {
                e.runFrame(dt);
                return;
            }
            for (FullThrottleDriver* d : fleet->drivers) {
                d->update();
                d->fixedUpdate();
                d->lateUpdate(); // the visual wheels
            }
            world.physicsStep(e, float(dt));
        });
    reportPerCarStep(state, timed, cars);
    // Checks that the drive is real: one physics step per frame, wheels on the
    // ground, and the speed the cars had reached after a full run.
    if (wholeFrame)
        state.counters["physics_steps_per_frame"] = double(e.time().fixedStepCount - physicsSteps0 - rebuildSteps) /
                                                    double(std::max<int64_t>(state.iterations(), 1));
    state.counters["kmh_after_run"] = kmh;
    state.counters["wheels_down"] = fleet->meanGroundedWheels();
}
void BM_OurVehicleStep(benchmark::State& state) { runOurFleet(state, true); }
BENCHMARK(BM_OurVehicleStep)->Arg(1)->Arg(20)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// ---------------------------------------------------------------------------------
// The peer: Bullet's btRaycastVehicle in its own world.

btVector3 bt(const glm::vec3& v) { return {v.x, v.y, v.z}; }

struct PeerFleet {
    const CarFigures& fig;
    btDefaultCollisionConfiguration collisionConfig;
    btCollisionDispatcher dispatcher{&collisionConfig};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &collisionConfig};
    btDefaultVehicleRaycaster raycaster{&world};
    // The strip's ground as the scene has it, in triangles: Bullet's ray test is exact
    // against those, while against a btBoxShape 10 km long it misses most short rays.
    btTriangleMesh groundMesh;
    std::unique_ptr<btBvhTriangleMeshShape> groundShape;
    btDefaultMotionState groundMotion;
    std::unique_ptr<btRigidBody> ground;
    btBoxShape chassisBox;
    btCompoundShape chassisShape; // the box, placed relative to the centre of mass
    struct Car {
        std::unique_ptr<btDefaultMotionState> motion;
        std::unique_ptr<btRigidBody> body;
        std::unique_ptr<btRaycastVehicle> vehicle;
    };
    std::vector<Car> cars;
    int drivenWheels = 0;

    PeerFleet(const CarFigures& f, int count) : fig(f), chassisBox(bt(0.5f * f.boxSize)) {
        world.setGravity(bt(f.gravity));
        for (size_t i = 0; i + 2 < f.ground.size(); i += 3)
            groundMesh.addTriangle(bt(f.ground[i]), bt(f.ground[i + 1]), bt(f.ground[i + 2]));
        groundShape = std::make_unique<btBvhTriangleMeshShape>(&groundMesh, true);
        btRigidBody::btRigidBodyConstructionInfo groundInfo(0.f, &groundMotion, groundShape.get());
        groundInfo.m_friction = 1.f;
        ground = std::make_unique<btRigidBody>(groundInfo);
        world.addRigidBody(ground.get());

        chassisShape.addChildShape(btTransform(btQuaternion::getIdentity(), bt(f.boxCenter - f.centerOfMass)),
                                   &chassisBox);
        btVector3 inertia(0.f, 0.f, 0.f);
        chassisShape.calculateLocalInertia(f.mass, inertia);

        for (const WheelFigures& w : f.wheels) drivenWheels += w.driven ? 1 : 0;
        cars.reserve(size_t(count));
        for (int i = 0; i < count; ++i) {
            const glm::vec2 slot = gridSlot(i, count);
            const glm::vec3 root(f.start.x + slot.x, std::max(f.start.y, f.spawnHeight), f.start.z + slot.y);
            Car c;
            c.motion = std::make_unique<btDefaultMotionState>(
                btTransform(btQuaternion::getIdentity(), bt(root + f.centerOfMass)));
            btRigidBody::btRigidBodyConstructionInfo info(f.mass, c.motion.get(), &chassisShape, inertia);
            info.m_linearDamping = f.drag;
            info.m_angularDamping = f.angularDrag;
            c.body = std::make_unique<btRigidBody>(info);
            c.body->setActivationState(DISABLE_DEACTIVATION);
            world.addRigidBody(c.body.get());

            btRaycastVehicle::btVehicleTuning tuning;
            c.vehicle = std::make_unique<btRaycastVehicle>(tuning, c.body.get(), &raycaster);
            c.vehicle->setCoordinateSystem(0, 1, 2); // right x, up y, forward z, as our cars
            for (const WheelFigures& w : f.wheels) {
                // Bullet scales its spring and damper rates by the chassis mass.
                tuning.m_suspensionStiffness = w.springRate / f.mass;
                tuning.m_suspensionCompression = w.bumpRate / f.mass;
                tuning.m_suspensionDamping = w.reboundRate / f.mass;
                tuning.m_maxSuspensionTravelCm = w.travel * 100.f;
                tuning.m_maxSuspensionForce = 1e6f;
                tuning.m_frictionSlip = w.grip;
                btWheelInfo& wheel = c.vehicle->addWheel(bt(w.position - f.centerOfMass), btVector3(0, -1, 0),
                                                         btVector3(-1, 0, 0), w.travel, w.radius, tuning, w.front);
                wheel.m_rollInfluence = 1.f; // side forces at the contact, as ours
            }
            world.addAction(c.vehicle.get());
            cars.push_back(std::move(c));
        }
        // Settle on the brakes, as ours does on the handbrake.
        for (Car& c : cars)
            for (int w = 0; w < c.vehicle->getNumWheels(); ++w) c.vehicle->setBrake(1000.f, w);
        for (int i = 0; i < kSettleSteps; ++i) world.stepSimulation(f.fixedStep, 0);
        for (Car& c : cars)
            for (int w = 0; w < c.vehicle->getNumWheels(); ++w) c.vehicle->setBrake(0.f, w);
    }

    ~PeerFleet() {
        for (Car& c : cars) {
            world.removeAction(c.vehicle.get());
            world.removeRigidBody(c.body.get());
        }
        world.removeRigidBody(ground.get());
    }

    // Full throttle: the launch push in the low gears, then what the engine's peak
    // power gives at this speed, split over the driven wheels.
    void drive() {
        for (Car& c : cars) {
            const float v = std::max(std::abs(c.vehicle->getCurrentSpeedKmHour()) / 3.6f, 1.f);
            const float push = std::min(fig.launchPush, fig.peakPower / v) / float(std::max(drivenWheels, 1));
            for (int w = 0; w < c.vehicle->getNumWheels(); ++w)
                c.vehicle->applyEngineForce(fig.wheels[size_t(w)].driven ? push : 0.f, w);
        }
    }

    void step(float dt) {
        drive();
        world.stepSimulation(dt, 0);
    }

    double meanKmh() const {
        double sum = 0.0;
        for (const Car& c : cars) sum += c.vehicle->getCurrentSpeedKmHour();
        return cars.empty() ? 0.0 : sum / double(cars.size());
    }
    double meanGroundedWheels() const {
        double sum = 0.0;
        for (const Car& c : cars)
            for (int w = 0; w < c.vehicle->getNumWheels(); ++w)
                sum += c.vehicle->getWheelInfo(w).m_raycastInfo.m_isInContact ? 1.0 : 0.0;
        return cars.empty() ? 0.0 : sum / double(cars.size());
    }
};

void BM_BulletRaycastVehicleStep(benchmark::State& state) {
    const int cars = int(state.range(0));
    const CarFigures& fig = carFigures();
    if (fig.mass <= 0.f || fig.wheels.empty()) {
        state.SkipWithError("the car template did not give a body and wheels");
        return;
    }
    if (!fig.missing.empty()) state.SetLabel("template lacks" + fig.missing + "; stock figures used");
    const float dt = fig.fixedStep;
    auto fleet = std::make_unique<PeerFleet>(fig, cars);
    TimedPart timed;
    const double kmh = driveTimed(
        state, timed, fleet, [&] { return std::make_unique<PeerFleet>(fig, cars); }, [&] { fleet->step(dt); });
    reportPerCarStep(state, timed, cars);
    state.counters["kmh_after_run"] = kmh;
    state.counters["wheels_down"] = fleet->meanGroundedWheels();
}
BENCHMARK(BM_BulletRaycastVehicleStep)->Arg(1)->Arg(20)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// Ours again without the engine frame around the step: the share of the whole-frame
// figure that is the cars and the world rather than the frame loop.
void BM_OurVehicleStep_CarsAndWorldOnly(benchmark::State& state) { runOurFleet(state, false); }
BENCHMARK(BM_OurVehicleStep_CarsAndWorldOnly)->Arg(1)->Arg(20)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
