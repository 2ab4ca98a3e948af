// A drop-down list: its options, the selected index and the label that shows the
// selected option's text while the list is closed.
#pragma once
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/data/Reflect.h"
#include "engine/widgets/Selectable.h"
#include "engine/widgets/Text.h"

namespace engine {

class Dropdown : public Selectable {
public:
    struct Option {
        std::string text;
        static void reflect(Fields<Option>& f) { f("text", &Option::text); }
    };

    std::vector<Option> options;
    int value = 0;        // index of the selected option
    Ref<Text> captionText; // shows the selected option's text; may be empty

    // Selects index (clamped to the options; 0 when there are none) and shows it.
    void setValue(int index);
    // Sets the caption to the selected option's text, empty when value is out of range.
    void refreshShownValue();
    // Removes every option; the selection goes back to 0.
    void clearOptions();
    // Appends one option per text, in order.
    void addOptions(const std::vector<std::string>& texts);

    void start() override { refreshShownValue(); }

    static void reflect(Fields<Dropdown>& f) {
        f("options", &Dropdown::options)("value", &Dropdown::value)("captionText", &Dropdown::captionText);
        reflectSelectable(f);
    }
};

} // namespace engine
