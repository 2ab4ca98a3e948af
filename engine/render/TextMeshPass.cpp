#include "engine/render/TextMeshPass.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/type_ptr.hpp>

#include "engine/core/Engine.h"
#include "engine/render/GlUtil.h"
#include "engine/render/RenderGpu.h"
#include "engine/render/Renderer.h"
#include "engine/text/Font.h"
#include "engine/text/TextLayout.h"
#include "engine/text/TextMesh.h"

namespace engine {

namespace {
// Glyphs are rasterised at least this big, however small the text is in the world,
// so that a sign seen from near stays sharp.
constexpr int kMinRasterPixels = 32;
constexpr int kDefaultFontSize = 16;
// Draw calls a text's quads outlive its last showing.
constexpr long kKeepUnseenFor = 16;
} // namespace

TextMeshPass::TextMeshPass() = default;

TextMeshPass::~TextMeshPass() {
    for (auto& [_, a] : atlases_) gl.DeleteTextures(1, &a.texture);
    for (auto& [_, q] : quads_) q.buffers.destroy();
}

GLuint TextMeshPass::atlasFor(Font& font) {
    Atlas& a = atlases_[&font];
    if (!a.texture || a.version != font.atlasVersion()) {
        a.texture = uploadImage(font.atlas(), a.texture, false, true);
        a.version = font.atlasVersion();
    }
    return a.texture;
}

int TextMeshPass::draw(Engine& engine, const std::vector<TextMesh*>& texts, const MeshProgram& p,
                       const Visible& visible) {
    ++draws_;
    int drawn = 0;
    std::vector<float> vertices;
    std::vector<uint32_t> indices;
    gl.Disable(GL_CULL_FACE); // a sign reads from the front; its back shows it mirrored
    gl.Enable(GL_BLEND);
    gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl.DepthMask(GL_FALSE);
    for (TextMesh* t : texts) {
        if (t->text.empty()) continue;
        std::shared_ptr<Font> font = Font::find(engine, t->font);
        if (!font) continue;
        const Shape shape{t->text, font.get(), font->atlasVersion(), t->fontSize, t->characterSize, int(t->anchor)};
        Quads& q = quads_[t];
        q.lastDrawn = draws_;
        if (!q.buffers.vao || q.shape != shape) {
            if (!q.buffers.vao) q.buffers.create({3, 3, 2});
            q.count = build(*font, *t, vertices, indices);
            gl.BindVertexArray(q.buffers.vao);
            gl.BindBuffer(GL_ARRAY_BUFFER, q.buffers.vbo);
            gl.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(float)), vertices.data(),
                          GL_STATIC_DRAW);
            gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint32_t)), indices.data(),
                          GL_STATIC_DRAW);
            // The layout may have added glyphs to the atlas: the quads are of its new version.
            q.shape = shape;
            q.shape.atlasVersion = font->atlasVersion();
            glm::vec3 lo(1e30f), hi(-1e30f);
            for (size_t i = 0; i < vertices.size(); i += 8) {
                const glm::vec3 v(vertices[i], vertices[i + 1], vertices[i + 2]);
                lo = glm::min(lo, v), hi = glm::max(hi, v);
            }
            q.centre = (lo + hi) * 0.5f;
            q.radius = glm::length(hi - lo) * 0.5f;
        }
        if (q.count == 0) continue;
        const glm::mat4 model = t->gameObject().localToWorld();
        // A dial's numbers seen from outside the car are a pixel tall: not drawn.
        if (!visible(glm::vec3(model * glm::vec4(q.centre, 1.f)), q.radius * maxScale(model))) continue;
        const GLuint atlas = atlasFor(*font);
        const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(model)));
        gl.UniformMatrix4fv(p.model, 1, GL_FALSE, glm::value_ptr(model));
        gl.UniformMatrix3fv(p.normalMatrix, 1, GL_FALSE, glm::value_ptr(normalMatrix));
        gl.Uniform4fv(p.color, 1, glm::value_ptr(t->color));
        gl.ActiveTexture(GL_TEXTURE0);
        gl.BindTexture(GL_TEXTURE_2D, atlas);
        gl.BindVertexArray(q.buffers.vao);
        gl.DrawElements(GL_TRIANGLES, q.count, GL_UNSIGNED_INT, nullptr);
        ++drawn;
    }
    // Texts gone or long unseen (by any of the cameras, which each draw once a frame):
    // their buffers go.
    for (auto it = quads_.begin(); it != quads_.end();) {
        if (draws_ - it->second.lastDrawn < kKeepUnseenFor) {
            ++it;
            continue;
        }
        it->second.buffers.destroy();
        it = quads_.erase(it);
    }
    gl.BindVertexArray(0);
    gl.DepthMask(GL_TRUE);
    gl.Disable(GL_BLEND);
    gl.Enable(GL_CULL_FACE);
    return drawn;
}

GLsizei TextMeshPass::build(Font& font, const TextMesh& t, std::vector<float>& vertices,
                            std::vector<uint32_t>& indices) {
    vertices.clear();
    indices.clear();
    TextStyle style;
    style.fontSize = float(t.fontSize > 0 ? t.fontSize : kDefaultFontSize);
    style.alignment = t.anchor; // in an empty box at the origin: the anchor lands on it
    const float raster = std::max(style.fontSize, float(kMinRasterPixels));
    const TextLayout layout = layoutText(font, t.text, style, {0, 0}, {0, 0}, raster / style.fontSize);
    const glm::vec2 atlasSize(std::max(font.atlas().width, 1), std::max(font.atlas().height, 1));
    const float k = t.characterSize;
    for (const PlacedGlyph& g : layout.glyphs) {
        const uint32_t base = uint32_t(vertices.size() / 8);
        // Atlas rows count from the top; the uploaded texture's v from the bottom.
        const float u0 = float(g.atlasPos.x) / atlasSize.x, u1 = float(g.atlasPos.x + g.atlasSize.x) / atlasSize.x;
        const float vTop = 1.f - float(g.atlasPos.y) / atlasSize.y;
        const float vBottom = 1.f - float(g.atlasPos.y + g.atlasSize.y) / atlasSize.y;
        const glm::vec4 corners[4] = {{g.min.x, g.min.y, u0, vBottom},
                                      {g.max.x, g.min.y, u1, vBottom},
                                      {g.max.x, g.max.y, u1, vTop},
                                      {g.min.x, g.max.y, u0, vTop}};
        for (const glm::vec4& c : corners)
            vertices.insert(vertices.end(), {c.x * k, c.y * k, 0.f, 0.f, 0.f, -1.f, c.z, c.w});
        indices.insert(indices.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
    }
    return GLsizei(indices.size());
}

} // namespace engine
