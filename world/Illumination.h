// A surface that glows at night (lit windows, lamp glass): sets "_EmissionLM" of its
// object's material to NightValue at night and to 0 by day.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/data/Reflect.h"
#include "world/NightSwitch.h"

namespace world {

class Illumination : public engine::Component {
public:
    float NightValue = 2.f;
    bool nightPrepared = false; // the state the material shows
    NightCountdown countdown;

    void start() override;
    void update() override;

    static void reflect(engine::Fields<Illumination>& f) { f("NightValue", &Illumination::NightValue); }

private:
    void apply(bool night);
    engine::Ref<Sky> sky_;
};

} // namespace world
