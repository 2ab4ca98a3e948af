// A drop-down whose option texts are rewritten in place per language, one caption per
// option in option order. Options beyond a short caption list keep their text.
#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/data/Reflect.h"

namespace ui {

class DropDownLang : public engine::Component {
public:
    std::string lang;                    // language last applied
    std::vector<std::string> enCaptions; // the options in English, in order
    std::vector<std::string> ruCaptions; // and in Russian

    void start() override { UpdateLang(); }

    // "EN" takes the English captions; any other value the Russian ones.
    void UpdateLang();

    static void reflect(engine::Fields<DropDownLang>& f) {
        f("lang", &DropDownLang::lang)("enCaptions", &DropDownLang::enCaptions)("ruCaptions",
                                                                                &DropDownLang::ruCaptions);
    }
};

} // namespace ui
