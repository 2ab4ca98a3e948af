// Draws an OverlayList over the finished picture: textured, tinted quads in list order,
// alpha-blended, each clipped to its rectangle. Inside the render library only.
#pragma once
#include <functional>
#include <string>
#include <unordered_map>

#include <glm/glm.hpp>

#include "engine/render/GlApi.h"
#include "engine/render/GlUtil.h"
#include "engine/render/GpuContext.h"
#include "engine/render/Overlay.h"

namespace engine {

class OverlayPass {
public:
    // resourceTexture turns a resource name into a texture (the renderer's cache).
    OverlayPass(GpuApi api, std::function<GLuint(const std::string&)> resourceTexture, GLuint white);
    ~OverlayPass();
    OverlayPass(const OverlayPass&) = delete;
    OverlayPass& operator=(const OverlayPass&) = delete;

    // Into the bound framebuffer of `target` pixels; the list's screenSize maps onto it.
    // Returns the number of draw calls.
    int draw(const OverlayList& list, glm::ivec2 target);
    // Forgets in-memory pictures nobody has drawn for a while.
    void endFrame();

private:
    GLuint textureFor(const OverlayTexture& t);

    struct Uploaded {
        GLuint texture = 0;
        uint64_t version = 0;
        int width = 0, height = 0;
        long lastUsed = 0;
    };
    GLuint program_ = 0;
    StreamBuffers buffers_;
    GLint screen_ = -1, tex_ = -1;
    size_t indexCapacity_ = 0;
    std::function<GLuint(const std::string&)> resourceTexture_;
    GLuint white_;
    std::unordered_map<const Image*, Uploaded> images_;
    long frame_ = 0;
};

} // namespace engine
