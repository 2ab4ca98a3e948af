#include "ui/BtnFromLang.h"

#include "engine/core/GameObject.h"
#include "ui/Language.h"

namespace ui {

void BtnFromLang::start() {
    lang = ui::savedLanguage(engine());
    gameObject().setActive(lang == usedLang);
}

} // namespace ui
