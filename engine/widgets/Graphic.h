// Base of everything a canvas draws (images, raw images, text): the colour, whether it
// takes touches, and a tint that widgets such as buttons multiply in without touching
// the colour that the scene data or a fade sets.
#pragma once
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/data/Reflect.h"

namespace engine {

class Graphic : public Component {
public:
    glm::vec4 color{0.196f, 0.196f, 0.196f, 1.f}; // RGBA, 0..1
    bool raycastTarget = true;                    // touches on it stop here instead of reaching what lies below
    glm::vec4 tint{1.f};                          // set by code (button states); not saved

    // The colour it is drawn with.
    glm::vec4 drawColor() const { return color * tint; }

protected:
    template <class T>
    static void reflectGraphic(Fields<T>& f) {
        f("color", &Graphic::color)("raycastTarget", &Graphic::raycastTarget);
    }
};

} // namespace engine
