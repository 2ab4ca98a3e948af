// A text in two languages: shows the English or Russian text as the saved language says,
// on a UI text widget or a 3D text mesh, and lets the object's size follow the new text.
#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/data/Reflect.h"

namespace ui {

class LangLabel : public engine::Component {
public:
    std::string RU;   // the label's Russian text
    std::string EN;   // and its English text
    std::string lang; // language last applied

    void start() override { UpdateText(); }

    // Applies the saved language; any value other than "EN" and "RU" keeps the text.
    void UpdateText();
    // Writes to the object's UI text when it has one, else to its text mesh.
    void SetText(const std::string& newText);

    static void reflect(engine::Fields<LangLabel>& f) {
        f("RU", &LangLabel::RU)("EN", &LangLabel::EN)("lang", &LangLabel::lang);
    }
};

} // namespace ui
