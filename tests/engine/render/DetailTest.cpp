// Level of detail: a mesh small on the picture is drawn with a coarser level of itself,
// one under two pixels tall not at all, and one the camera is in or near in full.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/Mesh.h"
#include "tests/engine/render/RenderFixture.h"

namespace {

using namespace t2test;

int triangles(const engine::MeshData& m) { return int(m.indices.size() / 3); }

TEST(LevelOfDetail, TheWheelTakesItsLevelByItsHeightOnThePicture) {
    const int full = triangles(*engine::primitiveMesh("wheel"));
    const std::vector<engine::MeshLod> lods = engine::primitiveLods("wheel");
    ASSERT_EQ(lods.size(), 2u);
    EXPECT_LT(triangles(lods[0].mesh), full);
    EXPECT_LT(triangles(lods[1].mesh), triangles(lods[0].mesh));
    // At 640 x 480 and 60 degrees the wheel's sphere (radius ~0.52) is ~434 / distance
    // pixels tall: full detail nearer than ~3.6 m, the first level to ~10.8 m, then the
    // second, and nothing beyond ~217 m. Lower quality levels coarsen sooner, but
    // what is within 3 m of the camera is always drawn in full.
    struct Case {
        float distance;
        int quality;
        int triangles; // -1: not drawn
        bool coarse;
    };
    const int first = triangles(lods[0].mesh), second = triangles(lods[1].mesh);
    const Case cases[] = {
        {0.f, 3, full, false}, // the camera inside its sphere
        {3.f, 0, full, false}, // within reach
        {4.f, 3, first, true},   {4.f, 5, full, false},    {6.f, 3, first, true}, {6.f, 0, second, true},
        {40.f, 3, second, true}, {180.f, 3, second, true}, {260.f, 3, -1, false},
    };
    for (const Case& c : cases) {
        TestEngine e;
        engine::Renderer& r = installOffscreen(*e, 640, 480);
        r.setQualityLevel(c.quality);
        addCamera(*e).farClip = 2000.f;
        addMesh(*e, "wheel", {0.f, 0.f, c.distance}).gameObject().transform.localRotation =
            glm::angleAxis(glm::radians(90.f), glm::vec3(0, 1, 0)); // its side to the camera
        e.frames(1);
        const engine::RenderStats& s = r.lastFrame();
        const std::string at = "at " + std::to_string(c.distance) + " m, quality " + std::to_string(c.quality);
        if (c.triangles < 0) {
            EXPECT_EQ(s.drawn, 0) << at;
            EXPECT_EQ(s.smallCulled, 1) << at;
            continue;
        }
        EXPECT_EQ(s.drawn, 1) << at;
        EXPECT_EQ(s.triangles, c.triangles) << at;
        EXPECT_EQ(s.coarse, c.coarse ? 1 : 0) << at;
    }
}

TEST(LevelOfDetail, CoarseTyresKeepTheShapeOfTheFullOne) {
    // Same extent, and every triangle turned the way its normals face.
    for (const engine::MeshLod& l : engine::primitiveLods("wheel")) {
        const engine::MeshData& m = l.mesh;
        glm::vec3 lo(1e9f), hi(-1e9f);
        for (const glm::vec3& p : m.positions) lo = glm::min(lo, p), hi = glm::max(hi, p);
        EXPECT_NEAR(hi.x - lo.x, 0.3f, 1e-4f);
        EXPECT_NEAR(hi.y - lo.y, 1.f, 0.04f);
        EXPECT_NEAR(hi.z - lo.z, 1.f, 0.04f);
        int wrongWay = 0;
        for (size_t t = 0; t < m.indices.size(); t += 3) {
            const uint32_t a = m.indices[t], b = m.indices[t + 1], c = m.indices[t + 2];
            const glm::vec3 face = glm::cross(m.positions[b] - m.positions[a], m.positions[c] - m.positions[a]);
            wrongWay += glm::dot(face, m.normals[a] + m.normals[b] + m.normals[c]) < 0.f;
        }
        EXPECT_EQ(wrongWay, 0) << l.belowPixels;
        // The hub stays as open as up close: inside the opening nothing stands out past
        // the recessed ring, where it would hide the outer edge of a rim.
        int inFront = 0;
        for (const glm::vec3& p : m.positions)
            inFront += std::hypot(p.y, p.z) < 0.299f && std::abs(p.x) > 0.15f * 0.6f + 1e-4f;
        EXPECT_EQ(inFront, 0) << l.belowPixels;
    }
}

TEST(LevelOfDetail, ARendererWithCullBelowPixelsGoesWhenItIsSmallerButNeverWithinReach) {
    // A unit box (sphere radius ~0.87) at 640 x 480 is ~721 / distance pixels tall.
    struct Case {
        float distance;
        bool drawn;
    };
    for (const Case& c : {Case{2.5f, true}, Case{10.f, true}, Case{16.f, false}}) {
        TestEngine e;
        engine::Renderer& r = installOffscreen(*e, 640, 480);
        addCamera(*e);
        addMesh(*e, "box", {0.f, 0.f, c.distance}).cullBelowPixels = 50.f;
        e.frames(1);
        EXPECT_EQ(r.lastFrame().drawn, c.drawn ? 1 : 0) << c.distance;
        EXPECT_EQ(r.lastFrame().smallCulled, c.drawn ? 0 : 1) << c.distance;
    }
}

} // namespace
