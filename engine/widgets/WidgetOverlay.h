// Draws the canvases: every active root canvas in sorting order, and in each its
// images, raw images and texts in drawing order, as screen quads with their colours,
// textures and clip rectangles. Also runs the per-frame layout of the canvases (layout
// groups, then content-size fitters) before anything is drawn. The renderer asks it for
// its quads once it is installed; headless runs still lay out every frame.
#pragma once
#include "engine/core/Engine.h"
#include "engine/render/Overlay.h"
#include "engine/widgets/Canvas.h"

namespace engine {

class Graphic;

class WidgetOverlay : public EngineSystem, public OverlaySource {
public:
    explicit WidgetOverlay(Engine& engine) : engine_(engine) {}
    ~WidgetOverlay() override;

    void render(Engine& engine) override;
    void buildOverlay(Engine& engine, OverlayList& out) override;

    // The quads of one graphic, appended to out (clip: the screen rectangle it is
    // limited to; zero size for none).
    static void appendGraphic(Engine& engine, Graphic& g, glm::vec4 clip, OverlayList& out);
    // The layout pass over every active root canvas.
    static void layoutCanvases(Engine& engine);

private:
    Engine& engine_;
    RootCanvasList canvases_;
    bool registered_ = false;
};

} // namespace engine
