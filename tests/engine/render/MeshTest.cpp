#include <gtest/gtest.h>

#include "engine/render/Mesh.h"
#include "engine/render/ShaderPrelude.h"

namespace {

using engine::MeshData;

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
