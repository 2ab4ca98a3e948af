/*
 * Each frame finds the player's car through the game control, decides from its controller's view
 * mode whether the labels show, and fills them only when they do.
 */
#include "modes/SpeedGearReadout.h"

#include "controls/AxisCarController.h"
#include "engine/core/Engine.h"
#include "engine/physics/Rigidbody.h"
#include "modes/GameControl.h"
#include "presentation/DashBoard.h"
#include "vehicle/Drivetrain.h"

namespace modes {

void SpeedGearReadout::lateUpdate() {
    if (!gc_)
        if (engine::GameObject* o = engine().find("GameControl")) gc_ = o->getComponent<GameControl>();
    // Read anew each frame, because loading a car replaces the previous object.
    engine::GameObject* car = gc_ ? gc_->car.get() : nullptr;
    const auto* ax = car ? car->getComponent<controls::AxisCarController>() : nullptr;
    // Without a car or its controller this is false, so the labels are hidden.
    const bool outside = ax && ax->mode != controls::AxisCarController::InsideCar;
    show(outside);
    if (!outside) return;
    // As the dashboard's own read-outs show them: the body's speed, the gear letter.
    if (const auto* body = car->getComponent<engine::Rigidbody>(); body && speed)
        speed->text = presentation::DashBoard::FormatSpeed(glm::length(body->velocity()) * 3.6f);
    if (const auto* dt = car->getComponent<vehicle::Drivetrain>(); dt && gear)
        gear->text = presentation::DashBoard::FormatGear("", dt->gear, presentation::DashBoard::kNeutralGear);
}

void SpeedGearReadout::show(bool on) {
    // Switches the children and leaves this component's own object alone; those already in the
    // wanted state are skipped.
    for (const auto& child : gameObject().children())
        if (child->activeSelf() != on) child->setActive(on);
}

} // namespace modes
