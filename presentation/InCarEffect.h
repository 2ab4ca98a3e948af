// Lets the in-car camera lean with the car's body roll, but never more than 8 degrees
// either way.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/data/Reflect.h"

namespace presentation {

class InCarEffect : public engine::Component {
public:
    engine::Ref<engine::GameObject> CarCam; // the in-car camera
    float nz = 0.f;                         // the roll applied, degrees 0..360

    static void reflect(engine::Fields<InCarEffect>& f) { f("CarCam", &InCarEffect::CarCam); }
    void update() override;
    // The roll passed on for a roll of z degrees (0..360).
    static float limitRoll(float z);
};

} // namespace presentation
