#include "world/Sky.h"

#include "catalogue/SavedKeys.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/prefs/EncryptedStore.h"

namespace world {

void Sky::awake() {
    DayTime = engine().securePrefs().getFloat(keys::kDayTime, 0.4f);
    if (!(DayTime >= 0.f && DayTime <= 1.f)) DayTime = 0.4f; // a tampered or broken value
    isNight = nightAt(DayTime);
    engine::log("FirstInit.Begin.Daytime=" + std::to_string(DayTime));
    engine::log("FirstInit.End");
}

void Sky::update() {
    float t = DayTime + (DayLength > 0.f ? time().deltaTime / DayLength : 0.f);
    if (t > 1.f) t = 0.f; // midnight starts the next day at exactly 0
    DayTime = t;
    isNight = nightAt(t);
    DayTimeLast = t;
}

void Sky::SaveDayTime() {
    engine::EncryptedStore& store = engine().securePrefs();
    store.setFloat(keys::kDayTime, DayTime);
    store.save();
}

} // namespace world
