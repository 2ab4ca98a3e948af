/*
 * Sets up a car for measuring and drives it without a player. prepareProvingCar loads the strip,
 * builds the car, swaps in a ProvingDriver and runs one frame before it touches the parts, so the
 * changes apply on top of what was saved. The caller then moves the driver's phase on from Settle,
 * and GetInput answers the car according to that phase. Setup failures that are checked here
 * surface as ProvingError with a message fit to show.
 */
#include "garage/ProvingCar.h"

#include <algorithm>

#include "catalogue/T2.h"
#include "engine/core/Engine.h"
#include "engine/data/ObjectLoader.h"
#include "engine/physics/PhysicsWorld.h"
#include "tuning/Upgradable.h"
#include "tuning/Upgrade.h"
#include "vehicle/Drivetrain.h"

namespace garage {

// Every control is zeroed first, so a phase sets only what it needs. Settle leaves gear as it
// came, Dyno forces dynoGear on each call, and Run only lifts a gear below 2.
void ProvingDriver::GetInput(float& t, float& b, float& s, float& h, float& c, bool& startEngine, int& gear) {
    t = b = s = h = c = 0.f;
    startEngine = true;
    if (phase == Phase::Settle) {
        h = 1.f;
        return;
    }
    t = 1.f;
    if (phase == Phase::Dyno) {
        gear = dynoGear;
        return;
    }
    if (gear < 2) gear = 2;
    const engine::GameObject& car = gameObject();
    // Steers back towards x = 0 and a straight heading: 1 unit off with no sideways heading gives
    // -0.15, and from 2 units the limit of -0.3 holds.
    s = std::clamp(-0.15f * car.position().x - 1.5f * car.forward().x, -0.3f, 0.3f);
}

// The callback comes after the base step, so it sees the values that step left; DynoSweep takes
// its readings this way.
void ProvingDriver::fixedUpdate() {
    CarController::fixedUpdate();
    if (afterStep) afterStep();
}

std::string carList() {
    std::string out;
    for (const auto& n : catalogue::T2::CarNames()) out += (out.empty() ? "" : ", ") + n;
    return out;
}

ProvingCar prepareProvingCar(engine::Engine& engine, const std::string& car, const PartChanges& changes) {
    if (!engine.service<engine::PhysicsWorld>()) throw ProvingError("the engine has no physics world");
    // Checked before the scene is loaded, so an unknown name leaves the current scene in place.
    if (!engine.resources().resourceExists(car))
        throw ProvingError("unknown car '" + car + "' (cars: " + carList() + ")");
    engine.loadSceneNow("dragstrip");
    ProvingCar pc;
    // Built here rather than by instantiate, so that a broken template's error is the message.
    try {
        pc.root = &engine.scene().addRoot(engine::buildTemplate(engine, car));
    } catch (const std::exception& e) { throw ProvingError("car '" + car + "' did not load: " + e.what()); }
    if (engine::GameObject* start = engine.find("StartPos")) {
        pc.root->setPosition(start->position());
        pc.root->setRotation(start->rotation());
    }
    // The controller is replaced before the first frame, so the car already starts under the
    // Settle inputs.
    pc.driver = &vehicle::replaceController<ProvingDriver>(*pc.root);
    pc.drivetrain = pc.root->getComponent<vehicle::Drivetrain>();
    if (!pc.drivetrain) throw ProvingError("car '" + car + "' has no drivetrain");
    engine.runFrame(engine.time().fixedDeltaTime); // the car starts and restores its saved parts

    engine::GameObject* up = pc.root->find("Upgradable");
    tuning::Upgradable* tuned = up ? up->getComponent<tuning::Upgradable>() : nullptr;
    // Throws when the car has no tuned part holder too, so the loops below get past this call only
    // with tuned set.
    auto partObject = [&](const std::string& key) -> engine::GameObject& {
        engine::GameObject* part = tuned ? tuned->gameObject().child(key) : nullptr;
        if (!part || !part->getComponent<tuning::Upgrade>()) {
            std::string known;
            if (tuned)
                for (auto& c : tuned->gameObject().children())
                    if (c->getComponent<tuning::Upgrade>()) known += (known.empty() ? "" : ", ") + c->name;
            throw ProvingError("car '" + car + "' has no part '" + key + "' (parts: " + known + ")");
        }
        return *part;
    };
    // Removals go first, so a part taken off here no longer counts as a fitted requirement for the
    // installs.
    for (const std::string& key : changes.remove) tuned->UnistallUpgrade(partObject(key), false);
    for (const std::string& key : changes.install) {
        engine::GameObject& part = partObject(key);
        for (const std::string& need : part.getComponent<tuning::Upgrade>()->requireList)
            if (!tuned->IsInstalled(need))
                throw ProvingError("part '" + key + "' needs '" + need + "' installed first");
        // A part restored from the save is not fitted a second time, though its requirements were
        // still checked.
        if (!tuned->IsInstalled(key)) tuned->InstallUpgrade(part, false);
    }
    return pc;
}

} // namespace garage
