// A drop-down list: its options, the selected index and the label that shows the
// selected option's text while the list is closed. A click opens the list below it (on
// a canvas of its own above the others, over a blocker that closes it when the player
// taps elsewhere); picking an option selects it, runs onValueChanged with the new index
// when it changed, and closes the list. Setting the value from code (setValue) is quiet.
#pragma once
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Ref.h"
#include "engine/data/Reflect.h"
#include "engine/widgets/Selectable.h"
#include "engine/widgets/Text.h"
#include "engine/widgets/UiEvent.h"

namespace engine {

class Dropdown : public Selectable {
public:
    struct Option {
        std::string text;
        static void reflect(Fields<Option>& f) { f("text", &Option::text); }
    };

    std::vector<Option> options;
    int value = 0;         // index of the selected option
    Ref<Text> captionText; // shows the selected option's text; may be empty
    UiEvent<int> onValueChanged;
    // The opened list's look: row height (0: the drop-down's own height), colours.
    float itemHeight = 0.f;
    glm::vec4 listColor{1.f, 1.f, 1.f, 1.f};
    glm::vec4 selectedItemColor{0.8f, 0.85f, 1.f, 1.f};
    glm::vec4 itemTextColor{0.196f, 0.196f, 0.196f, 1.f};

    // Selects index (clamped to the options; 0 when there are none) and shows it.
    void setValue(int index);
    // Sets the caption to the selected option's text, empty when value is out of range.
    void refreshShownValue();
    // Removes every option; the selection goes back to 0.
    void clearOptions();
    // Appends one option per text, in order.
    void addOptions(const std::vector<std::string>& texts);

    // The list: open, close, and what a tap on an option does.
    void show();
    void hide();
    bool isExpanded() const { return list_.get() != nullptr; }
    void pick(int index);
    // The opened list's root object (its own canvas), for tests and tools.
    GameObject* listObject() const { return list_.get(); }

    void start() override { refreshShownValue(); }
    void onDisable() override { hide(); }
    void onDestroy() override { hide(); }
    void onPointerClick(const PointerEvent&) override;

    static void reflect(Fields<Dropdown>& f) {
        f("options", &Dropdown::options)("value", &Dropdown::value)("captionText", &Dropdown::captionText)(
            "onValueChanged", &Dropdown::onValueChanged)("itemHeight", &Dropdown::itemHeight)(
            "listColor", &Dropdown::listColor)("selectedItemColor",
                                               &Dropdown::selectedItemColor)("itemTextColor", &Dropdown::itemTextColor);
        reflectSelectable(f);
    }

private:
    Ref<GameObject> list_;
};

} // namespace engine
