#include "ui/Register.h"

#include "engine/data/ComponentRegistry.h"
#include "ui/BtnFromLang.h"
#include "ui/DropDownLang.h"
#include "ui/FaderUI.h"
#include "ui/LangButton.h"
#include "ui/LangLabel.h"
#include "ui/LangPopup.h"
#include "ui/Menu.h"
#include "ui/MessageSystem.h"
#include "ui/UIOut.h"
#include "ui/UIPageAlignToScreen.h"
#include "ui/UIPageHidden.h"

namespace ui {

void registerComponents(engine::ComponentRegistry& r) {
    r.add<LangLabel>("LangLabel");
    r.add<LangPopup>("LangPopup");
    r.add<DropDownLang>("DropDownLang");
    r.add<LangButton>("LangButton");
    r.add<BtnFromLang>("BtnFromLang");
    r.add<Menu>("Menu");
    r.add<FaderUI>("FaderUI");
    r.add<MessageSystem>("MessageSystem");
    r.add<UIPageHidden>("UIPageHidden");
    r.add<UIPageAlignToScreen>("UIPageAlignToScreen");
    r.add<UIOut>("UIOut");
    r.addOperation<FaderUI>("FadeOut", &FaderUI::FadeOut);
    r.addOperation<MessageSystem>("Hide", &MessageSystem::Hide);
    r.addOperation<MessageSystem>("ShowHideUpgrades", &MessageSystem::ShowHideUpgrades);
    r.addOperation<LangButton>("OnClick", &LangButton::OnClick); // a language button
}

} // namespace ui
