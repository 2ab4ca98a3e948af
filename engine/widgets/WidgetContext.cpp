#include "engine/widgets/WidgetContext.h"

#include "engine/core/Engine.h"

namespace engine {

WidgetContext* WidgetContext::find(Engine& engine) {
    for (auto& root : engine.keptObjects().roots())
        if (auto* c = root->getComponent<WidgetContext>()) return c;
    return nullptr;
}

WidgetContext& WidgetContext::of(Engine& engine) {
    if (WidgetContext* c = find(engine)) return *c;
    auto& context = engine.createObject("WidgetContext").addComponent<WidgetContext>();
    engine.keepAcrossScenes(context);
    return context;
}

} // namespace engine
