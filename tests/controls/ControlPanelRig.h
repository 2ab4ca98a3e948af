// A driving scene for the panel's tests: the flat strip, a "GameControl" holding a
// stock car with the player controller at the wheel, a main camera, and the panel
// template GUI/DriveControls (or a bare panel), on a screen of the panel's reference
// size or a multiple of it. The game control's own start is
// switched off so each test decides when the elements are laid out.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "controls/AxisCarController.h"
#include "controls/Control.h"
#include "controls/ControlEventHandler.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/prefs/EncryptedStore.h"
#include "engine/render/RenderComponents.h"
#include "modes/GameControl.h"
#include "tests/support/TestEngine.h"
#include "vehicle/Drivetrain.h"

namespace t2test {

class PanelRig {
public:
    // withTemplate: the shipped panel; otherwise an empty "Control" object. prefs runs
    // on the encrypted store before anything reads it. screenScale: the screen's size
    // over the panel's 1280 x 720 reference.
    explicit PanelRig(bool withTemplate = true, const std::function<void(engine::EncryptedStore&)>& prefs = {},
                      float screenScale = 1.f) {
        input = &engine::installInput(eng.get());
        eng->screen().width = int(1280.f * screenScale);
        eng->screen().height = int(720.f * screenScale);
        input->setScreenSize(eng->screen().width, eng->screen().height);
        eng->loadSceneNow("dragstrip");
        if (prefs) prefs(eng->securePrefs());
        auto& gcObject = eng->createObject("GameControl");
        gc = &gcObject.addComponent<modes::GameControl>();
        gc->setEnabled(false);
        eng->createObject("Cam").addComponent<engine::Camera>();
        if (withTemplate) {
            if (!eng->instantiate("GUI/DriveControls")) throw std::runtime_error("the panel did not load");
            control = eng->find("Control")->getComponent<controls::Control>();
        } else {
            control = &eng->createObject("Control").addComponent<controls::Control>();
        }
        // The car comes after the panel, as when the game control creates it at the start.
        car = eng->instantiate("Vaz2107");
        if (!car) throw std::runtime_error("the car did not load");
        ax = car->getComponent<controls::AxisCarController>();
        if (!ax) ax = &vehicle::replaceController<controls::AxisCarController>(*car);
        gc->car = car;
        gc->connectPanel(*control); // as the game control does when it lays the panel out
    }

    // Activates the panel and lays out the saved scheme, then runs a frame.
    void layOut() {
        control->Activate();
        control->LoadElementsForGame();
        frames(1);
    }

    engine::GameObject& element(const std::string& path) {
        engine::GameObject* o = control->gameObject().find(path);
        if (!o) throw std::runtime_error("no element " + path);
        return *o;
    }
    controls::ControlEventHandler& handler(const std::string& path) {
        return *element(path).getComponent<controls::ControlEventHandler>();
    }
    vehicle::Drivetrain& drivetrain() { return *car->getComponent<vehicle::Drivetrain>(); }

    double step() { return eng->time().fixedDeltaTime; }
    void frames(int n) { eng.frames(n, step()); }
    void seconds(double s) { frames(int(s / step() + 0.5)); }
    double now() { return eng->time().gameTime; }

    TestEngine eng;
    engine::Input* input = nullptr;
    modes::GameControl* gc = nullptr;
    engine::GameObject* car = nullptr;
    controls::AxisCarController* ax = nullptr;
    controls::Control* control = nullptr;
};

} // namespace t2test
