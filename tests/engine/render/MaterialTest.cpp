/*
 * Checks that material properties set by name, from code or from JSON, end up in the drawn picture
 * or in the material's fields. The tests that draw render small offscreen frames and compare
 * single pixels, while the scene-file test reads the loaded component back without drawing.
 * Properties arrive by three routes: setters on a renderer's own material, a material file shared
 * by name, and a material written inside a scene. Bad input is treated differently on the last
 * two: a bad shared file is logged and drawing goes on, a bad inline material makes the scene load
 * throw.
 */
#include <gtest/gtest.h>

#include "engine/render/MaterialLibrary.h"
#include "tests/engine/render/RenderFixture.h"

namespace {

using namespace t2test;
using engine::Image;

// Left half white, right half black (two texels each, so filtering keeps the halves).
Image halves() {
    // The pixels are appended left to right, so the 4 x 1 image ends with 16 bytes: x 0 and 1 are
    // 255, x 2 and 3 are 0, with alpha 255 throughout.
    Image img{4, 1, {}};
    for (int x = 0; x < 4; ++x)
        img.rgba.insert(img.rgba.end(),
                        {uint8_t(x < 2 ? 255 : 0), uint8_t(x < 2 ? 255 : 0), uint8_t(x < 2 ? 255 : 0), 255});
    return img;
}

// One board and one material serve the whole test and the settings pile up, so each expected
// colour depends on the steps before it. Moving or dropping a step changes the later pixels.
TEST(Material, NamedPropertiesReachTheShader) {
    TestEngine e;
    engine::Renderer& r = installOffscreen(*e);
    r.settings().ambientColor = glm::vec3(0.f); // no light at all: only emission shows
    r.setTexture("halves", halves());
    addCamera(*e, {0, 0, 0}, {0, 0, 0, 1});
    engine::MeshRenderer& box = addMesh(*e, "plane", {0, 0, 2}, {1, 0.5f, 0, 1}, "lit");
    // The plane's normal is +Y; -90 degrees about X takes it to -Z, back towards the camera at the
    // origin.
    box.gameObject().transform.localRotation = glm::angleAxis(glm::radians(-90.f), glm::vec3(1, 0, 0)); // faces us
    // That makes it 5 x 5 m, and at 2 m the camera sees only about 3.1 x 2.3 m, so the board fills
    // the picture.
    box.gameObject().transform.localScale = glm::vec3(0.5f);
    engine::Material& m = box.material;
    EXPECT_TRUE(closeTo(frame(e).pixel(32, 24), {0, 0, 0, 255}, 1)); // unlit by anything

    m.setFloat("_EmissionLM", 1.f);
    EXPECT_FLOAT_EQ(m.emission, 1.f);
    Image img = frame(e);
    EXPECT_TRUE(closeTo(img.pixel(20, 24), {255, 128, 0, 255}, 2));
    EXPECT_TRUE(closeTo(img.pixel(44, 24), {255, 128, 0, 255}, 2));

    m.setTexture("_Illum", "halves"); // emission only where the mask is white
    img = frame(e);
    // Further out than 20 and 44: filtering mixes white and black between u 0.375 and 0.625, and
    // pixels 12 and 52 fall at about 0.31 and 0.70, clear of that band.
    EXPECT_TRUE(closeTo(img.pixel(12, 24), {255, 128, 0, 255}, 2));
    EXPECT_TRUE(closeTo(img.pixel(52, 24), {0, 0, 0, 255}, 2));

    m.setColor("_TintColor", {0.5f, 1, 1, 1}); // tints the surface colour
    // Channel by channel: red 1 x 0.5 and green 0.5 x 1 both give 128, blue stays 0.
    EXPECT_TRUE(closeTo(frame(e).pixel(12, 24), {128, 128, 0, 255}, 2));
    EXPECT_EQ(m.getColor("_TintColor"), glm::vec4(0.5f, 1, 1, 1));
    // A colour never set gives back the caller's fallback.
    EXPECT_EQ(m.getColor("_Missing", glm::vec4(2.f)), glm::vec4(2.f));

    m.setColor("_Color", {0, 0, 1, 1});
    m.setTexture("_MainTex", "halves"); // a procedural picture as the main texture
    EXPECT_EQ(m.mainTex, "halves");
    img = frame(e);
    // The tint still in force halves only red, so pure blue keeps its 255.
    EXPECT_TRUE(closeTo(img.pixel(12, 24), {0, 0, 255, 255}, 2));
    EXPECT_TRUE(closeTo(img.pixel(52, 24), {0, 0, 0, 255}, 2));

    Image red{1, 1, {255, 0, 0, 255}};
    r.setTexture("halves", red); // replaced: the GPU copy follows
    // With both colours white the picture's own red shows unchanged, at a pixel the old picture
    // left black.
    m.setColor("_Color", {1, 1, 1, 1});
    m.setColor("_TintColor", {1, 1, 1, 1});
    m.setTexture("_Illum", "");
    EXPECT_TRUE(closeTo(frame(e).pixel(52, 24), {255, 0, 0, 255}, 2));

    // Sky looks it reflects: _Sky1 and _Sky2 weighted by _a1 and _a2, by _Reflectivity.
    r.setTexture("green", Image{1, 1, {0, 255, 0, 255}});
    r.setTexture("blue", Image{1, 1, {0, 0, 255, 255}});
    // With no emission and no ambient light the board itself is black, so what shows from here on
    // is reflection.
    m.setFloat("_EmissionLM", 0.f);
    m.setTexture("_Sky1", "green");
    m.setTexture("_Sky2", "blue");
    m.setFloat("_Reflectivity", 1.f);
    EXPECT_TRUE(closeTo(frame(e).pixel(32, 24), {0, 255, 0, 255}, 2)); // _a1 1 by default
    m.setFloat("_a1", 0.f);
    EXPECT_TRUE(closeTo(frame(e).pixel(32, 24), {0, 0, 255, 255}, 2)); // _a2 follows as 1 - _a1
    m.setFloat("_Reflectivity", 0.5f);
    EXPECT_TRUE(closeTo(frame(e).pixel(32, 24), {0, 0, 128, 255}, 2)); // half its own (black) colour
}

TEST(Material, SharedMaterialsChangeEverySurfaceThatNamesThem) {
    TestAssets assets;
    assets.writeResource("Materials/Night", {{"shader", "unlit"}, {"_Color", {0, 1, 0, 1}}, {"_a1", 0.25}});
    // Two mistakes in one file: a colour given as a word, and a key the material does not know.
    assets.writeFile("resources/Materials/Broken.json", R"({"shader": "unlit", "_Color": "red", "colour": 1})");
    assets.writeScene("lamps", nlohmann::json::parse(R"({"objects": [
        {"name": "Cam", "components": [{"type": "Camera", "clearColor": [0, 0, 0, 1]}]},
        {"name": "A", "position": [-1, 0, 4], "components": [{"type": "MeshFilter", "mesh": "box"},
            {"type": "MeshRenderer", "sharedMaterial": "Materials/Night", "material": {"_Color": [1, 0, 0, 1]}}]},
        {"name": "B", "position": [1, 0, 4], "components": [{"type": "MeshFilter", "mesh": "box"},
            {"type": "MeshRenderer", "sharedMaterial": "Materials/Night"}]},
        {"name": "C", "position": [0, 1.2, 4], "components": [{"type": "MeshFilter", "mesh": "box"},
            {"type": "MeshRenderer", "sharedMaterial": "Materials/Broken"}]}
    ]})"));
    TestEngine e(assets.path());
    // Capturing starts before the scene loads, so the bad file's message is caught whether it is
    // read at load or at the first draw.
    LogCapture logs;
    engine::Renderer& r = installOffscreen(*e);
    e->loadSceneNow("lamps");
    Image img = frame(e);
    // A's front face, 3.5 m away, spans x -1.5 to -0.5, about pixels 14 to 26; B mirrors it round
    // pixel 44, and C sits off this row.
    EXPECT_TRUE(closeTo(img.pixel(20, 24), {0, 255, 0, 255}, 0)); // the shared look wins over the own one
    EXPECT_TRUE(closeTo(img.pixel(44, 24), {0, 255, 0, 255}, 0));
    EXPECT_EQ(logs.count("Materials/Broken"), 1); // a bad file is logged and drawn plain

    std::shared_ptr<engine::Material> night = r.materials().get("Materials/Night");
    EXPECT_FLOAT_EQ(night->getFloat("_a1"), 0.25f);
    night->setColor("_Color", {1, 1, 0, 1}); // once, for both
    img = frame(e);
    EXPECT_TRUE(closeTo(img.pixel(20, 24), {255, 255, 0, 255}, 0));
    EXPECT_TRUE(closeTo(img.pixel(44, 24), {255, 255, 0, 255}, 0));
    // The same object, not an equal copy, which is why one setColor reached both boxes.
    EXPECT_EQ(e->find("A")->getComponent<engine::MeshRenderer>()->shared, night);
}

TEST(Material, SceneFilesWriteAnyNamedProperty) {
    TestAssets assets;
    assets.writeScene("props", nlohmann::json::parse(R"({"objects": [{"name": "X", "components": [
        {"type": "MeshRenderer", "material": {"shader": "sky", "_MainTex": "Textures/Sky/a", "_Tex": "Textures/Sky/b",
            "_a1": 0.7, "_Sky1": [1, 0.5, 0.25], "_TintColor": [1, 1, 1, 0.5], "transparent": true}}]}]})"));
    TestEngine e(assets.path());
    engine::registerRenderComponents(e->registry());
    e->loadSceneNow("props");
    // A reference into the component the engine owns, so it is good only while that object lives.
    const engine::Material& m = e->find("X")->getComponent<engine::MeshRenderer>()->material;
    EXPECT_EQ(m.shader, "sky");
    EXPECT_EQ(m.mainTex, "Textures/Sky/a");
    EXPECT_EQ(m.getTexture("_Tex"), "Textures/Sky/b");
    EXPECT_FLOAT_EQ(m.getFloat("_a1"), 0.7f);
    EXPECT_EQ(m.getColor("_Sky1"), glm::vec4(1, 0.5f, 0.25f, 1)); // three numbers: opaque
    EXPECT_EQ(m.getColor("_TintColor"), glm::vec4(1, 1, 1, 0.5f));
    EXPECT_TRUE(m.transparent);

    // A boolean for a number, a colour of two numbers, and an unknown plain key.
    for (const char* bad : {R"({"_a1": true})", R"({"_Sky1": [1, 2]})", R"({"tint": 1})"}) {
        assets.writeScene(
            "bad", nlohmann::json{
                       {"objects",
                        {{{"name", "X"},
                          {"components", {{{"type", "MeshRenderer"}, {"material", nlohmann::json::parse(bad)}}}}}}}});
        // A new engine each time round, so a failed load leaves nothing behind for the next case.
        TestEngine e2(assets.path());
        engine::registerRenderComponents(e2->registry());
        EXPECT_ANY_THROW(e2->loadSceneNow("bad")) << bad;
    }
}

} // namespace
