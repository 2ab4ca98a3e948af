#include "engine/widgets/Selectable.h"

#include "engine/widgets/WidgetContext.h"

namespace engine {

void Selectable::select() { WidgetContext::of(engine()).setSelected(this); }

bool Selectable::isSelected() const {
    const WidgetContext* context = WidgetContext::find(engine());
    return context && context->selected() == this;
}

} // namespace engine
