#include "app/GameSetup.h"

#include "catalogue/T2.h"
#include "engine/core/Engine.h"
#include "tuning/Register.h"
#include "vehicle/Register.h"

void installGame(engine::Engine& engine) {
    vehicle::registerComponents(engine.registry());
    tuning::registerComponents(engine.registry());
    T2::UsePrefs(&engine.prefs(), &engine.securePrefs());
}
