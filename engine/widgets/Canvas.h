// The root of a user-interface tree: widgets under it are laid out and drawn together.
// Layout runs when forced (forceUpdateCanvases); later also once per frame before drawing.
#pragma once
#include "engine/core/Component.h"
#include "engine/data/Reflect.h"

namespace engine {

class Engine;
class GameObject;

class Canvas : public Component {
public:
    int sortingOrder = 0; // higher canvases draw on top

    // Recomputes the layout of every active canvas at once, so sizes follow text
    // changed this frame before anything reads them.
    static void forceUpdateCanvases(Engine& engine);
    // The canvas an object belongs to: the nearest one on it or its ancestors.
    static Canvas* of(const GameObject& object);

    // Fits every active content-size fitter that belongs to this canvas.
    void rebuildLayout();
    int layoutPasses() const { return layoutPasses_; }

    static void reflect(Fields<Canvas>& f) { f("sortingOrder", &Canvas::sortingOrder); }

private:
    int layoutPasses_ = 0;
};

} // namespace engine
