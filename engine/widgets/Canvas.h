// The root of a user-interface tree: widgets under it are laid out and drawn together.
// A root canvas covers the screen: its rect is the screen in canvas units and its
// object sits at the screen's centre, scaled by the scale factor, so that world
// positions below it are screen pixels. With ScaleWithScreenSize the factor follows
// the screen against a reference resolution, matching its width, its height or a
// blend of both (0 width, 1 height, on a log scale). A canvas under another canvas
// is an ordinary rect of its parent's tree and draws in the parent's order.
// Layout runs when forced (forceUpdateCanvases) and once per frame before drawing.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/data/Reflect.h"

namespace engine {

class Engine;
class GameObject;
class Graphic;

class Canvas : public Component {
public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

    int sortingOrder = 0; // higher canvases draw on top and take touches first
    ScaleMode scaleMode = ScaleMode::ConstantPixelSize;
    float constantScale = 1.f;                   // canvas units to pixels, ConstantPixelSize
    glm::vec2 referenceResolution{800.f, 600.f}; // ScaleWithScreenSize
    float matchWidthOrHeight = 0.f;              // ScaleWithScreenSize: 0 width .. 1 height

    // Recomputes the layout of every active canvas at once, so sizes follow text
    // changed this frame before anything reads them.
    static void forceUpdateCanvases(Engine& engine);
    // The canvas an object belongs to: the nearest one on it or its ancestors.
    static Canvas* of(const GameObject& object);
    // Active root canvases of the scene and the kept objects, lowest sorting order
    // first (scene order among equals): the order they draw in.
    static std::vector<Canvas*> rootCanvases(Engine& engine);

    bool isRootCanvas() const;
    Canvas* rootCanvas();
    // Pixels per canvas unit (a nested canvas answers its root's).
    float scaleFactor();
    // The screen in canvas units.
    glm::vec2 size();
    // Places the root canvas's object over the screen (position and scale).
    void placeOnScreen();

    // The active, enabled graphics of this canvas's tree in the order they draw:
    // parents before children, children in order (later ones on top).
    std::vector<Graphic*> graphicsInDrawOrder();

    // Fits every active content-size fitter that belongs to this canvas.
    void rebuildLayout();
    int layoutPasses() const { return layoutPasses_; }
    // The per-frame layout of this canvas's tree: content-size fitters from the leaves
    // up, then layout groups from the root down. Not counted as a layout pass.
    void layoutFrame();

    void awake() override;

    static void reflect(Fields<Canvas>& f) {
        f("sortingOrder", &Canvas::sortingOrder)("scaleMode", &Canvas::scaleMode)("constantScale",
                                                                                  &Canvas::constantScale)(
            "referenceResolution", &Canvas::referenceResolution)("matchWidthOrHeight", &Canvas::matchWidthOrHeight);
    }

private:
    int layoutPasses_ = 0;
};

// Canvas::rootCanvases for a caller that asks every frame: the scene is searched again
// only after its shape or its components changed (Engine::structureVersion).
class RootCanvasList {
public:
    std::vector<Canvas*> of(Engine& engine);

private:
    uint64_t version_ = 0;
    std::vector<Canvas*> found_; // in hierarchy order
};

inline std::vector<std::string_view> enumNames(Canvas::ScaleMode) {
    return {"ConstantPixelSize", "ScaleWithScreenSize"};
}

} // namespace engine
