// Flat drawing over the 3D picture, in screen pixels with the origin at the lower left:
// the widgets' canvases (and anything else drawn on the screen plane) hand the renderer
// a list of textured quads each frame, drawn in list order after every camera.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/Image.h"

namespace engine {

class Engine;

// A quad's picture: a PNG resource by name (as MeshRenderer's _MainTex), or pixels kept
// in memory by their owner (a font atlas, a procedural picture). The renderer uploads
// `pixels` again whenever `version` changes; both empty means plain colour.
struct OverlayTexture {
    std::string resource;
    const Image* pixels = nullptr; // must outlive the frame it is drawn in
    uint64_t version = 0;
};

struct OverlayQuad {
    std::array<glm::vec2, 4> corners; // lower left, lower right, upper right, upper left
    std::array<glm::vec2, 4> uvs{glm::vec2{0, 0}, glm::vec2{1, 0}, glm::vec2{1, 1}, glm::vec2{0, 1}};
    glm::vec4 color{1.f}; // multiplies the texture; alpha blends
    int texture = -1;     // index into OverlayList::textures, -1: plain colour
    glm::vec4 clip{0.f};  // scissor rectangle (x, y, width, height) in pixels; zero size: none
};

struct OverlayList {
    glm::ivec2 screenSize{0};
    std::vector<OverlayTexture> textures;
    std::vector<OverlayQuad> quads;

    // The index of a texture, added the first time it is asked for.
    int texture(const OverlayTexture& t) {
        for (size_t i = 0; i < textures.size(); ++i)
            if (textures[i].resource == t.resource && textures[i].pixels == t.pixels) {
                textures[i].version = t.version;
                return int(i);
            }
        textures.push_back(t);
        return int(textures.size()) - 1;
    }
    void rect(glm::vec2 min, glm::vec2 max, glm::vec4 color, int tex = -1) {
        OverlayQuad q;
        q.corners = {min, {max.x, min.y}, max, {min.x, max.y}};
        q.color = color;
        q.texture = tex;
        quads.push_back(q);
    }
};

// Anything that draws on the screen plane. The renderer asks every source registered
// with it, in order, once per drawn frame; a headless run never asks.
class OverlaySource {
public:
    virtual ~OverlaySource() = default;
    virtual void buildOverlay(Engine& engine, OverlayList& out) = 0;
};

} // namespace engine
