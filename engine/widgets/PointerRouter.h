// Hands the fingers on the screen (the mouse is one finger) to the widgets under them.
// Once per frame, after the frame's updates and before drawing, it reads the input's
// touches and calls the pointer entry points of the components on the object that
// takes the touch: the topmost graphic that is a raycast target under the finger
// (higher canvas sorting order first, then the later-drawn graphic), or its nearest
// ancestor, when the graphic's own object has no component that handles pointer
// events. Down goes there; drag and up go to the object that took the down, wherever
// the finger is; click follows up only when the finger is released over that same
// object. Every finger is routed on its own, so several elements can be held at once.
#pragma once
#include <map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Ref.h"

namespace engine {

class Graphic;

class PointerRouter : public EngineSystem {
public:
    void render(Engine& engine) override { route(engine); }
    // One routing pass over the input's current touches.
    void route(Engine& engine);

    // Raycast targets under a screen point, topmost first.
    static std::vector<Graphic*> raycastAll(Engine& engine, glm::vec2 screen);
    // The object that takes a touch on `hit`: it or its nearest ancestor with a
    // component that handles pointer events; nullptr when there is none.
    static GameObject* handlerFor(Engine& engine, GameObject* hit);
    // The object under a screen point that would take a touch there.
    static GameObject* pick(Engine& engine, glm::vec2 screen);

    // The object holding a finger's press (by the input's touch id), or nullptr.
    GameObject* pressedObject(int pointerId) const;

private:
    struct Press {
        Ref<GameObject> target; // may be empty: the finger went down on nothing
        glm::vec2 pressPosition{0.f};
    };
    void release(Engine& engine, int id, Press& press, const PointerEvent& e, bool canClick);

    std::map<int, Press> presses_;
};

// Makes the router the engine's service and a part of every frame (once; later calls
// return the one installed).
PointerRouter& installPointerRouter(Engine& engine);

} // namespace engine
