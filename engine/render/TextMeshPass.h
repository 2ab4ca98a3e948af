// Draws TextMesh components: each text laid out with its font and drawn as glyph quads
// in its object's plane, blended, with the font's atlas as the texture. A text's quads
// stay in buffers of their own while what shapes them is unchanged, so a still sign costs
// one draw a frame and no layout. Inside the render library only.
#pragma once
#include <functional>
#include <string>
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

    // Whether a sphere in the world (centre, radius) is worth drawing for the camera: on
    // the picture and big enough to read.
    using Visible = std::function<bool(const glm::vec3& centre, float radius)>;
    // With the mesh program in use and the camera's uniforms set; returns the texts drawn.
    int draw(Engine& engine, const std::vector<TextMesh*>& texts, const MeshProgram& program, const Visible& visible);

private:
    GLuint atlasFor(Font& font);
    // Lays the text out into glyph quads (position, normal, uv per corner); the index count.
    static GLsizei build(Font& font, const TextMesh& t, std::vector<float>& vertices, std::vector<uint32_t>& indices);

    struct Atlas {
        GLuint texture = 0;
        uint64_t version = 0;
    };
    // What a text's quads are made from: the same inputs give the same quads.
    struct Shape {
        std::string text;
        const Font* font = nullptr;
        uint64_t atlasVersion = 0;
        int fontSize = 0;
        float characterSize = 0.f;
        int anchor = 0;
        bool operator==(const Shape&) const = default;
    };
    struct Quads {
        Shape shape;
        StreamBuffers buffers;
        GLsizei count = 0;
        glm::vec3 centre{0.f}; // a sphere round the quads, in the text's own space
        float radius = 0.f;
        long lastDrawn = 0; // the draw call's number, so quads long unseen are let go
    };
    std::unordered_map<const TextMesh*, Quads> quads_;
    std::unordered_map<const Font*, Atlas> atlases_;
    long draws_ = 0;
};

} // namespace engine
