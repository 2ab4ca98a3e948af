/*
 * Checks meshes from their making to their drawing: built-in shapes, meshes built from lists or
 * from file bytes, mesh resources on screen, and the coarser levels drawn for far ones, with the
 * shader preludes besides. MeshFileWriter makes the bytes, which go straight to meshFromFile or,
 * through TestAssets, into a file that a MeshFilter names without its folder and ending.
 * meshFromLists, tested by itself first, is then the yardstick for the file reader. The drawing
 * tests write their assets, start an engine on that folder, add a camera and objects, render, and
 * then read lastFrame for the counts of that picture.
 */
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
    // The bytes so far. Fields are appended without padding, so the order of the calls is the
    // layout of the file.
    std::string out;
    void u32(uint32_t v) {
        // Lowest byte first whatever the machine's own order: 0x01020304 goes out as 04 03 02 01.
        for (int k = 0; k < 4; ++k) out += char((v >> (8 * k)) & 0xff);
    }
    // Keeps the float's exact bits, which lets the read-back test compare with == instead of a
    // tolerance.
    void f32(float v) { u32(std::bit_cast<uint32_t>(v)); }
    static std::string of(const std::vector<glm::vec3>& positions, const std::vector<uint32_t>& indices,
                          const std::vector<glm::vec3>& normals = {}, const std::vector<glm::vec2>& uvs = {},
                          bool wide = false) {
        MeshFileWriter w;
        // The mark and four u32 fields make a header of 20 bytes. kQuad adds 4 x 12 bytes of
        // positions and 6 x 2 of indices, hence the 80 bytes that the rejection cases count on.
        w.out = "T2MS";
        w.u32(1);
        w.u32(uint32_t(positions.size()));
        w.u32(uint32_t(indices.size()));
        // Bit 1 says normals follow, bit 2 uvs, bit 4 that indices take 32 bits. A list sets its
        // bit when it has anything in it, even if its length differs from the positions'.
        w.u32((normals.empty() ? 0 : 1) | (uvs.empty() ? 0 : 2) | (wide ? 4 : 0));
        for (auto& p : positions) w.f32(p.x), w.f32(p.y), w.f32(p.z);
        for (auto& n : normals) w.f32(n.x), w.f32(n.y), w.f32(n.z);
        for (auto& uv : uvs) w.f32(uv.x), w.f32(uv.y);
        for (uint32_t i : indices) {
            // Narrow indices keep two bytes, low one first, so a mesh with more than 65,536
            // vertices has to be written wide.
            if (wide) w.u32(i);
            else w.out += char(i & 0xff), w.out += char(i >> 8);
        }
        return w.out;
    }
};

// A unit square on XZ. Its first triangle has edges (0,0,1) and (1,0,1), whose cross product is
// (0,1,0), so it faces +Y.
const std::vector<glm::vec3> kQuad = {{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}};
const std::vector<uint32_t> kQuadIndices = {0, 1, 2, 0, 2, 3};

// A primitive's name and the corners of the box it must exactly fill.
struct Extent {
    const char* name;
    glm::vec3 min, max;
};

class PrimitiveTest : public ::testing::TestWithParam<Extent> {};

TEST_P(PrimitiveTest, FacesOutwardWithUnitNormalsWithinItsSize) {
    const Extent& want = GetParam();
    auto m = engine::primitiveMesh(want.name);
    // The fatal ASSERTs come first because the code below dereferences the mesh and indexes its
    // normals by position number.
    ASSERT_TRUE(m);
    ASSERT_FALSE(m->indices.empty());
    ASSERT_EQ(m->indices.size() % 3, 0u);
    ASSERT_EQ(m->normals.size(), m->positions.size());
    ASSERT_EQ(m->uvs.size(), m->positions.size());
    // Starts inside out, so that the first vertex replaces both corners.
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
        // Checked before the indices are used; an index past the end would read outside the
        // positions.
        for (int k = 0; k < 3; ++k) ASSERT_LT(m->indices[t + k], m->positions.size());
        const glm::vec3 &a = m->positions[m->indices[t]], &b = m->positions[m->indices[t + 1]],
                        &c = m->positions[m->indices[t + 2]];
        // The sum of the corner normals stands for the side the triangle should show, which works
        // for smooth and flat shapes alike.
        const glm::vec3 n = m->normals[m->indices[t]] + m->normals[m->indices[t + 1]] + m->normals[m->indices[t + 2]];
        // Counts a triangle whose winding points against its normals. One without area has a zero
        // cross product and is not counted.
        wrongWay += glm::dot(glm::cross(b - a, c - a), n) < 0.f;
    }
    EXPECT_EQ(wrongWay, 0);
}

// The last argument makes each name the test's suffix, so a name must be unique and hold nothing
// but letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Primitives, PrimitiveTest,
                         ::testing::Values(Extent{"box", glm::vec3(-0.5f), glm::vec3(0.5f)},
                                           Extent{"sphere", glm::vec3(-0.5f), glm::vec3(0.5f)},
                                           Extent{"cylinder", {-0.5f, -1.f, -0.5f}, {0.5f, 1.f, 0.5f}},
                                           Extent{"plane", {-5.f, 0.f, -5.f}, {5.f, 0.f, 5.f}},
                                           Extent{"wheel", {-0.15f, -0.5f, -0.5f}, {0.15f, 0.5f, 0.5f}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PrimitiveMesh, UnknownNamesGiveNothing) {
    // Near misses: another case or a trailing space must not match, so names are compared exactly.
    for (const char* name : {"", "Box", "cube", "wheel ", "torus"}) EXPECT_FALSE(engine::primitiveMesh(name)) << name;
}

TEST(MeshFromLists, SmoothsMissingNormalsAndZeroesMissingUvs) {
    // A quad on XZ whose triangles face +Y.
    auto m = engine::meshFromLists({{0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}}, {0, 1, 2, 0, 2, 3}, {}, {});
    ASSERT_TRUE(m);
    // Without the count, an empty list of normals would pass the loop below unseen.
    ASSERT_EQ(m->normals.size(), 4u);
    for (auto& n : m->normals) EXPECT_NEAR(glm::distance(n, glm::vec3(0, 1, 0)), 0.f, 1e-5f);
    for (auto& uv : m->uvs) EXPECT_EQ(uv, glm::vec2(0.f));
    EXPECT_EQ(m->indices, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
}

// Each case breaks one rule against the same three vertices, so the message can be tied to that
// rule. Valid indices are 0 to 2, which makes 3 the first one too high.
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
        // A new string for every case, so that a message left by the one before cannot satisfy the
        // search.
        std::string why;
        EXPECT_FALSE(engine::meshFromLists(v, c.triangles, c.normals, c.uvs, &why));
        EXPECT_NE(why.find(c.mentions), std::string::npos) << why;
    }
}

// The four cases cover flags 0, 1, 7 and 2. Comparing with meshFromLists also checks that normals
// and uvs absent from the file are filled in just as they are for lists.
TEST(MeshFile, ReadsBackTheListsItWasWrittenFrom) {
    const std::vector<glm::vec3> up(4, glm::vec3(0, 1, 0));
    const std::vector<glm::vec2> uvs = {{0, 0}, {0, 1}, {1, 1}, {1, 0.25f}};
    // meshFromLists takes signed indices, the file writer unsigned ones.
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
    // A bare header of 20 bytes with nothing after it, for claims that the writer would not make
    // from real lists.
    auto header = [](uint32_t version, uint32_t vertices, uint32_t indices, uint32_t flags) {
        MeshFileWriter w;
        w.out = "T2MS";
        for (uint32_t v : {version, vertices, indices, flags}) w.u32(v);
        return w.out;
    };
    // Some cases need a right size to reach a later check: four indices make 76 bytes that add up,
    // and then fail as no multiple of 3. The last one has a single normal for four vertices: its
    // flag asks for 48 bytes of normals, so 92 bytes stand where 128 are needed.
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
    // Wound so that the cross product is (0,0,-4): the triangle faces -Z, towards a camera that
    // looks along +Z. Wound the other way it would be culled.
    assets.writeFile("resources/Meshes/Test/Tri.mesh",
                     MeshFileWriter::of({{-1, -1, 0}, {0, 1, 0}, {1, -1, 0}}, {0, 1, 2}));
    TestEngine e(assets.path());
    engine::Renderer& r = installOffscreen(*e);
    addCamera(*e);
    engine::MeshRenderer& a = addMesh(*e, "Meshes/Test/Tri", {0, 0, 3}, {1, 0, 0, 1}, "unlit", "A");
    engine::MeshRenderer& b = addMesh(*e, "Meshes/Test/Tri", {0, 0, 3}, {1, 0, 0, 1}, "unlit", "B");
    auto ma = engine::meshOf(*a.gameObject().getComponent<engine::MeshFilter>());
    auto mb = engine::meshOf(*b.gameObject().getComponent<engine::MeshFilter>());
    // Two null pointers would be equal too, so this comes before the comparison.
    ASSERT_TRUE(ma);
    // Compares addresses: two equal meshes read separately would fail here.
    EXPECT_EQ(ma.get(), mb.get());
    EXPECT_EQ(ma->positions.size(), 3u);
    EXPECT_TRUE(closeTo(r.renderImage(*e)->pixel(32, 24), {255, 0, 0, 255}, 0));
    EXPECT_EQ(r.lastFrame().instanced, 2); // both, as copies in one draw
}

TEST(MeshResource, AMissingOrBrokenOneIsLoggedOnceAndNotDrawn) {
    TestAssets assets;
    // Long enough for a header and with the right mark, so it gets as far as the version, which is
    // read from the letters after the mark.
    assets.writeFile("resources/Meshes/Broken.mesh", "T2MS and then nothing much");
    LogCapture logs;
    TestEngine e(assets.path());
    engine::Renderer& r = installOffscreen(*e);
    addCamera(*e);
    // The broken name is there twice and three frames are drawn, yet each message must come once.
    // The last name would lead out of the resources folder and back to a file that exists, and
    // must still count as unknown.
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
    // rfind from position 0 can match nowhere but at the start. GLSL wants #version before
    // anything but blanks and comments.
    EXPECT_EQ(engine::shaderPrelude(GpuApi::DesktopGL, ShaderStage::Vertex).rfind("#version 330 core\n", 0), 0u);
    EXPECT_EQ(engine::shaderPrelude(GpuApi::GLES, ShaderStage::Fragment).rfind("#version 300 es\n", 0), 0u);
    // GLES fragment shaders need a float precision; desktop ones must not depend on it.
    EXPECT_NE(engine::shaderPrelude(GpuApi::GLES, ShaderStage::Fragment).find("precision highp float;"),
              std::string::npos);
    const std::string body = "void main() {}\n";
    const std::string full = engine::withPrelude(GpuApi::GLES, ShaderStage::Vertex, body);
    // The body must end the source unchanged; the prelude goes before it.
    EXPECT_EQ(full.substr(full.size() - body.size()), body);
}

int triangles(const MeshData& m) { return int(m.indices.size() / 3); }

// A box of 6 x n x n quads a side, each side with its own corners (hard edges).
MeshData finelyCutBox(int n) {
    MeshData m;
    const glm::vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int axis = 0; axis < 3; ++axis)
        for (float sign : {1.f, -1.f}) {
            // u and v are the next two axes in turn, so that u x v is the axis itself: for Z they
            // are X and Y.
            const glm::vec3 normal = axes[axis] * sign, u = axes[(axis + 1) % 3], v = axes[(axis + 2) % 3];
            // Where this side's corners begin; the indices below count from here.
            const uint32_t base = uint32_t(m.positions.size());
            for (int i = 0; i <= n; ++i)
                for (int j = 0; j <= n; ++j) {
                    m.positions.push_back(normal * 0.5f + u * (float(i) / float(n) - 0.5f) +
                                          v * (float(j) / float(n) - 0.5f));
                    m.normals.push_back(normal);
                    m.uvs.push_back({0.f, 0.f});
                }
            for (uint32_t i = 0; i < uint32_t(n); ++i)
                for (uint32_t j = 0; j < uint32_t(n); ++j) {
                    // A row holds n + 1 corners. With n = 2 and base 0, the quad at i = 1, j = 0
                    // has a = 3, b = 4, c = 7, d = 6.
                    const uint32_t a = base + i * uint32_t(n + 1) + j, b = a + 1, c = a + uint32_t(n + 1) + 1,
                                   d = a + uint32_t(n + 1);
                    const glm::vec3 face = glm::cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
                    // Going a, b, c turns against the axis, which is outward on the negative sides
                    // alone; on the positive ones the order is swapped.
                    if (glm::dot(face, normal) > 0.f) m.indices.insert(m.indices.end(), {a, b, c, a, c, d});
                    else m.indices.insert(m.indices.end(), {a, c, b, a, d, c});
                }
        }
    return m;
}

TEST(LevelOfDetail, ClusteringSparesTrianglesAndKeepsHardEdgesAndTheOutline) {
    const MeshData full = finelyCutBox(16); // 3,072 triangles
    const MeshData coarse = engine::clustered(full, 0.2f);
    EXPECT_LT(triangles(coarse), triangles(full) / 4);
    // Twelve triangles would be the plain box, so some of the cutting must survive.
    EXPECT_GT(triangles(coarse), 12);
    glm::vec3 lo(1e9f), hi(-1e9f);
    for (const glm::vec3& p : coarse.positions) lo = glm::min(lo, p), hi = glm::max(hi, p);
    // Allows each side to shrink by about 0.2: the length of (0.2, 0.2, 0.2) is 0.346.
    EXPECT_LT(glm::length(hi - lo - glm::vec3(1.f)), 0.35f) << "about as big";
    // Each triangle keeps one of the box's six normals, and faces that way.
    for (size_t t = 0; t < coarse.indices.size(); t += 3) {
        const uint32_t a = coarse.indices[t], b = coarse.indices[t + 1], c = coarse.indices[t + 2];
        const glm::vec3 n = coarse.normals[a];
        // For a unit normal, a largest part of 1 means it lies along an axis. Normals averaged
        // over an edge of the box would give about 0.71.
        EXPECT_NEAR(std::max({std::abs(n.x), std::abs(n.y), std::abs(n.z)}), 1.f, 1e-5f);
        EXPECT_EQ(coarse.normals[b], n);
        EXPECT_EQ(coarse.normals[c], n);
        const glm::vec3 face =
            glm::cross(coarse.positions[b] - coarse.positions[a], coarse.positions[c] - coarse.positions[a]);
        // Strictly more than zero, so a triangle collapsed to a line or a point fails as well.
        EXPECT_GT(glm::dot(face, n), 0.f);
    }
    // Small meshes get no levels; a fine one gets coarser ones, each sparing a quarter.
    EXPECT_TRUE(engine::coarserLevels("Meshes/Small", finelyCutBox(2)).empty());
    const std::vector<engine::MeshLod> lods = engine::coarserLevels("Meshes/Fine", finelyCutBox(48));
    ASSERT_FALSE(lods.empty());
    // The full mesh has 27,648 triangles, so the first level may have 20,736 at most; each later
    // one is held against the level before it.
    int before = triangles(finelyCutBox(48));
    for (const engine::MeshLod& l : lods) {
        EXPECT_LE(triangles(l.mesh) * 4, before * 3) << l.belowPixels;
        before = triangles(l.mesh);
    }
}

TEST(LevelOfDetail, AFarMeshResourceIsDrawnWithItsClusteredLevelAndKeepsItsOutline) {
    const MeshData box = finelyCutBox(48); // 2 cm apart
    TestAssets assets;
    assets.writeFile("resources/Meshes/Test/Box.mesh", MeshFileWriter::of(box.positions, box.indices, box.normals));
    TestEngine e(assets.path());
    engine::Renderer& r = installOffscreen(*e, 640, 480);
    addCamera(*e, {0, 0, 0}, {0, 0, 0, 1}).farClip = 2000.f;
    engine::MeshRenderer& m = addMesh(*e, "Meshes/Test/Box", {0.f, 0.f, 20.f}, {1, 1, 1, 1}, "unlit");
    m.gameObject().transform.localRotation = glm::angleAxis(glm::radians(30.f), glm::normalize(glm::vec3(1, 1, 0)));
    // Counts the pixels the white box covers; the black background stays below the threshold.
    auto covered = [](const engine::Image& img) {
        int n = 0;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x) n += img.pixel(x, y).r > 128;
        return n;
    };
    // Near, in full; 20 m away (some 36 pixels tall) a clustered level, the same size on the picture.
    m.gameObject().transform.localPosition = {0.f, 0.f, 4.f};
    frame(e);
    EXPECT_EQ(r.lastFrame().coarse, 0);
    EXPECT_EQ(r.lastFrame().triangles, int(box.indices.size() / 3));
    m.gameObject().transform.localPosition = {0.f, 0.f, 20.f};
    // Kept from the resource's picture before the filter gets its own lists, to be compared with
    // the full mesh at the same place.
    const int far = covered(frame(e));
    EXPECT_EQ(r.lastFrame().coarse, 1);
    // Three indices a triangle, so a sixth of them is half the full count.
    EXPECT_LT(r.lastFrame().triangles, int(box.indices.size() / 6));
    // The same box as inline lists, which are drawn as they stand.
    auto& filter = *m.gameObject().getComponent<engine::MeshFilter>();
    filter.vertices = box.positions;
    filter.normals = box.normals;
    filter.triangles.assign(box.indices.begin(), box.indices.end());
    const int full = covered(frame(e));
    EXPECT_EQ(r.lastFrame().coarse, 0);
    // Makes the comparison below mean something: two empty pictures would agree as well.
    EXPECT_GT(full, 500);
    EXPECT_NEAR(far, full, full / 10);
}
} // namespace
