#include "engine/render/Renderer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <tuple>
#include <typeinfo>
#include <unordered_map>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/Log.h"
#include "engine/render/GlApi.h"
#include "engine/render/GlUtil.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/RenderGpu.h"
#include "engine/render/Shaders.h"
#include "engine/text/TextMesh.h"

namespace engine {

namespace {

// What the renderer takes from a component, by its class: asked of every component of
// every object each frame, so each class is looked into once.
enum class Drawn : uint8_t { Nothing, Camera, Mesh, Light, Text };
Drawn drawnAs(const Component& c) {
    static thread_local std::unordered_map<const std::type_info*, Drawn> byClass;
    const std::type_info* type = &typeid(c);
    if (auto it = byClass.find(type); it != byClass.end()) return it->second;
    Drawn d = Drawn::Nothing;
    if (dynamic_cast<const MeshRenderer*>(&c)) d = Drawn::Mesh;
    else if (dynamic_cast<const Camera*>(&c)) d = Drawn::Camera;
    else if (dynamic_cast<const Light*>(&c)) d = Drawn::Light;
    else if (dynamic_cast<const TextMesh*>(&c)) d = Drawn::Text;
    byClass.emplace(type, d);
    return d;
}

// The walk goes down active objects only, so each component it reaches is on an object
// active in the hierarchy and needs only its own switch looked at.
void collect(GameObject& o, std::vector<Camera*>& cameras, std::vector<MeshRenderer*>& meshes,
             std::vector<Light*>& lights, std::vector<TextMesh*>& texts) {
    if (!o.activeSelf() || o.destroyPending()) return;
    o.forEachComponent<Component>([&](Component& c) {
        if (!c.enabled()) return;
        switch (drawnAs(c)) {
        case Drawn::Mesh: meshes.push_back(static_cast<MeshRenderer*>(&c)); break;
        case Drawn::Camera: cameras.push_back(static_cast<Camera*>(&c)); break;
        case Drawn::Light: lights.push_back(static_cast<Light*>(&c)); break;
        case Drawn::Text: texts.push_back(static_cast<TextMesh*>(&c)); break;
        case Drawn::Nothing: break;
        }
    });
    for (auto& ch : o.children()) collect(*ch, cameras, meshes, lights, texts);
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

Frustum::Frustum(const glm::mat4& m) {
    const glm::mat4 t = glm::transpose(m);
    const glm::vec4 planes[6] = {t[3] + t[0], t[3] - t[0], t[3] + t[1], t[3] - t[1], t[3] + t[2], t[3] - t[2]};
    for (int i = 0; i < 6; ++i) plane[i] = planes[i] / std::max(glm::length(glm::vec3(planes[i])), 1e-12f);
}

bool Frustum::touches(const glm::vec3& centre, float radius) const {
    for (const glm::vec4& p : plane)
        if (glm::dot(glm::vec3(p), centre) + p.w < -radius) return false;
    return true;
}

float maxScale(const glm::mat4& m) {
    return std::sqrt(std::max({glm::dot(glm::vec3(m[0]), glm::vec3(m[0])), glm::dot(glm::vec3(m[1]), glm::vec3(m[1])),
                               glm::dot(glm::vec3(m[2]), glm::vec3(m[2]))}));
}

namespace {

// The level of a mesh to draw for its size on the picture (the lower quality levels
// take the coarser ones sooner); nullptr when it is under two pixels tall, which no
// one can see, or under the renderer's cullBelowPixels. What is within a few metres,
// the car the camera sits in above all, is drawn in full.
const GpuMesh* levelOfDetail(const GpuMesh& mesh, float radius, float distance, const glm::mat4& projection, int height,
                             int quality, float cullBelow) {
    static constexpr float kBias[kQualityLevels] = {0.5f, 0.75f, 1.f, 1.f, 1.25f, 1.5f};
    static constexpr float kAlwaysFullWithin = 3.f; // metres from the sphere's surface
    if (distance < radius + kAlwaysFullWithin) return &mesh;
    const float pixels =
        pixelsTall(radius, distance, projection, height) * kBias[std::clamp(quality, 0, kQualityLevels - 1)];
    if (pixels < std::max(cullBelow, 2.f)) return nullptr;
    return &mesh.forPixels(pixels);
}

// Whether two materials draw alike, whichever objects they belong to: templates give
// each of their objects a material of its own, and the copies of one (four tyres) are
// drawn in one draw all the same.
bool sameLook(const Material& a, const Material& b) {
    return &a == &b ||
           (a.shader == b.shader && a.color == b.color && a.mainTex == b.mainTex && a.emission == b.emission &&
            a.transparent == b.transparent && a.floats == b.floats && a.colors == b.colors && a.textures == b.textures);
}

// Reorders items so that those of one mesh, look and `apart` value (lookOf gives the
// three for an item; a null mesh stands for any small one) follow one another where the
// first of them stood, and returns the lengths of those runs in order.
template <typename T, typename LookOf>
std::vector<size_t> groupCopies(std::vector<T>& items, LookOf lookOf) {
    struct Run {
        const GpuMesh* mesh;
        const Material* material;
        bool apart;
        std::vector<size_t> members;
    };
    std::vector<Run> runs;
    std::unordered_multimap<const GpuMesh*, size_t> byMesh; // runs of each mesh
    for (size_t i = 0; i < items.size(); ++i) {
        const auto [mesh, material, apart] = lookOf(items[i]);
        Run* run = nullptr;
        for (auto [it, end] = byMesh.equal_range(mesh); it != end && !run; ++it) {
            Run& r = runs[it->second];
            if (r.apart == apart && sameLook(*r.material, *material)) run = &r;
        }
        if (!run) {
            byMesh.emplace(mesh, runs.size());
            run = &runs.emplace_back(Run{mesh, material, apart, {}});
        }
        run->members.push_back(i);
    }
    std::vector<T> reordered;
    std::vector<size_t> lengths;
    for (const Run& r : runs) {
        for (size_t i : r.members) reordered.push_back(items[i]);
        lengths.push_back(r.members.size());
    }
    items = std::move(reordered);
    return lengths;
}

// Meshes smaller than this (metres of bounding radius) take the fog per vertex: across a
// car or a tree the distance to the camera is as good as straight between the corners,
// while a wide ground or road needs it per pixel.
constexpr float kFogByVertexBelow = 10.f;

// The most corners one batch of copies moves on the CPU and uploads (2 MB a draw).
constexpr size_t kBatchMaxCorners = 65536;

glm::ivec2 targetSizeOf(const Camera& c) {
    return glm::clamp(glm::ivec2(c.targetWidth, c.targetHeight), glm::ivec2(1), glm::ivec2(4096));
}

} // namespace

Renderer::Renderer(const RenderMode& mode) : mode_(mode) {
    registerEffect(
        "colorGrade", shaders::kColorGrade,
        {{"brightness", 1.f}, {"contrast", 1.f}, {"saturation", 1.f}, {"tintR", 1.f}, {"tintG", 1.f}, {"tintB", 1.f}});
    registerEffect("vignette", shaders::kVignette, {{"strength", 0.5f}, {"radius", 0.6f}, {"softness", 0.4f}});
    registerEffect("glow", shaders::kGlow, {{"threshold", 0.8f}, {"intensity", 1.f}, {"radius", 3.f}});
    registerEffect(kAntialiasEffect, shaders::kAntialias);
    antialias_ = std::make_unique<ScreenEffect>();
    antialias_->effect = kAntialiasEffect;
    if (mode.kind == RenderMode::Null) return;
    context_ = mode.kind == RenderMode::Window ? createWindowContext(mode.window)
                                               : createOffscreenContext(mode.size, mode.api);
    gpu_ = std::make_unique<Gpu>(context_->api(), *this);
    log("Renderer: " + context_->description());
}

Renderer::~Renderer() {
    if (context_) context_->makeCurrent();
    gpu_.reset();
    context_.reset();
}

void Renderer::setTexture(const std::string& name, Image image) {
    Procedural& p = procedural_[name];
    p.image = std::move(image);
    p.version = ++proceduralVersion_;
}

void Renderer::removeTexture(const std::string& name) { procedural_.erase(name); }

const Image* Renderer::texture(const std::string& name) const {
    auto it = procedural_.find(name);
    return it != procedural_.end() ? &it->second.image : nullptr;
}

void Renderer::registerEffect(const std::string& name, std::string body, std::map<std::string, float> defaults) {
    effects_[name] = {std::move(body), std::move(defaults)};
    if (gpu_) { // built again on its next use
        if (auto it = gpu_->effects.find(name); it != gpu_->effects.end()) {
            if (it->second.id) gl.DeleteProgram(it->second.id);
            gpu_->effects.erase(it);
        }
    }
}

void Renderer::setQualityLevel(int level) {
    quality_ = std::clamp(level, 0, kQualityLevels - 1);
    static constexpr int kShadowMap[kQualityLevels] = {0, 0, 512, 1024, 2048, 2048};
    settings_.shadowMapSize = kShadowMap[quality_];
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
    Frame f;
    for (const Scene* s :
         {static_cast<const Scene*>(&engine.keptObjects()), static_cast<const Scene*>(&engine.scene())})
        for (auto& root : s->roots()) collect(*root, f.cameras, f.meshes, f.lights, f.texts);
    f.placed.resize(f.meshes.size());
    std::stable_sort(f.cameras.begin(), f.cameras.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    for (MeshRenderer* r : f.meshes)
        if (!r->shared && !r->sharedMaterial.empty()) r->shared = materials_.get(r->sharedMaterial);

    gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl.Viewport(0, 0, size.x, size.y);
    if (f.cameras.empty()) { // nothing looks: a black picture
        gl.ClearColor(0.f, 0.f, 0.f, 1.f);
        gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return;
    }

    // The first camera of the screen: shadows are drawn round it, lights picked near it.
    Camera* main = nullptr;
    for (Camera* c : f.cameras)
        if (c->targetTexture.empty()) {
            main = c;
            break;
        }
    if (!main) main = f.cameras.front();

    // Lights: the brightest directional one is the sun; of the spot and point lights the
    // kMaxLights nearest the main camera (a night road has more headlights than that).
    const Light* sun = nullptr;
    std::vector<const Light*> local;
    for (const Light* l : f.lights) {
        if (l->type == LightType::Directional) {
            if (!sun || l->intensity > sun->intensity) sun = l;
        } else {
            local.push_back(l);
        }
    }
    if (int(local.size()) > kMaxLights) {
        const glm::vec3 eye = main->gameObject().position();
        auto nearer = [&](const Light* a, const Light* b) {
            return glm::length(a->gameObject().position() - eye) - a->range <
                   glm::length(b->gameObject().position() - eye) - b->range;
        };
        std::nth_element(local.begin(), local.begin() + kMaxLights, local.end(), nearer);
        local.resize(kMaxLights);
    }

    // The sun's shadows, drawn once a frame.
    if (sun && sun->shadows != LightShadows::None && settings_.shadowMapSize > 0) drawShadowMap(f, *sun, *main);

    f.sunDir = sun ? -glm::normalize(sun->gameObject().forward()) : glm::vec3(0, 1, 0);
    f.sunColor = sun ? sun->color * sun->intensity : glm::vec3(0.f);
    f.lightCount = int(local.size());
    for (size_t i = 0; i < local.size(); ++i) {
        const Light& l = *local[i];
        f.lightPos[i] = glm::vec4(l.gameObject().position(), l.range);
        const float cosHalf = std::cos(glm::radians(glm::clamp(l.spotAngle, 1.f, 179.f) * 0.5f));
        f.lightDir[i] = glm::vec4(glm::normalize(l.gameObject().forward()), l.type == LightType::Spot ? cosHalf : -2.f);
        f.lightColor[i] = l.color * l.intensity;
    }
    bindTexture(2, f.shadows ? gpu_->shadowMap : gpu_->white);
    bindTexture(0, gpu_->white);

    // Cameras drawing into textures first, so the screen's cameras see their pictures.
    for (Camera* cam : f.cameras) {
        if (cam->targetTexture.empty()) continue;
        ColourTarget& t = gpu_->cameraTargets[cam->targetTexture];
        t.lastDrawn = gpu_->frame;
        gpu_->retiredTargets.erase(cam->targetTexture);
        if (!t.ensure(targetSizeOf(*cam))) {
            gpu_->reportOnce("Camera on '" + cam->gameObject().name + "': no target texture of that size");
            continue;
        }
        gpu_->drawingInto = t.texture;
        drawCamera(f, *cam, t.fbo, t.size);
        gpu_->drawingInto = 0;
    }
    for (Camera* cam : f.cameras)
        if (cam->targetTexture.empty()) drawCamera(f, *cam, framebuffer, size);
    gl.BindVertexArray(0);
    gl.FrontFace(GL_CW);
    bindTexture(0, 0);
}

void Renderer::drawCamera(Frame& f, Camera& cam, unsigned framebuffer, glm::ivec2 size) {
    ++stats_.cameras;
    // Its screen effects, in component order; the camera then draws into a picture of
    // their own, and the last effect writes where the camera would have.
    std::vector<std::pair<const ScreenEffect*, const EffectSource*>> effects;
    for (auto& c : cam.gameObject().components()) {
        auto* e = dynamic_cast<const ScreenEffect*>(c.get());
        if (!e || !e->isActiveAndEnabled()) continue;
        auto it = effects_.find(e->effect);
        if (it == effects_.end()) {
            gpu_->reportOnce("ScreenEffect on '" + cam.gameObject().name + "': no effect named '" + e->effect +
                             "'; it is skipped");
            continue;
        }
        effects.emplace_back(e, &it->second);
    }
    // The screen's picture is smoothed last at the top quality levels.
    if (cam.targetTexture.empty() && quality_ >= kAntialiasFrom)
        effects.emplace_back(antialias_.get(), &effects_.at(kAntialiasEffect));
    unsigned into = framebuffer;
    if (!effects.empty()) {
        if (gpu_->effectTargets[0].ensure(size) && gpu_->effectTargets[1].ensure(size))
            into = gpu_->effectTargets[0].fbo;
        else effects.clear();
    }

    gl.BindFramebuffer(GL_FRAMEBUFFER, into);
    gl.Viewport(0, 0, size.x, size.y);
    const glm::vec4& cc = cam.clearColor;
    gl.ClearColor(cc.r, cc.g, cc.b, cc.a);
    gl.DepthMask(GL_TRUE);
    gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    const glm::mat4 view = viewOf(cam.gameObject());
    const float aspect = float(size.x) / float(std::max(size.y, 1));
    const glm::mat4 projection = cam.projection(aspect), viewProj = projection * view;
    const glm::vec3 eye = cam.gameObject().position();

    struct Item {
        MeshRenderer* r;
        const glm::mat4* model; // where its object is, for this frame
        float depth;            // the draw order's key
        const GpuMesh* mesh;
        bool shadowed;   // receives the sun's shadows and reaches into their box
        unsigned lights; // bit i: the frame's local light i reaches it
        float radius;    // of its bounds in the world
    };
    // Which of the frame's spot and point lights reach a sphere: past its range a light
    // adds nothing, so a draw takes only these into its shader.
    auto lightsReaching = [&f](const glm::vec3& centre, float radius) {
        unsigned mask = 0;
        for (int i = 0; i < f.lightCount; ++i)
            if (glm::length(glm::vec3(f.lightPos[i]) - centre) < f.lightPos[i].w + radius) mask |= 1u << i;
        return mask;
    };
    std::vector<Item> sky, opaque, transparent;
    const Frustum frustum(viewProj);
    // Surfaces wholly outside the shadowed box skip the shadow lookups.
    const Frustum shadowBox(f.shadowMatrix);
    for (size_t at = 0; at < f.meshes.size(); ++at) {
        MeshRenderer* r = f.meshes[at];
        const GameObject& o = r->gameObject();
        if (!cam.seesLayer(o.layer)) {
            ++stats_.culled;
            continue;
        }
        const Material& m = r->activeMaterial();
        const Frame::Placed& placed = f.placedAt(at, *gpu_);
        const GpuMesh* mesh = placed.mesh;
        if (!mesh) continue;
        const glm::mat4& model = placed.model;
        if (m.shader == "sky") {
            sky.push_back({r, &model, 0.f, mesh, false, 0u, 0.f});
            continue;
        }
        const float reach = cam.cullDistance(o.layer);
        if (reach > 0.f && glm::length(glm::vec3(model[3]) - eye) > reach) {
            ++stats_.distanceCulled;
            continue;
        }
        const glm::vec3 centre(model * glm::vec4(mesh->centre, 1.f));
        const float radius = mesh->radius * maxScale(model);
        if (!frustum.touches(centre, radius)) {
            ++stats_.frustumCulled;
            continue;
        }
        const GpuMesh* detail =
            levelOfDetail(*mesh, radius, glm::length(centre - eye), projection, size.y, quality_, r->cullBelowPixels);
        if (!detail) {
            ++stats_.smallCulled;
            continue;
        }
        stats_.coarse += detail != mesh;
        const float d = -(view * glm::vec4(centre, 1.f)).z;
        const bool shadowed = f.shadows && r->receiveShadows && shadowBox.touches(centre, radius);
        // Glass goes far to near by its centre. Opaque surfaces go near to far by the far
        // side of their bounds, so what stands on a wide ground or road is drawn before
        // it and the ground's hidden pixels fail the depth test instead of being shaded.
        const unsigned lights = lightsReaching(centre, radius);
        if (m.transparent) transparent.push_back({r, &model, d, detail, shadowed, lights, radius});
        else opaque.push_back({r, &model, d + radius, detail, shadowed, lights, radius});
    }
    std::stable_sort(opaque.begin(), opaque.end(), [](const Item& a, const Item& b) { return a.depth < b.depth; });
    std::stable_sort(transparent.begin(), transparent.end(),
                     [](const Item& a, const Item& b) { return a.depth > b.depth; });

    // A projection that mirrors the picture turns every triangle's winding round.
    gl.FrontFace(cam.invertCulling ? GL_CCW : GL_CW);
    gl.Disable(GL_BLEND);

    gl.Enable(GL_DEPTH_TEST);
    // Of two opaque surfaces at one depth the first drawn keeps the pixel: the smaller,
    // such as a dial's marks on its face or a line on the road.
    gl.DepthFunc(GL_LESS);
    gl.DepthMask(GL_TRUE);
    gl.Enable(GL_CULL_FACE);
    gl.CullFace(GL_BACK);

    // Each surface program takes the pass's shared uniforms the first time it is used in it.
    const long pass = ++gpu_->pass;
    const MeshProgram* current = nullptr;
    auto use = [&](unsigned features) -> const MeshProgram& {
        MeshProgram& p = gpu_->meshProgram(features);
        if (&p == current) return p;
        current = &p;
        gl.UseProgram(p.id);
        if (p.pass == pass) return p;
        p.pass = pass;
        gl.UniformMatrix4fv(p.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
        gl.Uniform3fv(p.cameraPos, 1, glm::value_ptr(eye));
        gl.Uniform1i(p.mainTex, 0);
        gl.Uniform1i(p.illum, 1);
        gl.Uniform1i(p.shadowMap, 2);
        gl.Uniform1i(p.sky1, 3);
        gl.Uniform1i(p.sky2, 4);
        gl.Uniform3fv(p.ambient, 1, glm::value_ptr(settings_.ambientColor));
        gl.Uniform3fv(p.sunDir, 1, glm::value_ptr(f.sunDir));
        gl.Uniform3fv(p.sunColor, 1, glm::value_ptr(f.sunColor));
        const glm::vec3 fog(settings_.fogEnd, 1.f / std::max(settings_.fogEnd - settings_.fogStart, 1e-4f),
                            settings_.fog ? 1.f : 0.f);
        gl.Uniform3fv(p.fog, 1, glm::value_ptr(fog));
        gl.Uniform3fv(p.fogColor, 1, glm::value_ptr(settings_.fogColor));
        gl.UniformMatrix4fv(p.shadowMatrix, 1, GL_FALSE, glm::value_ptr(f.shadowMatrix));
        const glm::vec4 shadow(1.f, 1.f / float(std::max(gpu_->shadowSize, 1)), f.softShadows ? 1.f : 0.f,
                               f.shadowStrength);
        gl.Uniform4fv(p.shadow, 1, glm::value_ptr(shadow));
        return p;
    };
    const unsigned fogFeature = settings_.fog ? kFeatureFog : 0u;

    // Texture units as the draws left them, so unchanged ones are not bound again.
    GLuint bound[5] = {0, 0, f.shadows ? gpu_->shadowMap : gpu_->white, 0, 0};
    bool known[5] = {false, false, true, false, false};
    auto bindOnce = [&](int unit, GLuint texture) {
        if (known[unit] && bound[unit] == texture) return;
        bindTexture(unit, texture);
        bound[unit] = texture;
        known[unit] = true;
    };
    // The sky after the opaque surfaces: on the far plane, under the depth test, it
    // costs only the pixels they left open. Seen from inside, so both faces.
    auto drawSky = [&] {
        if (sky.empty()) return;
        const SkyProgram& s = gpu_->sky;
        gl.UseProgram(s.id);
        current = nullptr;
        gl.UniformMatrix4fv(s.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
        gl.Uniform1i(s.mainTex, 0);
        gl.Uniform1i(s.tex, 1);
        gl.DepthMask(GL_FALSE);
        gl.Disable(GL_CULL_FACE);
        for (const Item& i : sky) {
            const GpuMesh* mesh = i.mesh;
            const Material& m = i.r->activeMaterial();
            glm::mat4 model = *i.model;
            model[3] = glm::vec4(eye, 1.f); // wherever its object is, the dome is round the camera
            const float a1 = m.getFloat("_a1", 1.f);
            const glm::vec2 blend(a1, m.getFloat("_a2", 1.f - a1));
            const glm::vec4 sky1 = m.getColor("_Sky1"), sky2 = m.getColor("_Sky2");
            gl.UniformMatrix4fv(s.model, 1, GL_FALSE, glm::value_ptr(model));
            gl.Uniform4fv(s.color, 1, glm::value_ptr(m.color));
            gl.Uniform4fv(s.sky1, 1, glm::value_ptr(sky1));
            gl.Uniform4fv(s.sky2, 1, glm::value_ptr(sky2));
            gl.Uniform2fv(s.blend, 1, glm::value_ptr(blend));
            const GameObject* who = &i.r->gameObject();
            bindOnce(1, gpu_->namedTexture(m.getTexture("_Tex"), who));
            bindOnce(0, gpu_->namedTexture(m.mainTex, who));
            gl.BindVertexArray(mesh->vao);
            gl.DrawElements(GL_TRIANGLES, mesh->count, GL_UNSIGNED_INT, nullptr);
            ++stats_.drawn;
        }
        gl.DepthMask(GL_TRUE);
        gl.Enable(GL_CULL_FACE);
    };
    // The lights of `mask` into the program's light uniforms, in the frame's order.
    auto setLights = [&f](const MeshProgram& p, unsigned mask) {
        glm::vec4 pos[kMaxLights], dir[kMaxLights];
        glm::vec3 colour[kMaxLights];
        int n = 0;
        for (int i = 0; i < f.lightCount; ++i) {
            if (!(mask >> i & 1u)) continue;
            pos[n] = f.lightPos[i];
            dir[n] = f.lightDir[i];
            colour[n] = f.lightColor[i];
            ++n;
        }
        gl.Uniform4fv(p.lightPos, n, glm::value_ptr(pos[0]));
        gl.Uniform4fv(p.lightDir, n, glm::value_ptr(dir[0]));
        gl.Uniform3fv(p.lightColor, n, glm::value_ptr(colour[0]));
    };
    std::vector<glm::mat4> models;      // of an instanced or batched draw
    std::vector<const GpuMesh*> shapes; // of a batched draw, one for each model
    // One draw for a run of items of one material and shadow setting: copies of one mesh
    // with their model matrices per instance, small meshes of any shapes moved on the CPU.
    auto draw = [&](const Item* const* items, size_t n) {
        const MeshRenderer& r = *items[0]->r;
        const GpuMesh* mesh = items[0]->mesh;
        const Material& m = r.activeMaterial();
        const bool lit = m.shader != "unlit";
        if (m.shader != "lit" && m.shader != "unlit")
            gpu_->reportOnce("MeshRenderer on '" + r.gameObject().name + "': no shader named '" + m.shader +
                             "' (lit, unlit, sky); drawn lit");
        const GameObject* who = &r.gameObject();
        const std::string &sky1 = m.getTexture("_Sky1"), &sky2 = m.getTexture("_Sky2");
        const std::string& illum = m.getTexture("_Illum");
        const bool reflects = lit && (!sky1.empty() || !sky2.empty()) && m.getFloat("_Reflectivity", 0.3f) > 0.f;
        const float cutoff = m.transparent ? 0.f : m.getFloat("_Cutoff", 0.f);
        unsigned features = fogFeature;
        unsigned lights = 0;
        if (fogFeature && std::all_of(items, items + n, [](const Item* i) { return i->radius < kFogByVertexBelow; }))
            features |= kFeatureFogVertex;
        if (!m.mainTex.empty()) features |= kFeatureMainTex;
        if (cutoff > 0.f) features |= kFeatureCutout;
        // Small meshes go moved into the world in one buffer (of a bounded size: the
        // opaque pass below cuts longer runs); copies of a bigger one, or very many, instanced.
        size_t corners = 0;
        for (size_t i = 0; i < n; ++i) corners += items[i]->mesh->vertices.size() / 8;
        const bool batched = n > 1 && !mesh->vertices.empty() && corners <= kBatchMaxCorners;
        if (n > 1 && !batched) features |= kFeatureInstanced;
        if (lit) {
            features |= kFeatureLit;
            for (size_t i = 0; i < n; ++i) lights |= items[i]->lights;
            if (lights) features |= kFeatureLights | unsigned(std::popcount(lights)) << kLightCountShift;
            if (items[0]->shadowed) features |= f.softShadows ? kFeatureShadow | kFeatureSoftShadow : kFeatureShadow;
            if (reflects) features |= kFeatureReflect;
            if (m.emission != 0.f) features |= illum.empty() ? kFeatureEmission : kFeatureEmission | kFeatureIllumTex;
            if (quality_ >= kCoatFrom && m.getFloat("_ClearCoat", 0.f) > 0.f) features |= kFeatureCoat;
        }
        const MeshProgram& p = use(features);
        if (n == 1 || batched) {
            const glm::mat4 model = batched ? glm::mat4(1.f) : *items[0]->model;
            gl.UniformMatrix4fv(p.model, 1, GL_FALSE, glm::value_ptr(model));
            if (lit) {
                const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(model)));
                gl.UniformMatrix3fv(p.normalMatrix, 1, GL_FALSE, glm::value_ptr(normalMatrix));
            }
        }
        if (lights) setLights(p, lights);
        const glm::vec4 colour = m.color * m.getColor("_TintColor");
        gl.Uniform4fv(p.color, 1, glm::value_ptr(colour));
        if (features & kFeatureEmission) gl.Uniform1f(p.emission, m.emission);
        if (features & kFeatureCutout) gl.Uniform1f(p.cutoff, cutoff);
        if (features & kFeatureCoat) {
            const glm::vec2 coat(std::min(m.getFloat("_ClearCoat"), 1.f),
                                 std::max(m.getFloat("_Shininess", 64.f), 1.f));
            gl.Uniform2fv(p.coat, 1, glm::value_ptr(coat));
        }
        if (reflects) {
            const float a1 = m.getFloat("_a1", 1.f);
            const glm::vec3 reflect(glm::clamp(m.getFloat("_Reflectivity", 0.3f), 0.f, 1.f), a1,
                                    m.getFloat("_a2", 1.f - a1));
            gl.Uniform3fv(p.reflect, 1, glm::value_ptr(reflect));
            bindOnce(3, gpu_->namedTexture(sky1, who, gpu_->black));
            bindOnce(4, gpu_->namedTexture(sky2, who, gpu_->black));
        }
        if (features & kFeatureIllumTex) bindOnce(1, gpu_->namedTexture(illum, who));
        if (features & kFeatureMainTex) bindOnce(0, gpu_->namedTexture(m.mainTex, who));
        gl.BindVertexArray(mesh->vao);
        // _Cull 0 draws both faces: a card seen from either side (plants, which the
        // mirror sees from behind) needs its triangles once, not twice.
        const bool bothFaces = m.getFloat("_Cull", 2.f) == 0.f;
        if (bothFaces) gl.Disable(GL_CULL_FACE);
        if (n == 1) {
            gl.DrawElements(GL_TRIANGLES, mesh->count, GL_UNSIGNED_INT, nullptr);
        } else {
            models.clear();
            for (size_t i = 0; i < n; ++i) models.push_back(*items[i]->model);
            if (batched) {
                shapes.clear();
                for (size_t i = 0; i < n; ++i) shapes.push_back(items[i]->mesh);
                gl.DrawElements(GL_TRIANGLES, gpu_->fillBatch(shapes, models), GL_UNSIGNED_INT, nullptr);
            } else {
                gpu_->setInstanceModels(models);
                gl.DrawElementsInstanced(GL_TRIANGLES, mesh->count, GL_UNSIGNED_INT, nullptr, GLsizei(n));
            }
            stats_.instanced += int(n);
        }
        if (bothFaces) gl.Enable(GL_CULL_FACE);
        ++stats_.drawn;
        for (size_t i = 0; i < n; ++i) stats_.triangles += items[i]->mesh->count / 3;
    };
    // Opaque surfaces near to far, copies of one mesh and look drawn together where the
    // nearest of them comes. Small meshes of one look go together whatever their shape:
    // every plant in view, of every kind, in one batch still near to far, so the nearer
    // ones hide the farther before their pixels are shaded.
    {
        std::vector<const Item*> ordered;
        for (const Item& i : opaque) ordered.push_back(&i);
        const std::vector<size_t> runs = groupCopies(ordered, [](const Item* i) {
            const GpuMesh* shape = i->mesh->vertices.empty() ? i->mesh : nullptr;
            return std::tuple{shape, &i->r->activeMaterial(), i->shadowed};
        });
        for (size_t b = 0, at = 0; b < runs.size(); at += runs[b++]) {
            const Item* const* run = &ordered[at];
            const size_t n = runs[b];
            if (std::all_of(run, run + n, [&](const Item* i) { return i->mesh == run[0]->mesh; })) {
                draw(run, n); // copies of one mesh: past kBatchMaxCorners they go instanced
                continue;
            }
            // Meshes of several shapes: in batches of at most kBatchMaxCorners corners.
            size_t from = 0, corners = 0;
            for (size_t k = 0; k < n; ++k) {
                const size_t c = run[k]->mesh->vertices.size() / 8;
                if (k > from && corners + c > kBatchMaxCorners) {
                    draw(run + from, k - from);
                    from = k;
                    corners = 0;
                }
                corners += c;
            }
            draw(run + from, n - from);
        }
    }
    gl.DepthFunc(GL_LEQUAL); // the sky lies on the far plane, where the clear left the depth
    drawSky();
    if (!transparent.empty()) {
        gl.Enable(GL_BLEND);
        gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        gl.DepthMask(GL_FALSE);
        for (const Item& i : transparent) {
            const Item* one = &i;
            draw(&one, 1);
        }
        gl.DepthMask(GL_TRUE);
        gl.Disable(GL_BLEND);
    }
    if (!f.texts.empty()) {
        // 3D text: blended like glass, far to near, within each layer's distance.
        std::vector<std::pair<float, TextMesh*>> near;
        for (TextMesh* t : f.texts) {
            const GameObject& o = t->gameObject();
            if (!cam.seesLayer(o.layer)) continue;
            const float reach = cam.cullDistance(o.layer);
            if (reach > 0.f && glm::length(o.position() - eye) > reach) continue;
            near.emplace_back(-(view * glm::vec4(o.position(), 1.f)).z, t);
        }
        std::stable_sort(near.begin(), near.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        std::vector<TextMesh*> ordered;
        for (auto& [_, t] : near) ordered.push_back(t);
        if (!ordered.empty()) {
            auto visible = [&](const glm::vec3& centre, float radius) {
                return frustum.touches(centre, radius) &&
                       pixelsTall(radius, glm::length(centre - eye), projection, size.y) >= 2.f;
            };
            stats_.texts += gpu_->text->draw(*gpu_->engine, ordered, use(kFeatureMainTex | fogFeature), visible);
        }
    }
    gl.FrontFace(GL_CW);

    if (!effects.empty()) runEffects(effects, framebuffer, size);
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

std::optional<Image> Renderer::cameraPicture(const std::string& texture) {
    if (!context_) return std::nullopt;
    auto it = gpu_->cameraTargets.find(texture);
    if (it == gpu_->cameraTargets.end() || !it->second.fbo) return std::nullopt;
    context_->makeCurrent();
    Image img = readPixels(it->second.fbo, it->second.size);
    gl.BindFramebuffer(GL_FRAMEBUFFER, context_->framebuffer());
    return img;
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
    r.materials_ = MaterialLibrary(&engine.resources());
    r.setQualityLevel(engine.settings().getInt("render.quality", kDefaultQuality));
    r.settings().shadowDistance = engine.settings().getFloat("render.shadow_distance", r.settings().shadowDistance);
    r.keepScreenCurrent(engine);
    return r;
}

} // namespace engine
