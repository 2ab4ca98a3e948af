// Base of everything a canvas draws (text now; images later): the tint shared by all.
#pragma once
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/data/Reflect.h"

namespace engine {

class Graphic : public Component {
public:
    glm::vec4 color{0.196f, 0.196f, 0.196f, 1.f}; // RGBA, 0..1

protected:
    template <class T>
    static void reflectGraphic(Fields<T>& f) {
        f("color", &Graphic::color);
    }
};

} // namespace engine
