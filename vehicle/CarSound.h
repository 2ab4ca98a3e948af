// The engine sound controller's switches and levels that tuning sets: the turbo and
// throttle-bodies layers, the exhaust level and the high-rev layer.
#pragma once
#include "engine/core/Component.h"
#include "engine/data/Reflect.h"

namespace vehicle {

class CarSound : public engine::Component {
public:
    bool turbo = false;           // play the turbo whistle layer
    bool drossels = false;        // play the throttle-bodies intake layer
    float exhaustVolume = 0.f;    // 0..1
    float highRevVolume = 0.f;    // 0..1
    float turboSoundFactor = 1.f; // scales the turbo layer

    static void reflect(engine::Fields<CarSound>& f) {
        f("turbo", &CarSound::turbo)("drossels", &CarSound::drossels)("exhaustVolume", &CarSound::exhaustVolume)(
            "highRevVolume", &CarSound::highRevVolume)("turboSoundFactor", &CarSound::turboSoundFactor);
    }
};

} // namespace vehicle
