// How the passes put surfaces together: cut-out pictures with the opaque surfaces, the
// sky only where nothing opaque is and under what is blended, copies of one mesh and
// material drawn as one.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>

#include "tests/engine/render/RenderFixture.h"

namespace {

using namespace t2test;
using engine::Image;

// A 4 x 1 picture: left half see-through, right half red at 60 % opacity.
Image leftCutAway() {
    Image img{4, 1, {}};
    for (int x = 0; x < 4; ++x) img.rgba.insert(img.rgba.end(), {255, 0, 0, uint8_t(x < 2 ? 0 : 153)});
    return img;
}

engine::MeshRenderer& facingPlane(TestEngine& e, glm::vec3 at, float scale) {
    engine::MeshRenderer& r = addMesh(*e, "plane", at, {1, 1, 1, 1}, "unlit", "Picture");
    r.gameObject().transform.localRotation = glm::angleAxis(glm::radians(-90.f), glm::vec3(1, 0, 0));
    r.gameObject().transform.localScale = glm::vec3(scale);
    return r;
}

TEST(Cutout, DropsWhatIsLessOpaqueThanItsCutoffAndHidesWhatIsBehind) {
    TestEngine e;
    engine::Renderer& r = installOffscreen(*e);
    r.setTexture("leaf", leftCutAway());
    addCamera(*e, {0, 0, 0}, {0, 0, 1, 1});
    engine::Material& m = facingPlane(e, {0, 0, 2}, 0.5f).material;
    m.mainTex = "leaf";
    m.setFloat("_Cutoff", 0.5f);
    addMesh(*e, "box", {0, 0, 6}, {0, 1, 0, 1}).gameObject().transform.localScale = glm::vec3(4.f, 8.f, 1.f);
    Image img = frame(e);
    EXPECT_TRUE(closeTo(img.pixel(20, 24), {0, 255, 0, 255}, 1)); // cut away: the box behind
    EXPECT_TRUE(closeTo(img.pixel(44, 24), {255, 0, 0, 255}, 1)); // kept whole, not blended
    EXPECT_TRUE(closeTo(img.pixel(10, 24), {0, 0, 255, 255}, 1)); // beside it, the clear colour

    m.setFloat("_Cutoff", 0.7f); // above the red half's opacity: all of it goes
    img = frame(e);
    EXPECT_TRUE(closeTo(img.pixel(20, 24), {0, 255, 0, 255}, 1));
    EXPECT_TRUE(closeTo(img.pixel(44, 24), {0, 255, 0, 255}, 1));

    m.setFloat("_Cutoff", 0.f); // none: an ordinary opaque surface
    const glm::u8vec4 plain = frame(e).pixel(20, 24);
    EXPECT_EQ(glm::ivec3(plain), glm::ivec3(255, 0, 0));
}

// A cut-out material on leftCutAway(), as the plants' picture sheet is.
std::shared_ptr<engine::Material> leafLook(engine::Renderer& r) {
    r.setTexture("leaf", leftCutAway());
    auto leaf = std::make_shared<engine::Material>();
    leaf->shader = "unlit";
    leaf->mainTex = "leaf";
    leaf->setFloat("_Cutoff", 0.5f);
    return leaf;
}

// A card of the plane's size from a vertex list of its own: another shape to the renderer.
void ownShape(engine::MeshRenderer& card) {
    auto& f = *card.gameObject().getComponent<engine::MeshFilter>();
    f.mesh.clear();
    f.vertices = {{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}};
    f.uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    f.triangles = {0, 2, 1, 0, 3, 2};
}

// Plants drawn in one batch, copies of one card or cards of two kinds: through the near
// card's cut-away half the far one shows, its own cut-away half shows what is behind it,
// and an opaque surface in front of the near card keeps it hidden. Every pixel is opaque.
TEST(Cutout, OverlappingCardsShowTheNearestOpaquePart) {
    for (const bool twoShapes : {false, true}) {
        SCOPED_TRACE(twoShapes ? "cards of two shapes" : "copies of one card");
        TestEngine e;
        engine::Renderer& r = installOffscreen(*e);
        addCamera(*e, {0, 0, 0}, {0, 0, 1, 1});
        const auto leaf = leafLook(r);
        facingPlane(e, {0, 0, 2}, 0.5f).shared = leaf;
        engine::MeshRenderer& far = facingPlane(e, {-2, 0, 4}, 0.5f);
        far.shared = leaf;
        if (twoShapes) ownShape(far);
        addMesh(*e, "box", {0, 0, 8}, {0, 1, 0, 1}).gameObject().transform.localScale = glm::vec3(20.f, 20.f, 1.f);
        addMesh(*e, "box", {0.7f, 0, 1}, {1, 1, 0, 1}).gameObject().transform.localScale = glm::vec3(0.3f);
        const Image img = frame(e);
        EXPECT_EQ(r.lastFrame().instanced, 2);                          // the two cards in one draw
        EXPECT_EQ(r.lastFrame().drawn, 3);                              // and the two boxes
        EXPECT_TRUE(closeTo(img.pixel(20, 24), {255, 0, 0, 255}, 1));   // the far card, through the near one
        EXPECT_TRUE(closeTo(img.pixel(5, 24), {0, 255, 0, 255}, 1));    // through both: the wall behind
        EXPECT_TRUE(closeTo(img.pixel(44, 24), {255, 0, 0, 255}, 1));   // the near card
        EXPECT_TRUE(closeTo(img.pixel(58, 24), {255, 255, 0, 255}, 1)); // the box in front of it
    }
}

// Small meshes of several shapes past a batch's bound of corners go in more batches.
TEST(Cutout, ManySmallMeshesOfSeveralShapesGoInBoundedBatches) {
    TestEngine e;
    engine::Renderer& r = installOffscreen(*e);
    addCamera(*e, {0, 0, 0}, {0, 0, 1, 1});
    const auto leaf = leafLook(r);
    for (int i = 0; i < 600; ++i) { // two shapes of 128 corners: 76,800 corners in all
        engine::MeshRenderer& c = addMesh(*e, "plane", {0.f, 0.f, 6.f + 0.001f * float(i)}, {1, 1, 1, 1}, "unlit");
        auto& f = *c.gameObject().getComponent<engine::MeshFilter>();
        f.mesh.clear();
        const float size = i % 2 ? 0.5f : 0.6f;
        for (int k = 0; k < 128; ++k) { // a fan round the card's middle
            const float a = 6.2831853f * float(k) / 128.f;
            f.vertices.push_back({size * std::cos(a), size * std::sin(a), 0.f});
            f.uvs.push_back({0.75f, 0.5f}); // the picture's opaque red half
        }
        for (int k = 1; k + 1 < 128; ++k) f.triangles.insert(f.triangles.end(), {0, k + 1, k});
        c.shared = leaf;
    }
    const Image img = frame(e);
    EXPECT_EQ(r.lastFrame().instanced, 600);
    EXPECT_EQ(r.lastFrame().drawn, 2);
    EXPECT_TRUE(closeTo(img.pixel(32, 24), {255, 0, 0, 255}, 1));
}

TEST(Cull, ACardTurnedAwayShowsOnlyWhenItsMaterialDrawsBothFaces) {
    TestEngine e;
    installOffscreen(*e);
    addCamera(*e, {0, 0, 0}, {0, 0, 1, 1});
    engine::MeshRenderer& card = facingPlane(e, {0, 0, 3}, 0.5f);
    card.gameObject().transform.localRotation = glm::angleAxis(glm::radians(90.f), glm::vec3(1, 0, 0));
    card.material.color = {1, 0, 0, 1};
    EXPECT_TRUE(closeTo(frame(e).pixel(32, 24), {0, 0, 255, 255}, 1)); // its back: culled
    card.material.setFloat("_Cull", 0.f);
    EXPECT_TRUE(closeTo(frame(e).pixel(32, 24), {255, 0, 0, 255}, 1));
    card.material.setFloat("_Cull", 2.f);
    EXPECT_TRUE(closeTo(frame(e).pixel(32, 24), {0, 0, 255, 255}, 1));
}

TEST(Sky, FillsOnlyWhatIsOpenAndShowsThroughGlass) {
    TestEngine e;
    installOffscreen(*e);
    addCamera(*e, {0, 0, 0}, {0, 0, 0, 1});
    engine::MeshRenderer& dome = addMesh(*e, "sphere", {0, 0, 0}, {1, 1, 1, 1}, "sky", "Sky");
    dome.material.setColor("_Sky1", {0, 1, 0, 1});
    dome.material.setColor("_Sky2", {0, 0, 0, 1});
    addMesh(*e, "box", {-1, 0, 3}, {1, 0, 0, 1});                               // opaque, on the left
    addMesh(*e, "box", {1, 0, 3}, {0, 0, 1, 0.5f}).material.transparent = true; // glass, on the right
    const Image img = frame(e);
    EXPECT_TRUE(closeTo(img.pixel(20, 24), {255, 0, 0, 255}, 1));
    EXPECT_TRUE(closeTo(img.pixel(44, 24), {0, 128, 128, 255}, 2)); // half sky, half glass
    EXPECT_TRUE(closeTo(img.pixel(32, 2), {0, 255, 0, 255}, 1));
}

// A mark lying on a larger surface (a dial's scale on its face, a line on the road) shows
// whichever is nearer the camera by its centre, and whichever comes first in the scene.
TEST(DrawOrder, AMarkOnALargerSurfaceShowsOverIt) {
    for (const bool markFirst : {true, false}) {
        SCOPED_TRACE(markFirst ? "mark first in the scene" : "face first in the scene");
        TestEngine e;
        installOffscreen(*e);
        addCamera(*e, {0, 0, 0}, {0, 0, 1, 1});
        auto mark = [&] { facingPlane(e, {0, 0, 5}, 0.1f).material.color = {1, 0, 0, 1}; };
        auto face = [&] { facingPlane(e, {3, 0, 5}, 1.f).material.color = {0.5f, 0.5f, 0.5f, 1}; };
        if (markFirst) mark(), face();
        else face(), mark();
        const Image img = frame(e);
        EXPECT_TRUE(closeTo(img.pixel(32, 24), {255, 0, 0, 255}, 1));
        EXPECT_TRUE(closeTo(img.pixel(56, 24), {128, 128, 128, 255}, 2)); // the face round it
    }
}

// Both APIs, and both ways copies share a draw: a big mesh (the sphere) instanced, a
// small one (a diamond of six corners) moved into the world on the CPU.
class InstancingApis : public ::testing::TestWithParam<std::tuple<engine::GpuApi, const char*>> {};

TEST_P(InstancingApis, CopiesOfOneMeshAndLookAreOneDrawLitAsAlone) {
    const auto [api, mesh] = GetParam();
    TestEngine e;
    engine::Renderer& r = installOffscreen(*e, 64, 48, api);
    r.settings().ambientColor = glm::vec3(0.1f);
    addCamera(*e, {0, 0, 0}, {0, 0, 0, 1});
    engine::GameObject& sun = e->createObject("Sun");
    sun.transform.localRotation =
        glm::angleAxis(glm::radians(60.f), glm::vec3(0, 1, 0)) * glm::angleAxis(glm::radians(30.f), glm::vec3(1, 0, 0));
    sun.addComponent<engine::Light>();
    auto look = std::make_shared<engine::Material>();
    look->color = {0.9f, 0.6f, 0.3f, 1.f};
    const glm::vec3 at[] = {{-1.4f, 0, 5}, {0, 0, 5}, {1.4f, 0, 5}};
    for (const glm::vec3& p : at) {
        engine::MeshRenderer& copy = addMesh(*e, mesh, p, {1, 1, 1, 1}, "lit");
        if (std::string(mesh) == "diamond") { // six corners with slanted normals, in the scene's own lists
            auto& f = *copy.gameObject().getComponent<engine::MeshFilter>();
            f.mesh.clear();
            f.vertices = {{0.5f, 0, 0}, {-0.5f, 0, 0}, {0, 0.5f, 0}, {0, -0.5f, 0}, {0, 0, 0.5f}, {0, 0, -0.5f}};
            f.triangles = {0, 2, 4, 2, 1, 4, 1, 3, 4, 3, 0, 4, 2, 0, 5, 1, 2, 5, 3, 1, 5, 0, 3, 5};
        }
        copy.shared = look;
        copy.gameObject().transform.localScale = {1.f, 1.5f, 0.7f}; // stretched: normals must follow
        copy.gameObject().transform.localRotation = glm::angleAxis(glm::radians(30.f), glm::vec3(0, 1, 0)) *
                                                    glm::angleAxis(glm::radians(20.f), glm::vec3(1, 0, 0));
    }
    const Image together = frame(e);
    EXPECT_EQ(r.lastFrame().drawn, 1);
    EXPECT_EQ(r.lastFrame().instanced, 3);

    // Each with a material of its own that looks the same: still one draw.
    int n = 0;
    for (auto& root : e->scene().roots())
        if (auto* mr = root->getComponent<engine::MeshRenderer>()) {
            mr->material = *look;
            mr->shared.reset();
        }
    frame(e);
    EXPECT_EQ(r.lastFrame().drawn, 1);
    EXPECT_EQ(r.lastFrame().instanced, 3);
    // Materials apart by a property no shader reads: drawn one by one.
    for (auto& root : e->scene().roots())
        if (auto* mr = root->getComponent<engine::MeshRenderer>()) mr->material.setFloat("_Tag", float(++n));
    const Image alone = frame(e);
    EXPECT_EQ(r.lastFrame().drawn, 3);
    EXPECT_EQ(r.lastFrame().instanced, 0);
    int lit = 0;
    for (int y = 0; y < alone.height; ++y)
        for (int x = 0; x < alone.width; ++x) {
            ASSERT_TRUE(closeTo(together.pixel(x, y), rgba(alone.pixel(x, y)), 1)) << x << "," << y;
            lit += alone.pixel(x, y).r > 40;
        }
    EXPECT_GT(lit, 80); // all three show
}

TEST(Instancing, ACopyInASharedDrawMovesAndGoesAsItsObjectDoes) {
    // Two red boxes with materials of their own that look alike, as a template's parts have.
    TestEngine e;
    engine::Renderer& r = installOffscreen(*e);
    addCamera(*e);
    engine::MeshRenderer& left = addMesh(*e, "box", {-1.f, 0.f, 4.f});
    addMesh(*e, "box", {1.f, 0.f, 4.f});
    Image img = frame(e);
    EXPECT_EQ(r.lastFrame().drawn, 1);
    EXPECT_EQ(r.lastFrame().instanced, 2);
    EXPECT_TRUE(closeTo(img.pixel(20, 24), {255, 0, 0, 255}, 0));
    EXPECT_TRUE(closeTo(img.pixel(20, 10), {0, 0, 255, 255}, 0));
    // Moved up: drawn where it is now, still in the shared draw.
    left.gameObject().transform.localPosition = {-1.f, 1.f, 4.f};
    img = frame(e);
    EXPECT_EQ(r.lastFrame().instanced, 2);
    EXPECT_TRUE(closeTo(img.pixel(20, 10), {255, 0, 0, 255}, 0));
    EXPECT_TRUE(closeTo(img.pixel(20, 34), {0, 0, 255, 255}, 0));
    // Switched off (as tuning switches a part): gone, the other drawn alone.
    left.gameObject().setActive(false);
    img = frame(e);
    EXPECT_EQ(r.lastFrame().drawn, 1);
    EXPECT_EQ(r.lastFrame().instanced, 0);
    EXPECT_TRUE(closeTo(img.pixel(20, 10), {0, 0, 255, 255}, 0));
    EXPECT_TRUE(closeTo(img.pixel(44, 24), {255, 0, 0, 255}, 0));
}

INSTANTIATE_TEST_SUITE_P(Apis, InstancingApis,
                         ::testing::Combine(::testing::Values(engine::GpuApi::DesktopGL, engine::GpuApi::GLES),
                                            ::testing::Values("sphere", "diamond")),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) == engine::GpuApi::GLES ? "GLES"
                                                                                                : "DesktopGL") +
                                    "_" + std::get<1>(info.param);
                         });

} // namespace
