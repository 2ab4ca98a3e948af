/*
 * Builds, caches and frees the GL objects that the renderer's passes draw with. A pass asks for a
 * mesh, texture or program by renderer, name or feature set; the first request builds it and later
 * ones find it in a map, where failed named meshes, PNG files and effects are remembered too.
 * Frame::placedAt sits in front of the mesh lookup, so that the shadow map and the cameras share
 * one result per frame. endFrame advances the frame counter and frees what has gone unused for
 * long, judged by the frame numbers stamped on the entries. All of it, the destructor included,
 * needs the renderer's GL context to be current.
 */
#include "engine/render/RenderGpu.h"

#include <algorithm>
#include <cstring>

#include "engine/core/Log.h"
#include "engine/render/GlUtil.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/Shaders.h"

namespace engine {

namespace {

// Meshes of up to this many corners keep them for batches: a plant card or a post, not a
// car body.
constexpr size_t kBatchMaxVertices = 128;

// Packs each corner as eight floats (position, normal, uv) into one buffer and records the layout
// in a vertex array. The normals and uvs must be at least as long as the positions, since one
// index reads all three.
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
    setFloatAttributes({3, 3, 2});
    // Unbound at once, because a vertex array remembers its index buffer: a later bind of another
    // one would otherwise change this mesh.
    gl.BindVertexArray(0);
    g.count = GLsizei(m.indices.size());
    // A mesh of exactly 128 corners still keeps its copy. An empty vertices list is how fillBatch
    // and the draw code recognise a mesh that cannot be batched. The move comes after BufferData
    // has copied the floats to GL.
    if (m.positions.size() <= kBatchMaxVertices) {
        g.vertices = std::move(interleaved);
        g.indices = m.indices;
    }
    if (!m.positions.empty()) {
        glm::vec3 lo = m.positions[0], hi = lo;
        for (const glm::vec3& v : m.positions) lo = glm::min(lo, v), hi = glm::max(hi, v);
        // The centre is that of the bounding box, and the radius reaches to the farthest vertex
        // from it. Corners at x = 0 and x = 2 give centre 1 and radius 1. An empty mesh keeps
        // radius 0.
        g.centre = (lo + hi) * 0.5f;
        for (const glm::vec3& v : m.positions) g.radius = std::max(g.radius, glm::length(v - g.centre));
    }
    return g;
}

// Frees the mesh and, by recursion, its coarser levels, which own buffers of their own. The
// handles are not zeroed, so it must run once per mesh, just before the entry is dropped.
void release(GpuMesh& g) {
    gl.DeleteVertexArrays(1, &g.vao);
    gl.DeleteBuffers(1, &g.vbo);
    gl.DeleteBuffers(1, &g.ibo);
    for (GpuMeshLod& l : g.coarser) release(l.mesh);
}

// A scene's own vertex lists are found again by their content every frame, so this
// takes them eight bytes a step.
uint64_t hashBytes(uint64_t h, const void* data, size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t word;
        // Copied rather than read through a cast pointer, since the bytes need not be aligned for
        // a 64-bit read.
        std::memcpy(&word, p + i, 8);
        h = (h ^ word) * 1099511628211ull;
        // A multiplication carries changes only towards the high bits; this folds them back into
        // the low ones.
        h ^= h >> 32;
    }
    // The tail that fills no whole word goes in byte by byte: 12 bytes make one step of eight and
    // four of one.
    for (; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
    return (h ^ n) * 1099511628211ull;
}

// Chains the four lists through one running hash, so a change in any of them gives a new key.
// Renderers whose lists hold the same bytes get the same key and share one upload.
uint64_t meshKey(const MeshFilter& f) {
    uint64_t h = 14695981039346656037ull;
    h = hashBytes(h, f.vertices.data(), f.vertices.size() * sizeof(glm::vec3));
    h = hashBytes(h, f.triangles.data(), f.triangles.size() * sizeof(int));
    h = hashBytes(h, f.normals.data(), f.normals.size() * sizeof(glm::vec3));
    h = hashBytes(h, f.uvs.data(), f.uvs.size() * sizeof(glm::vec2));
    return h;
}

MeshProgram makeMeshProgram(GpuApi api, unsigned features) {
    // Entry i names bit i of MeshFeature, so the order here must follow that enum, and a new
    // feature needs its name at the same position.
    static constexpr const char* kNames[kMeshFeatureCount] = {
        "LIT",      "LIGHTS",    "SHADOW", "SOFT_SHADOW", "REFLECT", "FOG",       "MAIN_TEX",
        "EMISSION", "ILLUM_TEX", "CUTOUT", "INSTANCED",   "COAT",    "FOG_VERTEX"};
    std::string defines;
    for (unsigned i = 0; i < kMeshFeatureCount; ++i)
        defines += "#define FEATURE_" + std::string(kNames[i]) + ((features >> i) & 1u ? " 1\n" : " 0\n");
    // The bits from kLightCountShift up hold a number, not flags: 3 << 16 among the features gives
    // LIGHT_COUNT 3.
    defines += "#define LIGHT_COUNT " + std::to_string(features >> kLightCountShift) + "\n";
    const std::string vertex = defines + shaders::kMeshVertex, fragment = defines + shaders::kMeshFragment;
    MeshProgram p;
    p.features = features;
    // a_model stands at index 3 of the attribute list, the same number as kModelAttribute, where
    // setInstanceModels puts the matrices.
    p.id = makeProgram(api, vertex.c_str(), fragment.c_str(), {"a_position", "a_normal", "a_uv", "a_model"}, "mesh");
    // A uniform that this feature set compiles out has location -1, which GL ignores when it is
    // set, so callers may set shared uniforms without checking.
    auto u = [&](const char* name) { return gl.GetUniformLocation(p.id, name); };
    p.model = u("u_model");
    p.viewProj = u("u_viewProj");
    p.normalMatrix = u("u_normalMatrix");
    p.color = u("u_color");
    p.mainTex = u("u_mainTex");
    p.illum = u("u_illum");
    p.emission = u("u_emission");
    p.ambient = u("u_ambient");
    p.sunDir = u("u_sunDir");
    p.sunColor = u("u_sunColor");
    p.lightPos = u("u_lightPos[0]");
    p.lightDir = u("u_lightDir[0]");
    p.lightColor = u("u_lightColor[0]");
    p.cameraPos = u("u_cameraPos");
    p.fog = u("u_fog");
    p.fogColor = u("u_fogColor");
    p.shadowMap = u("u_shadowMap");
    p.shadowMatrix = u("u_shadowMatrix");
    p.shadow = u("u_shadow");
    p.sky1 = u("u_sky1");
    p.sky2 = u("u_sky2");
    p.reflect = u("u_reflect");
    p.cutoff = u("u_cutoff");
    p.coat = u("u_coat");
    return p;
}

SkyProgram makeSkyProgram(GpuApi api) {
    SkyProgram p;
    p.id = makeProgram(api, shaders::kSkyVertex, shaders::kSkyFragment, {"a_position", "a_normal", "a_uv"}, "sky");
    auto u = [&](const char* name) { return gl.GetUniformLocation(p.id, name); };
    p.model = u("u_model");
    p.viewProj = u("u_viewProj");
    p.mainTex = u("u_mainTex");
    p.tex = u("u_tex");
    p.color = u("u_color");
    p.sky1 = u("u_sky1");
    p.sky2 = u("u_sky2");
    p.blend = u("u_blend");
    return p;
}

} // namespace

// The last level whose limit lies above the size wins, which relies on the levels being ordered
// finest first with falling limits. With limits 100 and 40, a size of 150 gives this mesh, 60 the
// first level and 30 the second. A size equal to a limit keeps the finer one. The reference points
// into this mesh and lives no longer than it.
const GpuMesh& GpuMesh::forPixels(float pixels) const {
    const GpuMesh* m = this;
    for (const GpuMeshLod& l : coarser)
        if (pixels < l.belowPixels) m = &l.mesh;
    return *m;
}

float pixelsTall(float radius, float distance, const glm::mat4& projection, int height) {
    // Also keeps a distance of zero out of the division below; the result is larger than any real
    // picture.
    if (distance <= radius) return 1e9f;
    // projection[1][1] is 1 / tan(half the vertical field of view)
    return 2.f * radius / distance * std::abs(projection[1][1]) * 0.5f * float(height);
}

// Making the target leaves its framebuffer bound, while the early return binds nothing, so callers
// bind the one they want themselves.
bool ColourTarget::ensure(glm::ivec2 want) {
    if (fbo && size == want) return true;
    // Must come before the new size is stored, because release sets the size to zero.
    release();
    size = want;
    gl.GenFramebuffers(1, &fbo);
    gl.GenRenderbuffers(1, &depth);
    gl.GenTextures(1, &texture);
    bindForSetup(GL_TEXTURE_2D, texture);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, want.x, want.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // The default minifying filter expects mip levels; this texture has just one and could not be
    // sampled with it.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    endSetup();
    gl.BindRenderbuffer(GL_RENDERBUFFER, depth);
    gl.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, want.x, want.y);
    gl.BindFramebuffer(GL_FRAMEBUFFER, fbo);
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    return gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

// Zeroing the handles makes a second call harmless and lets ensure start afresh. lastDrawn is left
// alone.
void ColourTarget::release() {
    if (fbo) gl.DeleteFramebuffers(1, &fbo);
    if (texture) gl.DeleteTextures(1, &texture);
    if (depth) gl.DeleteRenderbuffers(1, &depth);
    fbo = texture = depth = 0;
    size = {0, 0};
}

// Runs with the context already created, as the programs and textures are made right here.
Renderer::Gpu::Gpu(GpuApi a, const Renderer& o) : api(a), owner(&o) {
    sky = makeSkyProgram(api);
    shadowProgram = makeProgram(api, shaders::kShadowVertex, shaders::kShadowFragment,
                                {"a_position", "a_normal", "a_uv", "a_model"}, "shadow");
    shadowViewProj = gl.GetUniformLocation(shadowProgram, "u_lightViewProj");
    gl.GenVertexArrays(1, &emptyVao);
    gl.GenBuffers(1, &instances);
    batch.create({3, 3, 2});
    const uint8_t w[4] = {255, 255, 255, 255}, b[4] = {0, 0, 0, 255}, magenta[4] = {255, 0, 255, 255};
    white = makeTexture(1, 1, w, false);
    black = makeTexture(1, 1, b, false);
    fallback = makeTexture(1, 1, magenta, false);
    // The white texture is handed over here, so it has to exist by now. The callback holds this
    // pointer, which ties the object to its address; the renderer keeps it behind a unique_ptr.
    overlay = std::make_unique<OverlayPass>(
        api, [this](const std::string& name) { return namedTexture(name, nullptr); }, white);
    text = std::make_unique<TextMeshPass>();
}

// The vertex array of the mesh to be drawn must be bound already, since the attribute pointers are
// recorded in it.
void Renderer::Gpu::setInstanceModels(const std::vector<glm::mat4>& models) const {
    gl.BindBuffer(GL_ARRAY_BUFFER, instances);
    // Replaces the whole store instead of writing into it, so that draws still using the last
    // matrices need not be waited for.
    gl.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(models.size() * sizeof(glm::mat4)), models.data(), GL_STREAM_DRAW);
    for (GLuint c = 0; c < 4; ++c) { // a mat4 attribute takes four locations, a column each
        gl.EnableVertexAttribArray(kModelAttribute + c);
        // Column c starts c * 16 bytes into each 64-byte matrix.
        gl.VertexAttribPointer(kModelAttribute + c, 4, GL_FLOAT, GL_FALSE, sizeof(glm::mat4),
                               reinterpret_cast<const void*>(c * sizeof(glm::vec4)));
        // Steps to the next matrix once per instance instead of once per vertex.
        gl.VertexAttribDivisor(kModelAttribute + c, 1);
    }
}

// The placed list must have been sized to the meshes beforehand. The first pass to ask pays for
// the lookup and the world matrix; later passes of the frame read them back.
const Renderer::Frame::Placed& Renderer::Frame::placedAt(size_t i, Gpu& gpu) {
    Placed& p = placed[i];
    if (!p.known) {
        // Set even when no mesh comes back, so a renderer that cannot be drawn is not looked up
        // again for each camera.
        p.known = true;
        p.mesh = gpu.meshFor(*meshes[i]);
        if (p.mesh) p.model = meshes[i]->gameObject().localToWorld();
    }
    return p;
}

GLsizei Renderer::Gpu::fillBatch(const std::vector<const GpuMesh*>& meshes, const std::vector<glm::mat4>& models) {
    // Every early return here leaves the GL state untouched, and a draw of 0 indices draws
    // nothing.
    if (models.empty() || meshes.size() != models.size()) return 0;
    size_t floats = 0, count = 0;
    for (const GpuMesh* m : meshes) {
        if (m->vertices.empty()) return 0;
        floats += m->vertices.size();
        count += m->indices.size();
    }
    std::vector<float> vertices(floats);
    std::vector<uint32_t> indices(count);
    float* out = vertices.data();
    uint32_t* index = indices.data();
    for (size_t c = 0; c < models.size(); ++c) {
        const GpuMesh& mesh = *meshes[c];
        const glm::mat4& model = models[c];
        // The inverse transpose keeps normals at right angles to surfaces stretched unevenly: a
        // scale of 2 along x halves the normal's x. The length is not restored here.
        const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(model)));
        // Corners written so far. After a first mesh of 4 corners (32 floats) the base is 4, so
        // index 0 of the second becomes 4.
        const uint32_t base = uint32_t((out - vertices.data()) / 8);
        for (size_t i = 0; i < mesh.vertices.size(); i += 8, out += 8) {
            const float* v = &mesh.vertices[i];
            const glm::vec3 p(model * glm::vec4(v[0], v[1], v[2], 1.f));
            const glm::vec3 n = normalMatrix * glm::vec3(v[3], v[4], v[5]);
            out[0] = p.x, out[1] = p.y, out[2] = p.z, out[3] = n.x, out[4] = n.y, out[5] = n.z;
            out[6] = v[6], out[7] = v[7];
        }
        for (uint32_t i : mesh.indices) *index++ = base + i;
    }
    // The index upload below goes to whichever index buffer the bound vertex array holds, so this
    // one must be bound first. It stays bound for the caller's draw.
    gl.BindVertexArray(batch.vao);
    gl.BindBuffer(GL_ARRAY_BUFFER, batch.vbo);
    gl.BufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(float)), vertices.data(), GL_STREAM_DRAW);
    gl.BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint32_t)), indices.data(),
                  GL_STREAM_DRAW);
    return GLsizei(indices.size());
}

Renderer::Gpu::~Gpu() {
    // These passes go first, while the textures and maps that the overlay's callback reaches still
    // exist.
    overlay.reset();
    text.reset();
    for (auto& [_, m] : named)
        if (m) release(*m);
    for (auto& [_, m] : inlineMeshes) release(m.mesh);
    for (auto& [_, t] : textures)
        if (t) gl.DeleteTextures(1, &t);
    for (auto& [_, u] : procedural) gl.DeleteTextures(1, &u.texture);
    for (auto& [_, t] : cameraTargets) t.release();
    for (auto& t : effectTargets) t.release();
    for (auto& [_, h] : histories)
        for (auto& t : h.pictures) t.release();
    for (auto& [_, e] : effects)
        if (e.id) gl.DeleteProgram(e.id);
    if (shadowFbo) gl.DeleteFramebuffers(1, &shadowFbo);
    if (shadowMap) gl.DeleteTextures(1, &shadowMap);
    GLuint own[3] = {white, black, fallback};
    gl.DeleteTextures(3, own);
    gl.DeleteVertexArrays(1, &emptyVao);
    gl.DeleteBuffers(1, &instances);
    batch.destroy();
    for (auto& [_, p] : meshPrograms) gl.DeleteProgram(p.id);
    gl.DeleteProgram(sky.id);
    gl.DeleteProgram(shadowProgram);
}

// The whole text is the key, so the same problem on another object is logged on its own.
void Renderer::Gpu::reportOnce(const std::string& line) {
    if (reported.insert(line).second) logError(line);
}

void Renderer::Gpu::endFrame() {
    // Counted up before the ages are taken, so something used in the frame just drawn has age 1.
    // An inline mesh is still kept at age 120 and freed at 121.
    ++frame;
    for (auto it = inlineMeshes.begin(); it != inlineMeshes.end();) {
        if (frame - it->second.lastUsed <= 120) {
            ++it;
            continue;
        }
        release(it->second.mesh);
        it = inlineMeshes.erase(it);
    }
    // A camera's texture outlives the camera by a while (a mirror switched off keeps its
    // last picture), then its memory goes back; a camera drawing again makes it anew.
    for (auto it = cameraTargets.begin(); it != cameraTargets.end();) {
        if (frame - it->second.lastDrawn <= 600) {
            ++it;
            continue;
        }
        it->second.release();
        // From now on namedTexture answers this name with black; drawScene takes it off the list
        // when a camera draws into it again.
        retiredTargets.insert(it->first);
        it = cameraTargets.erase(it);
    }
    for (auto it = histories.begin(); it != histories.end();) { // effects gone or switched off
        if (frame - it->second.lastUsed <= 120) {
            ++it;
            continue;
        }
        for (auto& t : it->second.pictures) t.release();
        it = histories.erase(it);
    }
    overlay->endFrame();
}

// The pointer refers into a map whose entries do not move when others are added, so it holds until
// the entry is erased.
const GpuMesh* Renderer::Gpu::meshFor(const MeshRenderer& r) {
    const GameObject& o = r.gameObject();
    const MeshFilter* f = o.getComponent<MeshFilter>();
    if (!f) {
        reportOnce("MeshRenderer on '" + o.name + "' has no MeshFilter; it is not drawn");
        return nullptr;
    }
    auto load = [&]() -> std::shared_ptr<const MeshData> {
        std::string why;
        auto data = meshOf(*f, &why);
        if (!data) reportOnce("MeshFilter on '" + o.name + "': " + why + "; it is not drawn");
        return data;
    };
    // A filter with vertices of its own uses them, whatever mesh name it carries.
    if (!f->vertices.empty()) {
        const uint64_t key = meshKey(*f);
        if (auto it = inlineMeshes.find(key); it != inlineMeshes.end()) {
            it->second.lastUsed = frame;
            return &it->second.mesh;
        }
        auto data = load();
        // Nothing is stored for lists that fail, so they are tried again on the next lookup,
        // though logged once.
        if (!data) return nullptr;
        InlineMesh& entry = inlineMeshes[key];
        entry = {upload(*data), frame};
        return &entry.mesh;
    }
    if (auto it = named.find(f->mesh); it != named.end()) return it->second ? &*it->second : nullptr;
    // The empty entry is made before loading, so a name that fails stays nullopt and is not loaded
    // again.
    std::optional<GpuMesh>& entry = named[f->mesh];
    if (auto data = load()) {
        entry = upload(*data);
        for (const MeshLod& l : coarserLevels(f->mesh, *data))
            entry->coarser.push_back({l.belowPixels, upload(l.mesh)});
    }
    return entry ? &*entry : nullptr;
}

GLuint Renderer::Gpu::namedTexture(const std::string& name, const GameObject* object, GLuint empty) {
    if (name.empty()) return empty;
    // Sampling a texture while drawing into it is undefined in GL, so a camera that sees its own
    // picture gets black there.
    if (auto it = cameraTargets.find(name); it != cameraTargets.end())
        return it->second.texture == drawingInto ? black : it->second.texture;
    if (retiredTargets.count(name)) return black;
    if (const Image* img = owner->texture(name)) {
        // The name was just found in this same map, so at() cannot throw. setTexture gives each
        // new picture a new version, and an unchanged one is not uploaded again.
        const uint64_t version = owner->procedural_.at(name).version;
        Uploaded& u = procedural[name];
        if (!u.texture || u.version != version) {
            u.texture = uploadImage(*img, u.texture, true);
            u.version = version;
        }
        return u.texture;
    }
    // The surface pictures blend mip levels only at the top quality levels.
    if (const bool want = owner->quality_ >= kTrilinearFrom; want != trilinear) {
        trilinear = want;
        // Files loaded earlier are switched over once, when the quality level crosses the limit;
        // those loaded later are adjusted as they arrive.
        for (auto& [_, t] : textures)
            if (t) setMipFilter(t, want);
    }
    if (auto it = textures.find(name); it != textures.end()) return it->second ? it->second : fallback;
    const GLuint t =
        engine ? loadPngTexture(*engine, name, object ? "MeshRenderer on '" + object->name + "'" : "Overlay") : 0;
    if (t && !trilinear) setMipFilter(t, false);
    // A failure is stored as 0, so the file is not read again for each draw and the fallback shows
    // instead.
    textures[name] = t;
    return t ? t : fallback;
}

bool Renderer::Gpu::ensureShadowMap(int size) {
    if (shadowFbo && shadowSize == size) return true;
    // The new texture holds no depths yet, so the record of what was drawn must not be trusted.
    shadowDrawn = false;
    if (shadowFbo) gl.DeleteFramebuffers(1, &shadowFbo);
    if (shadowMap) gl.DeleteTextures(1, &shadowMap);
    shadowSize = size;
    gl.GenFramebuffers(1, &shadowFbo);
    gl.GenTextures(1, &shadowMap);
    bindForSetup(GL_TEXTURE_2D, shadowMap);
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    // Compared in the sampler and filtered: each lookup is a 2 x 2 percentage-closer test.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    // A lookup passes where the surface is no farther from the sun than the stored depth.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    endSetup();
    gl.BindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    gl.FramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowMap, 0);
    // There is no colour attachment, so colour writes and reads are turned off; some GL versions
    // call the framebuffer incomplete otherwise.
    const GLenum none = GL_NONE;
    gl.DrawBuffers(1, &none);
    gl.ReadBuffer(GL_NONE);
    const bool ok = gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    if (!ok) reportOnce("Renderer: no shadow map of " + std::to_string(size) + " texels; the sun casts none");
    return ok;
}

// The light count is part of the key, so two and three lights give separate programs. References
// stay valid while others are added, which drawCamera needs for the program it remembers as
// current.
MeshProgram& Renderer::Gpu::meshProgram(unsigned features) {
    auto it = meshPrograms.find(features);
    if (it == meshPrograms.end()) it = meshPrograms.emplace(features, makeMeshProgram(api, features)).first;
    return it->second;
}

// Looks the effect up by name alone: a changed body takes effect only because registerEffect
// erases the old entry first.
EffectProgram* Renderer::Gpu::effect(const std::string& name, const std::string& body) {
    if (auto it = effects.find(name); it != effects.end()) return it->second.id ? &it->second : nullptr;
    // The entry exists before the build, so a failed effect stays with id 0 and is skipped from
    // then on without another attempt.
    EffectProgram& e = effects[name];
    try {
        e.id = makeProgram(api, shaders::kEffectVertex, (std::string(shaders::kEffectHeader) + body).c_str(), {},
                           "screen effect '" + name + "'");
        e.source = gl.GetUniformLocation(e.id, "u_source");
        e.size = gl.GetUniformLocation(e.id, "u_size");
        e.history = gl.GetUniformLocation(e.id, "u_history");
    } catch (const std::exception& ex) {
        e.id = 0;
        logError(std::string(ex.what()) + "; the effect is skipped");
        return nullptr;
    }
    return &e;
}

} // namespace engine
