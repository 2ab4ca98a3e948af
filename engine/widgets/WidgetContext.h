// User-interface state that belongs to the whole engine rather than to one canvas:
// which widget has the input focus. It lives on an object kept across scene loads,
// made the first time anything asks for it, so it goes away with its engine.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/widgets/Selectable.h"

namespace engine {

class Engine;

class WidgetContext : public Component {
public:
    static WidgetContext& of(Engine& engine);
    // The engine's context when one was made, without making it.
    static WidgetContext* find(Engine& engine);

    // The focused widget, or nullptr; reads nullptr once that widget is destroyed.
    Selectable* selected() const { return selected_.get(); }
    void setSelected(Selectable* widget) { selected_ = widget; }

private:
    Ref<Selectable> selected_;
};

} // namespace engine
