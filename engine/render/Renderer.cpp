#include "engine/render/Renderer.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <stdexcept>
#include <unordered_map>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/Log.h"
#include "engine/render/GlApi.h"
#include "engine/render/GlUtil.h"
#include "engine/render/OverlayPass.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/Shaders.h"

namespace engine {

namespace {

constexpr int kMaxLights = 4;

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    GLsizei count = 0;
};

struct Program {
    GLuint id = 0;
    GLint model, viewProj, normalMatrix, color, mainTex, emission, lit, ambient, sunDir, sunColor, lightCount, lightPos,
        lightDir, lightColor, cameraPos, fog, fogColor;
};

Program makeMeshProgram(GpuApi api) {
    Program p;
    p.id = makeProgram(api, shaders::kMeshVertex, shaders::kMeshFragment, {"a_position", "a_normal", "a_uv"}, "mesh");
    auto u = [&](const char* name) { return gl.GetUniformLocation(p.id, name); };
    p.model = u("u_model");
    p.viewProj = u("u_viewProj");
    p.normalMatrix = u("u_normalMatrix");
    p.color = u("u_color");
    p.mainTex = u("u_mainTex");
    p.emission = u("u_emission");
    p.lit = u("u_lit");
    p.ambient = u("u_ambient");
    p.sunDir = u("u_sunDir");
    p.sunColor = u("u_sunColor");
    p.lightCount = u("u_lightCount");
    p.lightPos = u("u_lightPos[0]");
    p.lightDir = u("u_lightDir[0]");
    p.lightColor = u("u_lightColor[0]");
    p.cameraPos = u("u_cameraPos");
    p.fog = u("u_fog");
    p.fogColor = u("u_fogColor");
    return p;
}

GpuMesh upload(const MeshData& m) {
    std::vector<float> interleaved;
    interleaved.reserve(m.positions.size() * 8);
    for (size_t i = 0; i < m.positions.size(); ++i) {
        interleaved.insert(interleaved.end(), {m.positions[i].x, m.positions[i].y, m.positions[i].z, m.normals[i].x,
                                               m.normals[i].y, m.normals[i].z, m.uvs[i].x, m.uvs[i].y});
    }
    GpuMesh g;
    gl.GenVertexArrays(1, &g.vao);
    gl.BindVertexArray(g.vao);
    gl.GenBuffers(1, &g.vbo);
    gl.BindBuffer(GL_ARRAY_BUFFER, g.vbo);
    gl.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(interleaved.size() * sizeof(float)), interleaved.data(), GL_STATIC_DRAW);
    gl.GenBuffers(1, &g.ibo);
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(m.indices.size() * sizeof(uint32_t)), m.indices.data(),
                  GL_STATIC_DRAW);
    const GLsizei stride = 8 * sizeof(float);
    gl.EnableVertexAttribArray(0);
    gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
    gl.EnableVertexAttribArray(1);
    gl.VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
    gl.EnableVertexAttribArray(2);
    gl.VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
    gl.BindVertexArray(0);
    g.count = GLsizei(m.indices.size());
    return g;
}

void release(GpuMesh& g) {
    gl.DeleteVertexArrays(1, &g.vao);
    gl.DeleteBuffers(1, &g.vbo);
    gl.DeleteBuffers(1, &g.ibo);
}

uint64_t hashBytes(uint64_t h, const void* data, size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return (h ^ n) * 1099511628211ull;
}

uint64_t meshKey(const MeshFilter& f) {
    uint64_t h = 14695981039346656037ull;
    h = hashBytes(h, f.vertices.data(), f.vertices.size() * sizeof(glm::vec3));
    h = hashBytes(h, f.triangles.data(), f.triangles.size() * sizeof(int));
    h = hashBytes(h, f.normals.data(), f.normals.size() * sizeof(glm::vec3));
    h = hashBytes(h, f.uvs.data(), f.uvs.size() * sizeof(glm::vec2));
    return h;
}

void collect(GameObject& o, std::vector<Camera*>& cameras, std::vector<MeshRenderer*>& meshes,
             std::vector<Light*>& lights) {
    if (!o.activeSelf() || o.destroyPending()) return;
    for (auto& c : o.components()) {
        Component* p = c.get();
        if (!p->isActiveAndEnabled()) continue;
        if (auto* cam = dynamic_cast<Camera*>(p))
            cameras.push_back(cam);
        else if (auto* mr = dynamic_cast<MeshRenderer*>(p))
            meshes.push_back(mr);
        else if (auto* l = dynamic_cast<Light*>(p))
            lights.push_back(l);
    }
    for (auto& ch : o.children()) collect(*ch, cameras, meshes, lights);
}

// View matrix of a camera looking along its object's forward (+Z) with +X to the
// right of the picture, as the scene files' axes have it.
glm::mat4 viewOf(const GameObject& o) {
    const glm::quat q = o.rotation();
    const glm::vec3 r = q * glm::vec3(1, 0, 0), u = q * glm::vec3(0, 1, 0), f = q * glm::vec3(0, 0, 1);
    const glm::vec3 eye = o.position();
    glm::mat4 v(1.f);
    v[0][0] = r.x, v[1][0] = r.y, v[2][0] = r.z, v[3][0] = -glm::dot(r, eye);
    v[0][1] = u.x, v[1][1] = u.y, v[2][1] = u.z, v[3][1] = -glm::dot(u, eye);
    v[0][2] = -f.x, v[1][2] = -f.y, v[2][2] = -f.z, v[3][2] = glm::dot(f, eye);
    return v;
}

} // namespace

struct Renderer::Gpu {
    GpuApi api;
    Program program;
    std::unordered_map<std::string, GpuMesh> primitives;
    struct InlineMesh {
        GpuMesh mesh;
        long lastUsed = 0;
    };
    std::unordered_map<uint64_t, InlineMesh> inlineMeshes; // by content, so edited lists upload anew
    long frame = 0;
    std::unordered_map<std::string, GLuint> textures; // 0: failed to load, the fallback is used
    GLuint white = 0, fallback = 0;
    std::set<std::string> reported; // problems logged once each
    std::unique_ptr<OverlayPass> overlay;
    Engine* engine = nullptr; // the engine of the frame being drawn

    void reportOnce(const std::string& line) {
        if (reported.insert(line).second) logError(line);
    }

    // Meshes of lists nobody has drawn for a while (edited, or their object gone) are freed.
    void endFrame() {
        ++frame;
        for (auto it = inlineMeshes.begin(); it != inlineMeshes.end();) {
            if (frame - it->second.lastUsed <= 120) {
                ++it;
                continue;
            }
            release(it->second.mesh);
            it = inlineMeshes.erase(it);
        }
    }

    ~Gpu() {
        overlay.reset();
        for (auto& [_, m] : primitives) release(m);
        for (auto& [_, m] : inlineMeshes) release(m.mesh);
        for (auto& [_, t] : textures)
            if (t) gl.DeleteTextures(1, &t);
        gl.DeleteTextures(1, &white);
        gl.DeleteTextures(1, &fallback);
        gl.DeleteProgram(program.id);
    }

    const GpuMesh* meshFor(const MeshRenderer& r) {
        const GameObject& o = r.gameObject();
        const MeshFilter* f = o.getComponent<MeshFilter>();
        if (!f) {
            reportOnce("MeshRenderer on '" + o.name + "' has no MeshFilter; it is not drawn");
            return nullptr;
        }
        if (!f->vertices.empty()) {
            const uint64_t key = meshKey(*f);
            if (auto it = inlineMeshes.find(key); it != inlineMeshes.end()) {
                it->second.lastUsed = frame;
                return &it->second.mesh;
            }
            std::string why;
            auto data = meshFromLists(f->vertices, f->triangles, f->normals, f->uvs, &why);
            if (!data) {
                reportOnce("MeshFilter on '" + o.name + "': " + why + "; it is not drawn");
                return nullptr;
            }
            InlineMesh& entry = inlineMeshes[key];
            entry = {upload(*data), frame};
            return &entry.mesh;
        }
        if (auto it = primitives.find(f->mesh); it != primitives.end()) return &it->second;
        auto data = primitiveMesh(f->mesh);
        if (!data) {
            reportOnce("MeshFilter on '" + o.name + "': no mesh named '" + f->mesh +
                       "' (box, sphere, cylinder, plane, wheel) and no vertices; it is not drawn");
            return nullptr;
        }
        return &(primitives[f->mesh] = upload(*data));
    }

    // A texture by resource name, loaded once; the fallback when it does not load.
    GLuint namedTexture(const std::string& name, const std::string& who) {
        if (name.empty()) return white;
        if (auto it = textures.find(name); it != textures.end()) return it->second ? it->second : fallback;
        const GLuint t = engine ? loadPngTexture(*engine, name, who) : 0;
        textures[name] = t;
        return t ? t : fallback;
    }

    GLuint textureFor(const MeshRenderer& r) {
        return namedTexture(r.material.mainTex, "MeshRenderer on '" + r.gameObject().name + "'");
    }
};

Renderer::Renderer(const RenderMode& mode) : mode_(mode) {
    if (mode.kind == RenderMode::Null) return;
    context_ = mode.kind == RenderMode::Window ? createWindowContext(mode.window)
                                               : createOffscreenContext(mode.size, mode.api);
    gpu_ = std::make_unique<Gpu>();
    gpu_->api = context_->api();
    gpu_->program = makeMeshProgram(gpu_->api);
    const uint8_t white[4] = {255, 255, 255, 255}, magenta[4] = {255, 0, 255, 255};
    gpu_->white = makeTexture(1, 1, white, false);
    gpu_->fallback = makeTexture(1, 1, magenta, false);
    gpu_->overlay = std::make_unique<OverlayPass>(
        gpu_->api, [gpu = gpu_.get()](const std::string& name) { return gpu->namedTexture(name, "Overlay"); },
        gpu_->white);
    log("Renderer: " + context_->description());
}

Renderer::~Renderer() {
    if (context_) context_->makeCurrent();
    gpu_.reset();
    context_.reset();
}

void Renderer::render(Engine& engine) {
    stats_ = {};
    if (!context_) return;
    if (mode_.kind == RenderMode::Window && mode_.window.pumpEvents && !context_->pumpEvents()) engine.quit();
    context_->makeCurrent();
    const glm::ivec2 size = context_->drawableSize();
    keepScreenCurrent(engine);
    drawScene(engine, context_->framebuffer(), size);
    drawOverlay(engine, context_->framebuffer(), size);
    context_->present();
    gpu_->endFrame();
    gpu_->overlay->endFrame();
    ++frames_;
}

void Renderer::addOverlaySource(OverlaySource* source) {
    if (source && std::find(overlaySources_.begin(), overlaySources_.end(), source) == overlaySources_.end())
        overlaySources_.push_back(source);
}

void Renderer::removeOverlaySource(OverlaySource* source) { std::erase(overlaySources_, source); }

void Renderer::drawOverlay(Engine& engine, unsigned framebuffer, glm::ivec2 size) {
    if (overlaySources_.empty()) return;
    OverlayList list;
    list.screenSize = {engine.screen().width, engine.screen().height};
    // A source may add or remove sources while it builds; walk a copy.
    const std::vector<OverlaySource*> sources = overlaySources_;
    for (OverlaySource* s : sources)
        if (std::find(overlaySources_.begin(), overlaySources_.end(), s) != overlaySources_.end())
            s->buildOverlay(engine, list);
    gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    stats_.overlayQuads = int(list.quads.size());
    stats_.overlayDraws = gpu_->overlay->draw(list, size);
}

void Renderer::drawScene(Engine& engine, unsigned framebuffer, glm::ivec2 size) {
    stats_ = {};
    gpu_->engine = &engine;
    std::vector<Camera*> cameras;
    std::vector<MeshRenderer*> meshes;
    std::vector<Light*> lights;
    for (const Scene* s :
         {static_cast<const Scene*>(&engine.keptObjects()), static_cast<const Scene*>(&engine.scene())})
        for (auto& root : s->roots()) collect(*root, cameras, meshes, lights);
    std::stable_sort(cameras.begin(), cameras.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });

    gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl.Viewport(0, 0, size.x, size.y);
    if (cameras.empty()) { // nothing looks: a black picture
        gl.ClearColor(0.f, 0.f, 0.f, 1.f);
        gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return;
    }

    // Lights: the brightest directional one is the sun; up to kMaxLights spot and point lights.
    const Light* sun = nullptr;
    std::vector<const Light*> local;
    for (const Light* l : lights) {
        if (l->type == LightType::Directional) {
            if (!sun || l->intensity > sun->intensity) sun = l;
        } else if (int(local.size()) < kMaxLights) {
            local.push_back(l);
        }
    }
    const Program& p = gpu_->program;
    gl.UseProgram(p.id);
    gl.Uniform1i(p.mainTex, 0);
    gl.Uniform3fv(p.ambient, 1, glm::value_ptr(settings_.ambientColor));
    const glm::vec3 sunDir = sun ? -glm::normalize(sun->gameObject().forward()) : glm::vec3(0, 1, 0);
    const glm::vec3 sunColor = sun ? sun->color * sun->intensity : glm::vec3(0.f);
    gl.Uniform3fv(p.sunDir, 1, glm::value_ptr(sunDir));
    gl.Uniform3fv(p.sunColor, 1, glm::value_ptr(sunColor));
    glm::vec4 lpos[kMaxLights], ldir[kMaxLights];
    glm::vec3 lcol[kMaxLights];
    for (size_t i = 0; i < local.size(); ++i) {
        const Light& l = *local[i];
        lpos[i] = glm::vec4(l.gameObject().position(), l.range);
        const float cosHalf = std::cos(glm::radians(glm::clamp(l.spotAngle, 1.f, 179.f) * 0.5f));
        ldir[i] = glm::vec4(glm::normalize(l.gameObject().forward()), l.type == LightType::Spot ? cosHalf : -2.f);
        lcol[i] = l.color * l.intensity;
    }
    gl.Uniform1i(p.lightCount, GLint(local.size()));
    if (!local.empty()) {
        gl.Uniform4fv(p.lightPos, GLsizei(local.size()), glm::value_ptr(lpos[0]));
        gl.Uniform4fv(p.lightDir, GLsizei(local.size()), glm::value_ptr(ldir[0]));
        gl.Uniform3fv(p.lightColor, GLsizei(local.size()), glm::value_ptr(lcol[0]));
    }
    const glm::vec3 fog(settings_.fogStart, settings_.fogEnd, settings_.fog ? 1.f : 0.f);
    gl.Uniform3fv(p.fog, 1, glm::value_ptr(fog));
    gl.Uniform3fv(p.fogColor, 1, glm::value_ptr(settings_.fogColor));
    gl.ActiveTexture(GL_TEXTURE0);

    gl.Enable(GL_DEPTH_TEST);
    gl.DepthFunc(GL_LEQUAL);
    gl.Enable(GL_CULL_FACE);
    gl.CullFace(GL_BACK);
    // The view mirrors the scene's axes into GL's, so outward faces reach the screen clockwise.
    gl.FrontFace(GL_CW);

    const float aspect = float(size.x) / float(std::max(size.y, 1));
    for (Camera* cam : cameras) {
        ++stats_.cameras;
        const glm::vec4& cc = cam->clearColor;
        gl.ClearColor(cc.r, cc.g, cc.b, cc.a);
        gl.DepthMask(GL_TRUE);
        gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

        const glm::mat4 view = viewOf(cam->gameObject());
        const float nearClip = std::max(cam->nearClip, 1e-4f);
        const float farClip = std::max(cam->farClip, nearClip * 1.001f);
        const glm::mat4 proj =
            glm::perspective(glm::radians(glm::clamp(cam->fieldOfView, 1.f, 179.f)), aspect, nearClip, farClip);
        const glm::mat4 viewProj = proj * view;
        gl.UniformMatrix4fv(p.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
        const glm::vec3 eye = cam->gameObject().position();
        gl.Uniform3fv(p.cameraPos, 1, glm::value_ptr(eye));

        struct Item {
            MeshRenderer* r;
            float depth;
        };
        std::vector<Item> opaque, transparent;
        for (MeshRenderer* r : meshes) {
            if (!cam->seesLayer(r->gameObject().layer)) {
                ++stats_.culled;
                continue;
            }
            const float d = -(view * glm::vec4(r->gameObject().position(), 1.f)).z;
            (r->material.transparent ? transparent : opaque).push_back({r, d});
        }
        std::stable_sort(opaque.begin(), opaque.end(), [](const Item& a, const Item& b) { return a.depth < b.depth; });
        std::stable_sort(transparent.begin(), transparent.end(),
                         [](const Item& a, const Item& b) { return a.depth > b.depth; });

        auto draw = [&](const Item& item) {
            const MeshRenderer& r = *item.r;
            const GpuMesh* mesh = gpu_->meshFor(r);
            if (!mesh) return;
            const Material& m = r.material;
            const bool lit = m.shader != "unlit";
            if (m.shader != "lit" && m.shader != "unlit")
                gpu_->reportOnce("MeshRenderer on '" + r.gameObject().name + "': no shader named '" + m.shader +
                                 "' (lit, unlit); drawn lit");
            const glm::mat4 model = r.gameObject().localToWorld();
            const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(model)));
            gl.UniformMatrix4fv(p.model, 1, GL_FALSE, glm::value_ptr(model));
            gl.UniformMatrix3fv(p.normalMatrix, 1, GL_FALSE, glm::value_ptr(normalMatrix));
            gl.Uniform4fv(p.color, 1, glm::value_ptr(m.color));
            gl.Uniform1f(p.emission, m.emission);
            gl.Uniform1i(p.lit, lit ? 1 : 0);
            gl.BindTexture(GL_TEXTURE_2D, gpu_->textureFor(r));
            gl.BindVertexArray(mesh->vao);
            gl.DrawElements(GL_TRIANGLES, mesh->count, GL_UNSIGNED_INT, nullptr);
            ++stats_.drawn;
        };
        gl.Disable(GL_BLEND);
        for (const Item& i : opaque) draw(i);
        if (!transparent.empty()) {
            gl.Enable(GL_BLEND);
            gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
            gl.DepthMask(GL_FALSE);
            for (const Item& i : transparent) draw(i);
            gl.DepthMask(GL_TRUE);
            gl.Disable(GL_BLEND);
        }
    }
    gl.BindVertexArray(0);
}

namespace {
Image readPixels(unsigned framebuffer, glm::ivec2 size) {
    Image img;
    img.width = size.x;
    img.height = size.y;
    img.rgba.resize(size_t(size.x) * size_t(size.y) * 4);
    std::vector<uint8_t> rows(img.rgba.size());
    gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl.PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.ReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    const size_t stride = size_t(size.x) * 4;
    for (int y = 0; y < size.y; ++y) // GL counts rows from the bottom
        std::memcpy(&img.rgba[size_t(y) * stride], &rows[size_t(size.y - 1 - y) * stride], stride);
    return img;
}
} // namespace

std::optional<Image> Renderer::readTarget() {
    if (!context_) return std::nullopt;
    context_->makeCurrent();
    return readPixels(context_->framebuffer(), context_->drawableSize());
}

std::optional<Image> Renderer::renderImage(Engine& engine, glm::ivec2 size) {
    if (!context_) return std::nullopt;
    context_->makeCurrent();
    if (size.x <= 0 || size.y <= 0) size = context_->drawableSize();
    GLuint fbo = 0, rbo[2] = {0, 0};
    gl.GenFramebuffers(1, &fbo);
    gl.GenRenderbuffers(2, rbo);
    std::optional<Image> img;
    if (attachColourAndDepth(fbo, rbo, size.x, size.y)) {
        drawScene(engine, fbo, size);
        drawOverlay(engine, fbo, size);
        img = readPixels(fbo, size);
    } else {
        logError("Renderer: no " + std::to_string(size.x) + "x" + std::to_string(size.y) + " picture target");
    }
    gl.BindFramebuffer(GL_FRAMEBUFFER, context_->framebuffer());
    gl.DeleteFramebuffers(1, &fbo);
    gl.DeleteRenderbuffers(2, rbo);
    return img;
}

void Renderer::keepScreenCurrent(Engine& engine) const {
    if (!context_) return;
    const glm::ivec2 size = context_->drawableSize();
    engine.screen().width = size.x;
    engine.screen().height = size.y;
    engine.screen().dpi = context_->dpi();
}

Renderer& installRenderer(Engine& engine, const RenderMode& mode) {
    if (engine.service<Renderer>()) throw std::logic_error("installRenderer: this engine has a renderer already");
    Renderer& r = engine.adoptSystem(std::make_unique<Renderer>(mode));
    r.keepScreenCurrent(engine);
    return r;
}

} // namespace engine
