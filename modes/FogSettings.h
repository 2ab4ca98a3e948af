// A scene's ambient light and fog, handed to the renderer when the scene starts (the
// scenes without a day clock set their look this way).
#pragma once
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/data/Reflect.h"

namespace modes {

class FogSettings : public engine::Component {
public:
    glm::vec3 ambientColor{0.35f, 0.37f, 0.4f}; // scene ambient light, RGB 0..1
    bool fog = true;                            // distance fog on
    glm::vec3 fogColor{0.62f, 0.7f, 0.78f};     // RGB 0..1
    float fogStart = 150.f;                     // metres from the camera
    float fogEnd = 900.f;                       // metres from the camera where the fog is full

    void awake() override;

    static void reflect(engine::Fields<FogSettings>& f) {
        f("ambientColor", &FogSettings::ambientColor)("fog", &FogSettings::fog)("fogColor", &FogSettings::fogColor)(
            "fogStart", &FogSettings::fogStart)("fogEnd", &FogSettings::fogEnd);
    }
};

} // namespace modes
