// An object shown in one language only (a button or a picture with baked-in text).
#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/data/Reflect.h"

namespace ui {

class BtnFromLang : public engine::Component {
public:
    std::string lang;     // language read at start
    std::string usedLang; // the language this object belongs to

    // Keeps the object active exactly when the saved language is usedLang.
    void start() override;

    static void reflect(engine::Fields<BtnFromLang>& f) {
        f("lang", &BtnFromLang::lang)("usedLang", &BtnFromLang::usedLang);
    }
};

} // namespace ui
