// A game engine with the Null renderer (materials and render settings without a GPU)
// and a main camera "Cam", for the world's components.
#pragma once
#include <string>

#include "engine/core/Engine.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/Renderer.h"
#include "tests/support/TestEngine.h"

namespace t2test {

struct WorldRig {
    TestEngine e;
    engine::Renderer& renderer = engine::installRenderer(*e, engine::RenderMode::null());
    engine::GameObject& cam = makeCamera();

    engine::GameObject& makeCamera() {
        engine::GameObject& o = e->createObject("Cam");
        o.addComponent<engine::Camera>();
        return o;
    }
    engine::Material& material(const std::string& name) { return *renderer.materials().get(name); }
};

} // namespace t2test
