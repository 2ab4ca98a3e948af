// Draws TextMesh components: each text laid out with its font and drawn as glyph quads
// in its object's plane, blended, with the font's atlas as the texture. Inside the
// render library only.
#pragma once
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/GlApi.h"
#include "engine/render/GlUtil.h"

namespace engine {

class Engine;
class Font;
class TextMesh;
struct MeshProgram;

class TextMeshPass {
public:
    TextMeshPass();
    ~TextMeshPass();
    TextMeshPass(const TextMeshPass&) = delete;
    TextMeshPass& operator=(const TextMeshPass&) = delete;

    // With the mesh program in use and the camera's uniforms set; returns the texts drawn.
    int draw(Engine& engine, const std::vector<TextMesh*>& texts, const MeshProgram& program);

private:
    GLuint atlasFor(Font& font);

    struct Atlas {
        GLuint texture = 0;
        uint64_t version = 0;
    };
    std::unordered_map<const Font*, Atlas> atlases_;
    StreamBuffers buffers_;
};

} // namespace engine
