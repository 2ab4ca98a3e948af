// A drop-down whose whole option list is swapped per language. The selected index is
// kept across the swap; when the new list is shorter it moves to the last option.
#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/data/Reflect.h"

namespace ui {

class LangPopup : public engine::Component {
public:
    std::vector<std::string> itemsEN; // the items in English, in order
    std::vector<std::string> itemsRU; // and in Russian
    std::string lang;                 // language last applied
    int v = 0;                        // selected index, kept across the swap

    void start() override;

    // Replaces the options by the saved language's list; other values keep them.
    void UpdateText();
    // Clears every option, then adds items in order.
    void SetItems(const std::vector<std::string>& items);

    static void reflect(engine::Fields<LangPopup>& f) {
        f("itemsEN", &LangPopup::itemsEN)("itemsRU", &LangPopup::itemsRU)("lang", &LangPopup::lang)("v", &LangPopup::v);
    }
};

} // namespace ui
