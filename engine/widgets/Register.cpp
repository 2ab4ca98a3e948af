#include "engine/widgets/Register.h"

#include "engine/data/ComponentRegistry.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/ContentSizeFitter.h"
#include "engine/widgets/Dropdown.h"
#include "engine/widgets/RectTransform.h"
#include "engine/widgets/Text.h"
#include "engine/widgets/TextMesh.h"

namespace engine {

void registerWidgetComponents(ComponentRegistry& r) {
    r.add<Canvas>("Canvas");
    r.add<RectTransform>("RectTransform");
    r.add<Text>("Text");
    r.add<TextMesh>("TextMesh");
    r.add<Dropdown>("Dropdown");
    r.add<ContentSizeFitter>("ContentSizeFitter");
}

} // namespace engine
