// An on/off switch (a check box). A click flips it and runs onValueChanged with the new
// state; in a group with others, turning one on turns the rest off, and unless the
// group allows none the one that is on stays on. `graphic` (the check mark) is shown
// only while on. Setting the state from code (setIsOn) does not run onValueChanged.
#pragma once
#include <vector>

#include "engine/core/Ref.h"
#include "engine/data/Reflect.h"
#include "engine/widgets/Graphic.h"
#include "engine/widgets/Selectable.h"
#include "engine/widgets/UiEvent.h"

namespace engine {

class Toggle;

class ToggleGroup : public Component {
public:
    bool allowSwitchOff = false;
    // The group's toggles that are live, in scene order.
    std::vector<Toggle*> toggles() const;
    static void reflect(Fields<ToggleGroup>& f) { f("allowSwitchOff", &ToggleGroup::allowSwitchOff); }
};

class Toggle : public Selectable {
public:
    bool isOn = true;
    Ref<ToggleGroup> group;
    Ref<Graphic> graphic;
    UiEvent<bool> onValueChanged;

    void setIsOn(bool on) { set(on, false); }
    // What a click does: flips the state (within the group's rule) and notifies.
    void toggle();

    void start() override;
    void onPointerClick(const PointerEvent&) override;

    static void reflect(Fields<Toggle>& f) {
        f("isOn", &Toggle::isOn)("group", &Toggle::group)("graphic", &Toggle::graphic)("onValueChanged",
                                                                                       &Toggle::onValueChanged);
        reflectSelectable(f);
    }

private:
    friend class ToggleGroup;
    void set(bool on, bool notify);
    void show();
    bool shown_ = false;
};

} // namespace engine
