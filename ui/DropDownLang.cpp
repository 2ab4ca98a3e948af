#include "ui/DropDownLang.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/widgets/Dropdown.h"
#include "ui/Language.h"

namespace ui {

void DropDownLang::UpdateLang() {
    lang = ui::savedLanguage(engine());
    auto* popup = gameObject().getComponent<engine::Dropdown>();
    if (!popup) return;
    const std::vector<std::string>& captions = lang == "EN" ? enCaptions : ruCaptions;
    const size_t n = std::min(captions.size(), popup->options.size());
    for (size_t k = 0; k < n; ++k) popup->options[k].text = captions[k];
    popup->refreshShownValue();
}

} // namespace ui
