// Base of the widgets that can take the input focus: buttons, toggles, sliders,
// drop-downs and input fields.
#pragma once
#include "engine/core/Component.h"
#include "engine/data/Reflect.h"

namespace engine {

class Selectable : public Component {
public:
    bool interactable = true;

    // Gives this widget the input focus, taking it from whichever widget had it.
    void select();
    bool isSelected() const;

protected:
    template <class T>
    static void reflectSelectable(Fields<T>& f) {
        f("interactable", &Selectable::interactable);
    }
};

} // namespace engine
