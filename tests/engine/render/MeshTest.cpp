#include <gtest/gtest.h>

#include <bit>

#include "engine/render/Mesh.h"
#include "engine/render/ShaderPrelude.h"
#include "tests/engine/render/RenderFixture.h"

namespace {

using engine::MeshData;
using namespace t2test;

// A mesh file's bytes as the car generator writes them (little-endian); the counts and
// flags may be given to write a file that lies about its lists.
struct MeshFileWriter {
    std::string out;
    void u32(uint32_t v) {
        for (int k = 0; k < 4; ++k) out += char((v >> (8 * k)) & 0xff);
    }
    void f32(float v) { u32(std::bit_cast<uint32_t>(v)); }
    static std::string of(const std::vector<glm::vec3>& positions, const std::vector<uint32_t>& indices,
                          const std::vector<glm::vec3>& normals = {}, const std::vector<glm::vec2>& uvs = {},
                          bool wide = false) {
        MeshFileWriter w;
        w.out = "T2MS";
        w.u32(1);
        w.u32(uint32_t(positions.size()));
        w.u32(uint32_t(indices.size()));
        w.u32((normals.empty() ? 0 : 1) | (uvs.empty() ? 0 : 2) | (wide ? 4 : 0));
        for (auto& p : positions) w.f32(p.x), w.f32(p.y), w.f32(p.z);
        for (auto& n : normals) w.f32(n.x), w.f32(n.y), w.f32(n.z);
        for (auto& uv : uvs) w.f32(uv.x), w.f32(uv.y);
        for (uint32_t i : indices) {
            if (wide) w.u32(i);
            else w.out += char(i & 0xff), w.out += char(i >> 8);
        }
        return w.out;
    }
};

const std::vector<glm::vec3> kQuad = {{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}};
const std::vector<uint32_t> kQuadIndices = {0, 1, 2, 0, 2, 3};

struct Extent {
    const char* name;
    glm::vec3 min, max;
};

class PrimitiveTest : public ::testing::TestWithParam<Extent> {};

TEST_P(PrimitiveTest, FacesOutwardWithUnitNormalsWithinItsSize) {
    const Extent& want = GetParam();
    auto m = engine::primitiveMesh(want.name);
    ASSERT_TRUE(m);
    ASSERT_FALSE(m->indices.empty());
    ASSERT_EQ(m->indices.size() % 3, 0u);
    ASSERT_EQ(m->normals.size(), m->positions.size());
    ASSERT_EQ(m->uvs.size(), m->positions.size());
    glm::vec3 lo(1e9f), hi(-1e9f);
    for (size_t i = 0; i < m->positions.size(); ++i) {
        lo = glm::min(lo, m->positions[i]);
        hi = glm::max(hi, m->positions[i]);
        EXPECT_NEAR(glm::length(m->normals[i]), 1.f, 1e-4f) << "vertex " << i;
    }
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(lo[k], want.min[k], 1e-4f) << want.name << " axis " << k;
        EXPECT_NEAR(hi[k], want.max[k], 1e-4f) << want.name << " axis " << k;
    }
    int wrongWay = 0;
    for (size_t t = 0; t < m->indices.size(); t += 3) {
        for (int k = 0; k < 3; ++k) ASSERT_LT(m->indices[t + k], m->positions.size());
        const glm::vec3 &a = m->positions[m->indices[t]], &b = m->positions[m->indices[t + 1]],
                        &c = m->positions[m->indices[t + 2]];
        const glm::vec3 n = m->normals[m->indices[t]] + m->normals[m->indices[t + 1]] + m->normals[m->indices[t + 2]];
        wrongWay += glm::dot(glm::cross(b - a, c - a), n) < 0.f;
    }
    EXPECT_EQ(wrongWay, 0);
}

INSTANTIATE_TEST_SUITE_P(Primitives, PrimitiveTest,
                         ::testing::Values(Extent{"box", glm::vec3(-0.5f), glm::vec3(0.5f)},
                                           Extent{"sphere", glm::vec3(-0.5f), glm::vec3(0.5f)},
                                           Extent{"cylinder", {-0.5f, -1.f, -0.5f}, {0.5f, 1.f, 0.5f}},
                                           Extent{"plane", {-5.f, 0.f, -5.f}, {5.f, 0.f, 5.f}},
                                           Extent{"wheel", {-0.15f, -0.5f, -0.5f}, {0.15f, 0.5f, 0.5f}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PrimitiveMesh, UnknownNamesGiveNothing) {
    for (const char* name : {"", "Box", "cube", "wheel ", "torus"}) EXPECT_FALSE(engine::primitiveMesh(name)) << name;
}

TEST(MeshFromLists, SmoothsMissingNormalsAndZeroesMissingUvs) {
    // A quad on XZ whose triangles face +Y.
    auto m = engine::meshFromLists({{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}}, {0, 1, 2, 0, 2, 3}, {}, {});
    ASSERT_TRUE(m);
    ASSERT_EQ(m->normals.size(), 4u);
    for (auto& n : m->normals) EXPECT_NEAR(glm::distance(n, glm::vec3(0, 1, 0)), 0.f, 1e-5f);
    for (auto& uv : m->uvs) EXPECT_EQ(uv, glm::vec2(0.f));
    EXPECT_EQ(m->indices, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
}

TEST(MeshFromLists, RejectsBadListsSayingWhy) {
    struct Case {
        std::vector<int> triangles;
        std::vector<glm::vec3> normals;
        std::vector<glm::vec2> uvs;
        const char* mentions;
    };
    const std::vector<glm::vec3> v = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const Case cases[] = {
        {{0, 1}, {}, {}, "multiple of 3"},
        {{0, 1, 3}, {}, {}, "index 3"},
        {{0, -1, 2}, {}, {}, "index -1"},
        {{0, 1, 2}, {{0, 0, 1}}, {}, "1 normals for 3 vertices"},
        {{0, 1, 2}, {}, {{0, 0}, {1, 1}}, "2 uvs for 3 vertices"},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_FALSE(engine::meshFromLists(v, c.triangles, c.normals, c.uvs, &why));
        EXPECT_NE(why.find(c.mentions), std::string::npos) << why;
    }
}

TEST(MeshFile, ReadsBackTheListsItWasWrittenFrom) {
    const std::vector<glm::vec3> up(4, glm::vec3(0, 1, 0));
    const std::vector<glm::vec2> uvs = {{0, 0}, {0, 1}, {1, 1}, {1, 0.25f}};
    const std::vector<int> triangles(kQuadIndices.begin(), kQuadIndices.end());
    struct Case {
        const char* name;
        std::vector<glm::vec3> normals;
        std::vector<glm::vec2> uvs;
        bool wide;
    };
    for (const Case& c : {Case{"plain", {}, {}, false}, Case{"normals", up, {}, false},
                          Case{"normals and uvs, 32-bit indices", up, uvs, true}, Case{"uvs", {}, uvs, false}}) {
        std::string why;
        auto m = engine::meshFromFile(MeshFileWriter::of(kQuad, kQuadIndices, c.normals, c.uvs, c.wide), &why);
        ASSERT_TRUE(m) << c.name << ": " << why;
        auto want = engine::meshFromLists(kQuad, triangles, c.normals, c.uvs);
        EXPECT_EQ(m->positions, want->positions) << c.name;
        EXPECT_EQ(m->normals, want->normals) << c.name;
        EXPECT_EQ(m->uvs, want->uvs) << c.name;
        EXPECT_EQ(m->indices, kQuadIndices) << c.name;
    }
}

TEST(MeshFile, RejectsFilesThatDoNotAddUpSayingWhy) {
    const std::string good = MeshFileWriter::of(kQuad, kQuadIndices);
    auto header = [](uint32_t version, uint32_t vertices, uint32_t indices, uint32_t flags) {
        MeshFileWriter w;
        w.out = "T2MS";
        for (uint32_t v : {version, vertices, indices, flags}) w.u32(v);
        return w.out;
    };
    const std::pair<std::string, const char*> cases[] = {
        {"", "not a mesh file"},
        {"T2MS", "not a mesh file"},
        {"XXXX" + good.substr(4), "not a mesh file"},
        {header(2, 0, 0, 0), "version 2"},
        {header(1, 0, 0, 8), "unknown flags 8"},
        {good.substr(0, good.size() - 1), "79 bytes where 4 vertices and 6 indices take 80"},
        {good + "x", "81 bytes"},
        // Counts far beyond the file are refused before anything is made of them.
        {header(1, 0xffffffffu, 0xffffffffu, 7), "20 bytes where 4294967295 vertices"},
        {MeshFileWriter::of(kQuad, {0, 1, 4}), "index 4 is outside the 4 vertices"},
        {MeshFileWriter::of(kQuad, {0, 1, 2, 3}), "multiple of 3"},
        {MeshFileWriter::of(kQuad, kQuadIndices, {{0, 1, 0}}), "bytes where"},
    };
    for (const auto& [bytes, mentions] : cases) {
        std::string why;
        EXPECT_FALSE(engine::meshFromFile(bytes, &why)) << mentions;
        EXPECT_NE(why.find(mentions), std::string::npos) << why;
    }
}

// A mesh resource named by MeshFilter.mesh, as the car templates name theirs: read once,
// shared by every filter naming it, and drawn.
TEST(MeshResource, IsDrawnAndSharedByEveryFilterNamingIt) {
    TestAssets assets;
    assets.writeFile("resources/Meshes/Test/Tri.mesh",
                     MeshFileWriter::of({{-1, -1, 0}, {0, 1, 0}, {1, -1, 0}}, {0, 1, 2}));
    TestEngine e(assets.path());
    engine::Renderer& r = installOffscreen(*e);
    addCamera(*e);
    engine::MeshRenderer& a = addMesh(*e, "Meshes/Test/Tri", {0, 0, 3}, {1, 0, 0, 1}, "unlit", "A");
    engine::MeshRenderer& b = addMesh(*e, "Meshes/Test/Tri", {0, 0, 3}, {1, 0, 0, 1}, "unlit", "B");
    auto ma = engine::meshOf(*a.gameObject().getComponent<engine::MeshFilter>());
    auto mb = engine::meshOf(*b.gameObject().getComponent<engine::MeshFilter>());
    ASSERT_TRUE(ma);
    EXPECT_EQ(ma.get(), mb.get());
    EXPECT_EQ(ma->positions.size(), 3u);
    EXPECT_TRUE(closeTo(r.renderImage(*e)->pixel(32, 24), {255, 0, 0, 255}, 0));
    EXPECT_EQ(r.lastFrame().instanced, 2); // both, as copies in one draw
}

TEST(MeshResource, AMissingOrBrokenOneIsLoggedOnceAndNotDrawn) {
    TestAssets assets;
    assets.writeFile("resources/Meshes/Broken.mesh", "T2MS and then nothing much");
    LogCapture logs;
    TestEngine e(assets.path());
    engine::Renderer& r = installOffscreen(*e);
    addCamera(*e);
    for (const char* name : {"Meshes/Broken", "Meshes/Broken", "Meshes/Gone", "../resources/Meshes/Broken"})
        addMesh(*e, name, {0, 0, 3});
    for (int frame = 0; frame < 3; ++frame) r.renderImage(*e);
    EXPECT_EQ(r.lastFrame().drawn, 0);
    EXPECT_EQ(logs.count("assets/resources/Meshes/Broken.mesh: mesh file version"), 1);
    EXPECT_EQ(logs.count("no mesh named 'Meshes/Gone'"), 1);
    EXPECT_EQ(logs.count("no mesh named '../resources/Meshes/Broken'"), 1);
}

TEST(ShaderPrelude, StartsWithTheVersionOfEachApi) {
    using engine::GpuApi;
    using engine::ShaderStage;
    EXPECT_EQ(engine::shaderPrelude(GpuApi::DesktopGL, ShaderStage::Vertex).rfind("#version 330 core\n", 0), 0u);
    EXPECT_EQ(engine::shaderPrelude(GpuApi::GLES, ShaderStage::Fragment).rfind("#version 300 es\n", 0), 0u);
    // GLES fragment shaders need a float precision; desktop ones must not depend on it.
    EXPECT_NE(engine::shaderPrelude(GpuApi::GLES, ShaderStage::Fragment).find("precision highp float;"),
              std::string::npos);
    const std::string body = "void main() {}\n";
    const std::string full = engine::withPrelude(GpuApi::GLES, ShaderStage::Vertex, body);
    EXPECT_EQ(full.substr(full.size() - body.size()), body);
}

} // namespace
