// Game control: which car it creates and where, the start point fallback, replacing the
// car, the mirror and what the menu leaves out.
#include <gtest/gtest.h>

#include "catalogue/SavedKeys.h"
#include "controls/Control.h"
#include "engine/core/Engine.h"
#include "engine/prefs/EncryptedStore.h"
#include "engine/render/RenderComponents.h"
#include "modes/GameControl.h"
#include "modes/Measure.h"
#include "tests/support/TestEngine.h"

namespace {

// Stand-in cars: a named object with a drivetrain and the mirror's mount.
nlohmann::json carTemplate(const std::string& name) {
    // The root is named "GelikTemplate" where the resource is "Gelik", so a car found under the
    // plain name has been renamed on creation. The mount is turned 180 degrees, which lets a test
    // tell a camera that takes the mount's rotation from one that takes the car's.
    return {{"object",
             {{"name", name + "Template"},
              {"components", {{{"type", "Drivetrain"}}}},
              {"children", {{{"name", "MirrorCamPos"}, {"position", {0, 1.2, 0.3}}, {"rotation", {0, 180, 0}}}}}}}};
}

// The three points differ in x and z, so a car's position tells which of them it was taken from.
// The two cameras differ in far clip, 800 against 3000, for the same reason.
nlohmann::json scene(bool withSkyCam) {
    nlohmann::json objects = {
        {{"name", "GameControl"}, {"components", {{{"type", "GameControl"}}}}},
        {{"name", "StartPos"}, {"position", {0, 0, 0}}, {"rotation", {0, 0, 0}}},
        {{"name", "Garage"}, {"position", {5, 0, 40}}, {"rotation", {0, 90, 0}}},
        {{"name", "vp1"}, {"position", {-2, 0.5, 7}}, {"rotation", {0, 0, 0}}},
        {{"name", "Cam"}, {"components", {{{"type", "Camera"}, {"farClip", 800}}}}},
        {{"name", "measure"}, {"components", {{{"type", "Measure"}}}}},
        {{"name", "Control"}, {"components", {{{"type", "Control"}}}}},
    };
    if (withSkyCam) objects.push_back({{"name", "SkyCam"}, {"components", {{{"type", "Camera"}, {"farClip", 3000}}}}});
    return {{"objects", objects}};
}

// Saved values have to be in the store before open(), because the car, its start point and the
// mirror are settled while the scene starts. Members are destroyed in reverse order, so the engine
// goes before the assets it was started on.
class GameControlTest : public ::testing::Test {
protected:
    t2test::TestAssets assets;
    std::unique_ptr<t2test::TestEngine> game;

    void SetUp() override {
        // The tests rely on the saved index counting along this order from zero: 1 is Oka, 2 is
        // Patriot, 6 is Gelik.
        for (const char* car :
             {"Niva", "Oka", "Patriot", "Priora", "Samara2", "Vaz2101", "Gelik", "Vaz2106", "Vaz2107", "Volga"})
            assets.writeResource(car, carTemplate(car));
        assets.writeResource("Effects/MirrorCamera",
                             {{"object", {{"name", "MirrorCamera"}, {"components", {{{"type", "Camera"}}}}}}});
        // Only the highway has a SkyCam, so the other two scenes show what happens when just Cam
        // is there.
        assets.writeScene("polygon", scene(false));
        assets.writeScene("menu", scene(false));
        assets.writeScene("highway1", scene(true));
        game = std::make_unique<t2test::TestEngine>(assets.path());
    }
    engine::Engine& eng() { return game->get(); }
    engine::EncryptedStore& store() { return eng().securePrefs(); }
    // Looked up afresh on each call, so after another open() it gives the component of the scene
    // now loaded.
    modes::GameControl& gc() { return *eng().find("GameControl")->getComponent<modes::GameControl>(); }
    // The frame after loading lets the components start; the checks that follow depend on it.
    void open(const char* sceneName) {
        eng().loadSceneNow(sceneName);
        game->frames(1);
    }
    // Counts scene roots only, so a car nested under another object would be missed.
    int carsNamed(const std::string& name) {
        int n = 0;
        for (auto& root : eng().scene().roots()) n += root->name == name;
        return n;
    }
};

TEST_F(GameControlTest, CreatesTheSavedCarOnTheSavedStartPoint) {
    store().setInt(keys::kCar, 6);
    store().setString(keys::kPlayerPoint, "Garage");
    open("polygon");
    engine::GameObject* car = gc().car.get();
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car->name, "Gelik");
    EXPECT_EQ(gc().playerPoint, "Garage");
    EXPECT_NEAR(car->position().x, 5.f, 1e-4);
    EXPECT_NEAR(car->position().z, 40.f, 1e-4);
    // The Garage is turned 90 degrees about y, which swings forward from +z to +x.
    EXPECT_NEAR(car->forward().x, 1.f, 1e-4) << "turned as the point is";
    modes::Measure& m = *eng().find("measure")->getComponent<modes::Measure>();
    EXPECT_TRUE(m.inited) << "armed on the test ground";
    EXPECT_EQ(m.car.get(), car);
    EXPECT_NE(m.dt.get(), nullptr);
}

// The car starts at the Garage (5, 0, 40) and vp1 stands at (-2, 0.5, 7). Afterwards x, y and the
// heading are those of vp1, while z is still 40 and not 7. No frame runs after the call, so the
// move has to take effect at once.
TEST_F(GameControlTest, TowTruckPutsTheCarBackOnTheRoadWhereItHadGot) {
    store().setString(keys::kPlayerPoint, "Garage");
    open("highway1");
    gc().RestorePlayer();
    const glm::vec3 p = gc().car->position();
    EXPECT_NEAR(p.x, -2.f, 1e-4);
    EXPECT_NEAR(p.y, 0.5f, 1e-4);
    EXPECT_NEAR(p.z, 40.f, 1e-4) << "keeps its distance along the road";
    EXPECT_NEAR(gc().car->forward().z, 1.f, 1e-4) << "turned as vp1";
}

TEST_F(GameControlTest, UnknownStartPointFallsBackToStartPos) {
    // No object in the scene has this name. The fallback also overwrites playerPoint, so later
    // readers see the point really used.
    store().setString(keys::kPlayerPoint, "way7_point");
    open("highway1");
    EXPECT_EQ(gc().playerPoint, "StartPos");
    EXPECT_EQ(gc().car->name, "Niva") << "no saved car is the first of the roster";
    EXPECT_NEAR(gc().car->position().z, 0.f, 1e-4);
    EXPECT_FALSE(eng().find("measure")->getComponent<modes::Measure>()->inited) << "measures only on the test ground";
}

TEST_F(GameControlTest, CarIndexOutsideTheRosterTakesTheFirstCar) {
    store().setInt(keys::kCar, 42);
    open("menu");
    EXPECT_EQ(gc().car->name, "Niva");
}

TEST_F(GameControlTest, SwitchingCarsTwiceLeavesExactlyOneCar) {
    // With no car saved this creates Niva, so the two calls below each replace a car within the
    // same frame.
    open("menu");
    store().setInt(keys::kCar, 1);
    gc().LoadLocalPlayerCarOffline();
    store().setInt(keys::kCar, 2);
    gc().LoadLocalPlayerCarOffline();
    EXPECT_EQ(eng().find("Patriot"), gc().car.get());
    EXPECT_EQ(eng().find("Oka"), nullptr) << "the replaced car is not found by name in its last frame";
    // Replaced cars may stay among the roots until the frame ends, so they are counted only after
    // it. The lookups by name above have to be right before that.
    game->frames(1);
    EXPECT_EQ(carsNamed("Niva") + carsNamed("Oka") + carsNamed("Patriot"), 1);
    EXPECT_EQ(carsNamed("Patriot"), 1);
}

TEST_F(GameControlTest, ControlPanelIsUsedOutsideTheMenuOnly) {
    open("polygon");
    EXPECT_TRUE(eng().find("Control")->getComponent<controls::Control>()->awake);
    // The same engine goes from the test ground to the menu, so nothing from the first scene may
    // leave the panel in use.
    open("menu");
    EXPECT_FALSE(eng().find("Control")->getComponent<controls::Control>()->awake);
    EXPECT_EQ(eng().find("Control")->getComponent<controls::Control>()->active, 0);
}

TEST_F(GameControlTest, MirrorOnlyWhenSwitchedOnWithTheFarClipOfSkyCamOrCam) {
    struct Case {
        int mirror;
        const char* scene;
        float farClip; // 0: no mirror
    };
    // Only the value 1 switches the mirror on; 2 counts as off, just like 0. On the highway both
    // cameras exist and the mirror gets 3000, so SkyCam wins over Cam.
    const Case cases[] = {{0, "polygon", 0.f}, {2, "polygon", 0.f}, {1, "polygon", 800.f}, {1, "highway1", 3000.f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mirror) + " " + c.scene);
        // All rows share one engine, so the key is rewritten and the scene reloaded for each; a
        // mirror from an earlier row goes with its car.
        store().setInt("mirror", c.mirror);
        open(c.scene);
        engine::GameObject* mount = gc().car->find("MirrorCamPos");
        engine::GameObject* mirror = mount->child("MirrorCamera");
        if (c.farClip == 0.f) {
            EXPECT_EQ(mirror, nullptr);
            continue;
        }
        ASSERT_NE(mirror, nullptr);
        EXPECT_FLOAT_EQ(mirror->getComponent<engine::Camera>()->farClip, c.farClip);
        EXPECT_NEAR(glm::distance(mirror->position(), mount->position()), 0.f, 1e-5);
        // The car stands on StartPos facing +z, and the mount's half turn makes that -z.
        EXPECT_NEAR(mirror->forward().z, -1.f, 1e-4) << "faces back, as its mount";
    }
}

} // namespace

namespace {

TEST(GameControlShipped, TestGroundCarGetsTheShippedMirrorCamera) {
    t2test::TestEngine game; // the shipped cars, mirror template and test ground
    game->securePrefs().setInt("mirror", 1);
    game->securePrefs().setInt(keys::kCar, 8);
    game->loadSceneNow("polygon");
    game.frames(1);
    engine::GameObject* car = game->find("GameControl")->getComponent<modes::GameControl>()->car.get();
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car->name, "Vaz2107");
    engine::GameObject* mirror = car->find("MirrorCamPos/MirrorCamera");
    ASSERT_NE(mirror, nullptr);
    auto* camera = mirror->getComponent<engine::Camera>();
    // Compared with the scene's own Cam and not with a fixed number, so the shipped far clip can
    // change without breaking this.
    EXPECT_FLOAT_EQ(camera->farClip, game->find("Cam")->getComponent<engine::Camera>()->farClip);
    EXPECT_FALSE(camera->targetTexture.empty()) << "draws into its texture, not over the screen";
    EXPECT_TRUE(game->find("measure")->getComponent<modes::Measure>()->inited);
}

} // namespace
