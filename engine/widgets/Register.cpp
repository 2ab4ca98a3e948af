#include "engine/widgets/Register.h"

#include "engine/core/Engine.h"
#include "engine/data/ComponentRegistry.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/ContentSizeFitter.h"
#include "engine/widgets/Dropdown.h"
#include "engine/widgets/InputField.h"
#include "engine/widgets/LayoutGroup.h"
#include "engine/widgets/PointerRouter.h"
#include "engine/widgets/RectMask.h"
#include "engine/widgets/RectTransform.h"
#include "engine/widgets/Slider.h"
#include "engine/widgets/Text.h"
#include "engine/widgets/TextMesh.h"
#include "engine/widgets/Toggle.h"
#include "engine/widgets/UiImage.h"
#include "engine/widgets/WidgetOverlay.h"

namespace engine {

void registerWidgetComponents(ComponentRegistry& r) {
    r.add<Canvas>("Canvas");
    r.add<RectTransform>("RectTransform");
    r.add<Text>("Text");
    r.add<TextMesh>("TextMesh");
    r.add<Dropdown>("Dropdown");
    r.add<ContentSizeFitter>("ContentSizeFitter");
    r.add<UiImage>("Image");
    r.add<RawImage>("RawImage");
    r.add<Button>("Button");
    r.addOperation<Button>("press", &Button::press);
    r.add<LayoutElement>("LayoutElement");
    r.add<HorizontalLayoutGroup>("HorizontalLayoutGroup");
    r.add<VerticalLayoutGroup>("VerticalLayoutGroup");
    r.add<RectMask>("RectMask");
    r.add<Toggle>("Toggle");
    r.add<ToggleGroup>("ToggleGroup");
    r.add<Slider>("Slider");
    r.add<InputField>("InputField");
    r.addOperation<Dropdown>("show", &Dropdown::show);
    r.addOperation<Dropdown>("hide", &Dropdown::hide);
    r.addOperation<Toggle>("toggle", &Toggle::toggle);
    r.addOperation<Toggle>("setIsOn", &Toggle::setIsOn);
    r.addOperation<Slider>("setValue", &Slider::setValue);
    r.addOperation<InputField>("activate", &InputField::activate);
}

void installWidgets(Engine& engine) {
    installPointerRouter(engine);
    if (!engine.service<WidgetOverlay>()) engine.adoptSystem(std::make_unique<WidgetOverlay>(engine));
}

} // namespace engine
