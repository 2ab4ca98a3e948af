#include "ui/LangLabel.h"

#include "engine/core/GameObject.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/ContentSizeFitter.h"
#include "engine/widgets/Text.h"
#include "engine/widgets/TextMesh.h"
#include "ui/Language.h"

namespace ui {

void LangLabel::UpdateText() {
    lang = ui::savedLanguage(engine());
    if (lang == "EN") SetText(EN);
    else if (lang == "RU") SetText(RU);
    // Sizes must follow the new text now, not at the next layout pass.
    engine::Canvas::forceUpdateCanvases(engine());
    // A fitter enabled once and disabled again sizes the object to this text and then
    // keeps that size, whatever the layout around it does later.
    if (auto* fitter = gameObject().getComponent<engine::ContentSizeFitter>()) {
        fitter->setEnabled(true);
        fitter->setEnabled(false);
    }
}

void LangLabel::SetText(const std::string& newText) {
    if (auto* text = gameObject().getComponent<engine::Text>()) text->text = newText;
    else if (auto* mesh = gameObject().getComponent<engine::TextMesh>()) mesh->text = newText;
}

} // namespace ui
