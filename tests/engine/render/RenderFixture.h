// An engine with the render components registered and an off-screen renderer, plus
// helpers to put cameras, meshes and lights in its scene and read the picture back.
#pragma once
#include <string>

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/Renderer.h"
#include "tests/support/TestEngine.h"

namespace t2test {

inline engine::Renderer& installOffscreen(engine::Engine& e, int w = 64, int h = 48,
                                          engine::GpuApi api = engine::GpuApi::DesktopGL) {
    engine::registerRenderComponents(e.registry());
    return engine::installRenderer(e, engine::RenderMode::offscreen(w, h, api));
}

// Runs `frames` frames and reads the picture back (empty, and the test failing, when
// there is none).
inline engine::Image frame(TestEngine& e, int frames = 1) {
    e.frames(frames);
    auto img = e->service<engine::Renderer>()->readTarget();
    EXPECT_TRUE(img);
    return img ? *img : engine::Image{};
}

inline engine::Camera& addCamera(engine::Engine& e, glm::vec3 position = {0, 0, 0}, glm::vec4 clear = {0, 0, 1, 1}) {
    engine::GameObject& o = e.createObject("Camera");
    o.transform.localPosition = position;
    auto& c = o.addComponent<engine::Camera>();
    c.clearColor = clear;
    return c;
}

inline engine::MeshRenderer& addMesh(engine::Engine& e, const std::string& primitive, glm::vec3 position,
                                     glm::vec4 color = {1, 0, 0, 1}, const std::string& shader = "unlit",
                                     const std::string& name = "Mesh") {
    engine::GameObject& o = e.createObject(name);
    o.transform.localPosition = position;
    o.addComponent<engine::MeshFilter>().mesh = primitive;
    auto& r = o.addComponent<engine::MeshRenderer>();
    r.material.shader = shader;
    r.material.color = color;
    return r;
}

inline glm::ivec4 rgba(glm::u8vec4 p) { return glm::ivec4(p); }

// Each channel within tolerance of the expected 0..255 value.
inline ::testing::AssertionResult closeTo(glm::u8vec4 got, glm::ivec4 want, int tolerance = 2) {
    const glm::ivec4 g(got);
    for (int i = 0; i < 4; ++i)
        if (std::abs(g[i] - want[i]) > tolerance)
            return ::testing::AssertionFailure()
                   << "pixel (" << g.r << "," << g.g << "," << g.b << "," << g.a << ") is not within " << tolerance
                   << " of (" << want.r << "," << want.g << "," << want.b << "," << want.a << ")";
    return ::testing::AssertionSuccess();
}

// Collects log lines while alive.
class LogCapture {
public:
    LogCapture() {
        previous_ = engine::setLogSink([this](engine::LogLevel, std::string_view line) { lines.emplace_back(line); });
    }
    ~LogCapture() { engine::setLogSink(previous_); }
    int count(const std::string& needle) const {
        int n = 0;
        for (auto& l : lines) n += l.find(needle) != std::string::npos;
        return n;
    }
    std::vector<std::string> lines;

private:
    engine::LogSink previous_;
};

} // namespace t2test
