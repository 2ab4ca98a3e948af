// The engine sound controller's quantities: what the mixer plays for this car. The
// simulation and tuning set them; the audio layer reads them.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/data/Reflect.h"

namespace vehicle {

class CarSound : public engine::Component {
public:
    bool turbo = false;                            // play the turbo whistle layer
    bool drossels = false;                         // play the throttle-bodies intake layer
    engine::Ref<engine::GameObject> exhaustSource; // object whose audio is the exhaust layer
    bool exhaustPlaying = false;                   // the exhaust layer is sounding
    float exhaustVolume = 0.f;                     // 0..1
    float highRevVolume = 0.f;                     // 0..1
    float turboSoundFactor = 1.f;                  // scales the turbo layer
    float idlePitchRpm = 800.f;                    // revs at which the engine loop plays at its own pitch

    static void reflect(engine::Fields<CarSound>& f) {
        f("turbo", &CarSound::turbo)("drossels", &CarSound::drossels)("exhaustSource", &CarSound::exhaustSource)(
            "exhaustPlaying", &CarSound::exhaustPlaying)("exhaustVolume", &CarSound::exhaustVolume)(
            "highRevVolume", &CarSound::highRevVolume)("turboSoundFactor", &CarSound::turboSoundFactor)(
            "idlePitchRpm", &CarSound::idlePitchRpm);
    }

    // --- what the simulation reports each step ---
    float rpm = 0.f;      // engine revs
    float load = 0.f;     // 0..1 throttle load
    float boost = 0.f;    // turbo pressure, bar
    bool limiter = false; // the rev limiter cuts in
    int blowOffCount = 0; // blow-off valve releases so far
    float enginePitch() const { return idlePitchRpm > 0.f ? rpm / idlePitchRpm : 1.f; }
};

} // namespace vehicle
