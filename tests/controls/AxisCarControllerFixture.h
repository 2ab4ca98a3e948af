// A stock car with the player controller at the wheel on the flat strip, in a scene
// with game control, a main camera "Cam", input installed and the camera anchors the
// car templates carry. One frame is one physics step.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "controls/AxisCarController.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/RenderComponents.h"
#include "tests/support/TestEngine.h"
#include "vehicle/CarSound.h"
#include "vehicle/Drivetrain.h"

namespace t2test {

class PlayerCar {
public:
    explicit PlayerCar(const std::string& carName = "Vaz2107") {
        input = &engine::installInput(eng.get());
        eng->loadSceneNow("dragstrip");
        eng->createObject("GameControl");
        cam = &eng->createObject("Cam");
        cam->addComponent<engine::Camera>();
        car = eng->instantiate(carName);
        if (!car) throw std::runtime_error("car " + carName + " did not load");
        ctl = car->getComponent<controls::AxisCarController>();
        if (!ctl) ctl = &vehicle::replaceController<controls::AxisCarController>(*car);
        anchor("Cameras/CarCam", {-0.35f, 1.1f, 0.f});
        anchor("CamPivot", {0.f, 0.f, 0.f});
        anchor("CamPivot/CamRotator", {0.f, 2.f, -6.f});
        ctl->CamP1 = &anchor("CamP1", {-2.f, 1.4f, 1.f});
        ctl->CamP2 = &anchor("CamP2", {0.f, 2.5f, -7.f});
        ctl->muffler_vol_in_car = 0.3f;
        ctl->muffler_vol_out_car = 0.9f;
        frames(1); // the controller starts
        ctl->Init();
    }

    // Adds an empty object under the car at a path of names, missing parents made on the way.
    engine::GameObject& anchor(const std::string& path, glm::vec3 local) {
        engine::GameObject* at = car;
        size_t from = 0;
        while (from <= path.size()) {
            const size_t slash = std::min(path.find('/', from), path.size());
            const std::string name = path.substr(from, slash - from);
            engine::GameObject* next = at->child(name);
            at = next ? next : &at->createChild(name);
            from = slash + 1;
        }
        at->transform.localPosition = local;
        return *at;
    }

    double step() { return eng->time().fixedDeltaTime; }
    void frames(int n) { eng.frames(n, step()); }
    void seconds(double s) { frames(int(s / step() + 0.5)); }
    double sceneTime() { return eng->time().sceneTime; }

    // The controller's input query as the car would see it this frame.
    struct Query {
        float throttle = 0.f, brake = 0.f, steer = 0.f, handbrake = 0.f, clutch = 0.f;
        bool startEngine = false;
        int gear = 0;
    };
    Query query() {
        Query q;
        ctl->GetPlayerInput(q.throttle, q.brake, q.steer, q.handbrake, q.clutch, q.startEngine, q.gear);
        return q;
    }

    vehicle::Drivetrain& drivetrain() { return *car->getComponent<vehicle::Drivetrain>(); }
    vehicle::CarSound& sound() { return *car->getComponent<vehicle::CarSound>(); }

    TestEngine eng;
    engine::Input* input = nullptr;
    engine::GameObject* cam = nullptr;
    engine::GameObject* car = nullptr;
    controls::AxisCarController* ctl = nullptr;
};

} // namespace t2test
