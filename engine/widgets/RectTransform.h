// The box a user-interface object occupies on its canvas. Only the size for now;
// anchors, pivot and position arrive with the layout system.
#pragma once
#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/data/Reflect.h"

namespace engine {

class RectTransform : public Component {
public:
    glm::vec2 size{100.f, 100.f}; // canvas pixels

    // The object's rect, added when it has none yet.
    static RectTransform& of(GameObject& object) {
        if (auto* r = object.getComponent<RectTransform>()) return *r;
        return object.addComponent<RectTransform>();
    }

    static void reflect(Fields<RectTransform>& f) { f("size", &RectTransform::size); }
};

} // namespace engine
