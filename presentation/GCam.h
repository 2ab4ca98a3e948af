// Showcase camera: drifts slowly to and fro between two poses, one full swing in
// about a minute.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/data/Reflect.h"

namespace presentation {

class GCam : public engine::Component {
public:
    engine::Ref<engine::GameObject> camPos1, camPos2; // the two poses the camera blends between
    float lerp = 0.f;                                 // current blend, 0 at camPos1

    static void reflect(engine::Fields<GCam>& f) { f("camPos1", &GCam::camPos1)("camPos2", &GCam::camPos2); }
    void start() override { update(); }
    void update() override;
};

} // namespace presentation
