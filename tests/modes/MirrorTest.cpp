// The rear-view mirror on a shipped car in the shipped test ground, drawn off screen: the
// game control attaches it when it is switched on, its camera rides with the car, its
// picture of the road behind is flipped left to right and shows on the car's mirror glass.
#include <gtest/gtest.h>

#include "catalogue/SavedKeys.h"
#include "engine/prefs/EncryptedStore.h"
#include "engine/render/Screenshot.h"
#include "modes/GameControl.h"
#include "presentation/Mirror.h"
#include "tests/engine/render/RenderFixture.h"
#include "tests/support/TestEngine.h"

namespace {

struct MirrorScene {
    t2test::TestEngine eng;
    engine::Renderer* renderer;
    engine::GameObject* car = nullptr;
    engine::GameObject* mirrorCam = nullptr;
    presentation::MirrorReflection* reflection = nullptr;
    explicit MirrorScene(int quality = 128) {
        engine::Engine& e = eng.get();
        renderer = &engine::installRenderer(e, engine::RenderMode::offscreen(64, 48));
        e.securePrefs().setInt("mirror", 1);
        e.securePrefs().setInt("mirrorquality", quality);
        e.securePrefs().setInt(keys::kCar, 8); // Vaz2107
        e.loadSceneNow("polygon");
        eng.frames(1);
        car = e.find("GameControl")->getComponent<modes::GameControl>()->car.get();
        if (!car) return;
        if (engine::GameObject* mount = car->find("MirrorCamPos")) mirrorCam = mount->child("MirrorCamera");
        if (mirrorCam) reflection = mirrorCam->getComponent<presentation::MirrorReflection>();
    }
    // A tall box of that colour behind the car, on its right (+x) or left.
    void boxBehind(float x, glm::vec4 colour) {
        engine::GameObject& o = eng->createObject("Behind");
        o.transform.localPosition = car->position() + glm::vec3(x, 1.5f, -9.f);
        o.transform.localScale = {3.f, 3.f, 1.f};
        o.addComponent<engine::MeshFilter>().mesh = "box";
        auto& r = o.addComponent<engine::MeshRenderer>();
        r.material.shader = "unlit";
        r.material.color = colour;
    }
    // How many pixels of each half of the mirror's picture are mostly red.
    std::pair<int, int> redLeftRight() {
        std::optional<engine::Image> img = renderer->cameraPicture(reflection->m_ReflectionTexture);
        if (!img) return {-1, -1};
        int left = 0, right = 0;
        for (int y = 0; y < img->height; ++y)
            for (int x = 0; x < img->width; ++x) {
                const glm::u8vec4 p = img->pixel(x, y);
                if (p.r > 180 && p.g < 80 && p.b < 80) ++(x < img->width / 2 ? left : right);
            }
        return {left, right};
    }
};

} // namespace

TEST(Mirror, TheGameControlAttachesItAndItsPictureShowsOnTheCarsMirrorGlass) {
    MirrorScene s(256);
    ASSERT_TRUE(s.car);
    ASSERT_TRUE(s.reflection);
    auto* cam = s.mirrorCam->getComponent<engine::Camera>();
    EXPECT_EQ(cam->targetTexture, s.reflection->m_ReflectionTexture);
    EXPECT_EQ(cam->targetWidth, 256); // "mirrorquality"
    EXPECT_EQ(cam->targetHeight, 256);
    auto* glass = s.car->find("Interior/Mirror/Glass")->getComponent<engine::MeshRenderer>();
    ASSERT_TRUE(glass->shared);
    EXPECT_EQ(glass->shared, s.reflection->MirrorMaterial);
    EXPECT_EQ(glass->shared->mainTex, s.reflection->m_ReflectionTexture);
    EXPECT_EQ(glass->shared->getTexture("_Illum"), s.reflection->m_ReflectionTexture);
    EXPECT_FLOAT_EQ(glass->shared->emission, 3.f);

    // The camera rides with the car.
    const glm::vec3 before = s.mirrorCam->position();
    s.car->setPosition(s.car->position() + glm::vec3(0.f, 0.f, 50.f));
    EXPECT_NEAR(glm::distance(s.mirrorCam->position(), before + glm::vec3(0.f, 0.f, 50.f)), 0.f, 0.05f);
}

TEST(Mirror, ThePictureOfTheRoadBehindIsFlippedLeftToRightAndNotAFlatColour) {
    MirrorScene s;
    ASSERT_TRUE(s.reflection);
    s.boxBehind(3.f, {1, 0, 0, 1}); // behind, on the car's right
    s.eng.frames(2);
    const auto [left, right] = s.redLeftRight();
    // (Red elsewhere behind the car shows in both halves.)
    EXPECT_GT(right, 50) << "a mirror shows what is behind on the right on its right";
    EXPECT_GT(right, 2 * left);

    std::optional<engine::Image> img = s.renderer->cameraPicture(s.reflection->m_ReflectionTexture);
    ASSERT_TRUE(img);
    std::set<uint32_t> colours;
    for (int y = 0; y < img->height; y += 4)
        for (int x = 0; x < img->width; x += 4) {
            const glm::u8vec4 p = img->pixel(x, y);
            colours.insert(uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b);
        }
    EXPECT_GT(colours.size(), 10u); // the road, the sky, the box: a picture

    // Without the flip the same box lands on the other side.
    s.mirrorCam->getComponent<presentation::LRMirror>()->setEnabled(false);
    s.eng.frames(2);
    const auto [left2, right2] = s.redLeftRight();
    EXPECT_GT(left2, 2 * right2);
    EXPECT_NEAR(left2, right, right / 10);
}

TEST(Mirror, TheDriverSeesThePictureInTheGlassNotAFlatColour) {
    MirrorScene s;
    ASSERT_TRUE(s.reflection);
    const glm::ivec2 size(320, 180);
    s.eng.frames(2);
    const std::optional<engine::Image> seen = engine::Screenshot::capture(s.eng.get(), size);
    // The same moment with the mirror camera seeing nothing: only the glass changes.
    s.mirrorCam->getComponent<engine::Camera>()->cullingMask = 0;
    const std::optional<engine::Image> blank = engine::Screenshot::capture(s.eng.get(), size);
    ASSERT_TRUE(seen && blank);
    int glass = 0;
    std::set<uint32_t> colours;
    for (int y = 0; y < size.y; ++y)
        for (int x = 0; x < size.x; ++x) {
            const glm::u8vec4 a = seen->pixel(x, y), b = blank->pixel(x, y);
            if (a == b) continue;
            ++glass;
            colours.insert(uint32_t(a.r / 8) << 10 | uint32_t(a.g / 8) << 5 | a.b / 8);
        }
    EXPECT_GT(glass, 500) << "the glass covers some 1,400 pixels of this picture";
    EXPECT_GT(colours.size(), 12u) << "the road behind, the sky and the rear window, not one colour";
}
