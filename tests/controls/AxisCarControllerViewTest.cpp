// Light modes, the interior/exterior switch and the view cycle with its one-second
// flights between the car's camera anchors, and the orbit drag.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include <glm/gtc/quaternion.hpp>

#include "presentation/HeadLamps.h"
#include "tests/controls/AxisCarControllerFixture.h"

using controls::AxisCarController;
using t2test::PlayerCar;

namespace {

engine::MeshRenderer& meshUnder(PlayerCar& p, const std::string& name) {
    engine::GameObject& o = p.anchor(name, {});
    o.addComponent<engine::MeshFilter>().mesh = "cube";
    return o.addComponent<engine::MeshRenderer>();
}

// A car with lamps, beams and exterior light objects wired to its controller.
struct LitCar : PlayerCar {
    engine::MeshRenderer *lamp, *lamp2;
    engine::GameObject *glow, *front, *back;
    presentation::HeadLamps* lamps;
    LitCar() {
        lamp = &meshUnder(*this, "Lamps/Head");
        lamp2 = &meshUnder(*this, "Lamps/Tail");
        glow = &anchor("Lamps/Glow", {});
        front = &anchor("Lamps/FrontFlare", {});
        back = &anchor("Lamps/BackFlare", {});
        ctl->lightMaterials = {lamp};
        ctl->lightMaterials2 = {lamp2};
        ctl->LightMaterialsEmissionK = 2.f;
        ctl->LightMaterialsEmissionK2 = 0.5f;
        ctl->lightRenderers = {glow};
        lamps = ctl->gameObject().getComponent<presentation::HeadLamps>();
        if (!lamps) lamps = &ctl->gameObject().addComponent<presentation::HeadLamps>();
        lamps->Spotlight = &anchor("Lamps/Near", {});
        lamps->SpotlightFar = &anchor("Lamps/Far", {});
        ctl->front_lights = {front};
        ctl->back_lights = {back, nullptr}; // a missing object is skipped
        ctl->Init();
    }
};

void expectNear(const glm::vec3& a, const glm::vec3& b, const char* what, float tolerance = 1e-3f) {
    EXPECT_LT(glm::length(a - b), tolerance) << what << ": (" << a.x << ", " << a.y << ", " << a.z << ") against ("
                                             << b.x << ", " << b.y << ", " << b.z << ")";
}

} // namespace

TEST(AxisCarControllerLights, ModesTable) {
    LitCar c;
    const struct {
        int mode;
        float emission, emission2;
        bool glow, near, far;
    } rows[] = {
        {0, 0.f, 0.f, false, false, false},
        {1, 2.f, 0.5f, true, false, false},
        {2, 2.f, 0.5f, true, true, false},
        {3, 2.f, 0.5f, true, false, true},
    };
    for (bool outside : {false, true}) {
        c.ctl->mode = outside ? AxisCarController::Outside : AxisCarController::InsideCar;
        for (const auto& r : rows) {
            SCOPED_TRACE(testing::Message() << "light mode " << r.mode << (outside ? " outside" : " inside"));
            c.ctl->lightMode = r.mode;
            c.ctl->UpdateLightFromMode();
            EXPECT_EQ(c.lamp->material.emission, r.emission);
            EXPECT_EQ(c.lamp2->material.emission, r.emission2);
            EXPECT_EQ(c.glow->activeSelf(), r.glow);
            EXPECT_EQ(c.lamps->Spotlight->activeSelf(), r.near);
            EXPECT_EQ(c.lamps->SpotlightFar->activeSelf(), r.far);
            // The exterior light objects follow the view, not the light mode.
            EXPECT_EQ(c.front->activeSelf(), outside);
            EXPECT_EQ(c.back->activeSelf(), outside);
        }
    }
}

TEST(AxisCarControllerLights, SwitchLightCyclesAndWraps) {
    LitCar c;
    EXPECT_EQ(c.ctl->lightMode, 0); // a new car starts dark
    EXPECT_FALSE(c.lamps->Spotlight->activeSelf());
    const int expected[] = {1, 2, 3, 0, 1};
    for (int m : expected) {
        c.ctl->SwitchLight();
        EXPECT_EQ(c.ctl->lightMode, m);
        EXPECT_EQ(c.glow->activeSelf(), m != 0);
    }
    EXPECT_EQ(c.lamp->material.emission, 2.f);
}

TEST(AxisCarControllerLights, InitTurnsTheLightsOffButKeepsTheMode) {
    LitCar c;
    c.ctl->lightMode = 2;
    c.ctl->UpdateLightFromMode();
    c.ctl->Init();
    EXPECT_EQ(c.ctl->lightMode, 2);
    EXPECT_FALSE(c.lamps->Spotlight->activeSelf());
    EXPECT_EQ(c.lamp->material.emission, 0.f);
}

TEST(AxisCarControllerMeshes, SetMeshesSwitchesOneSideOnly) {
    PlayerCar p;
    engine::MeshRenderer& dash = meshUnder(p, "Interior/Dash");
    engine::MeshRenderer& body = meshUnder(p, "Exterior/Shell");
    engine::GameObject& seats = p.anchor("Interior/Seats", {});
    engine::GameObject& mirrors = p.anchor("Exterior/Mirrors", {});
    p.ctl->Inside_meshes = {&dash};
    p.ctl->Outside_meshes = {&body};
    p.ctl->Inside_Object = {&seats};
    p.ctl->OutSide_Object = {&mirrors, nullptr};

    p.ctl->SetMeshes(true, false);
    EXPECT_FALSE(dash.enabled());
    EXPECT_FALSE(seats.activeSelf());
    EXPECT_TRUE(body.enabled());
    EXPECT_TRUE(mirrors.activeSelf());
    p.ctl->SetMeshes(false, false);
    EXPECT_FALSE(body.enabled());
    EXPECT_FALSE(mirrors.activeSelf());
    p.ctl->SetMeshes(true, true);
    EXPECT_TRUE(dash.enabled());
    EXPECT_TRUE(seats.activeSelf());

    // Init shows the interior and hides the exterior.
    p.ctl->SetMeshes(false, true);
    p.ctl->SetMeshes(true, false);
    p.ctl->Init();
    EXPECT_TRUE(dash.enabled());
    EXPECT_TRUE(seats.activeSelf());
    EXPECT_FALSE(body.enabled());
    EXPECT_FALSE(mirrors.activeSelf());
}

TEST(AxisCarControllerViews, InitFindsTheSceneCameraAndTheCarAnchors) {
    PlayerCar p;
    EXPECT_EQ(p.ctl->cam.get(), p.cam);
    EXPECT_EQ(p.ctl->carcam.get(), p.car->find("Cameras/CarCam"));
    EXPECT_EQ(p.ctl->camPivot.get(), p.car->find("CamPivot"));
    EXPECT_EQ(p.ctl->camRotator.get(), p.car->find("CamPivot/CamRotator"));
    EXPECT_EQ(p.ctl->mode, AxisCarController::InsideCar);
    EXPECT_FALSE(p.ctl->NeedSwitchView); // raised only in the menu
    p.seconds(1.0);
    // The seat anchor is placed after the frame, so the camera is a frame behind it.
    expectNear(p.cam->position(), p.ctl->carcam->position(), "in the seat", 0.01f);
}

// Three requests, each after the previous flight: seat -> outside -> orbit -> seat, with
// the camera on the flight line at k = 0, 0.5 and 1, the model's parts, the exterior
// lights, the exhaust volume and the mirror camera following.
TEST(AxisCarControllerViews, ViewCycleWithOneSecondFlights) {
    LitCar p;
    engine::MeshRenderer& dash = meshUnder(p, "Interior/Dash");
    engine::MeshRenderer& body = meshUnder(p, "Exterior/Shell");
    p.ctl->Inside_meshes = {&dash};
    p.ctl->Outside_meshes = {&body};
    engine::GameObject& mirror = p.eng->createObject("Mirror");
    auto& mirrorCam = mirror.createChild("MirrorCam").addComponent<engine::Camera>();
    p.ctl->mirror = &mirror;
    p.ctl->Init();
    p.seconds(1.0); // settled on the springs
    auto& c = *p.ctl;
    const auto P1 = [&] { return c.CamP1->position(); };
    const auto P2 = [&] { return c.CamP2->position(); };
    const auto R = [&] { return c.camRotator->position(); };

    const struct Leg {
        AxisCarController::CameraMode flying, after;
        std::function<glm::vec3()> from, to;
    } legs[] = {
        {AxisCarController::FlyOutside, AxisCarController::Outside, P1, P2},
        {AxisCarController::OutSideMoveToRotator, AxisCarController::Rotator, P2, R},
        {AxisCarController::FlyInside, AxisCarController::InsideCar, R, P1},
    };
    for (const Leg& leg : legs) {
        SCOPED_TRACE(testing::Message() << "flight in mode " << leg.flying);
        c.NeedSwitchView = true;
        p.frames(1); // k = 0
        EXPECT_EQ(c.mode, leg.flying);
        EXPECT_FALSE(c.NeedSwitchView);
        EXPECT_FLOAT_EQ(c.SwitchViewTime, float(p.sceneTime()));
        expectNear(p.cam->position(), leg.from(), "k = 0");
        EXPECT_TRUE(body.enabled());
        EXPECT_FALSE(dash.enabled());
        EXPECT_FLOAT_EQ(p.sound().exhaustVolume, 0.9f);
        EXPECT_FALSE(mirrorCam.enabled());
        EXPECT_TRUE(p.front->activeSelf());

        p.seconds(0.5);
        expectNear(p.cam->position(), 0.5f * (leg.from() + leg.to()), "k = 0.5");
        c.NeedSwitchView = true; // dropped during a flight
        p.frames(1);
        EXPECT_FALSE(c.NeedSwitchView);
        EXPECT_EQ(c.mode, leg.flying);

        p.seconds(0.49); // k = 1: still flying, at the end of the line
        EXPECT_NEAR(p.sceneTime() - c.SwitchViewTime, 1.0, 1e-4);
        expectNear(p.cam->position(), leg.to(), "k = 1");
        p.frames(2); // ends on time, once past the second
        EXPECT_EQ(c.mode, leg.after);
    }
    // Back in the seat: interior, inside exhaust, mirror on, exterior lights off.
    p.frames(1);
    expectNear(p.cam->position(), c.carcam->position(), "in the seat", 0.01f);
    EXPECT_TRUE(dash.enabled());
    EXPECT_FALSE(body.enabled());
    EXPECT_FLOAT_EQ(p.sound().exhaustVolume, 0.3f);
    EXPECT_TRUE(mirrorCam.enabled());
    EXPECT_FALSE(p.front->activeSelf());
}

TEST(AxisCarControllerViews, FlightOrientationIsTheBlendOfTheAnchors) {
    PlayerCar p;
    auto& c = *p.ctl;
    c.CamP1->setRotation(glm::angleAxis(glm::radians(-90.f), glm::vec3(0, 1, 0)));
    c.CamP2->setRotation(glm::angleAxis(glm::radians(90.f), glm::vec3(0, 1, 0)) * p.car->rotation());
    c.NeedSwitchView = true;
    p.frames(1);
    EXPECT_LT(std::abs(glm::dot(p.cam->rotation(), c.CamP1->rotation())), 1.0001f);
    EXPECT_GT(std::abs(glm::dot(p.cam->rotation(), c.CamP1->rotation())), 0.9999f);
    p.seconds(1.0);
    EXPECT_GT(std::abs(glm::dot(p.cam->rotation(), c.CamP2->rotation())), 0.9999f);
}

// The orbit: a horizontal drag turns the pivot about the vertical and keeps turning
// after the finger lets go, slowing down; a vertical drag raises or lowers the camera
// within 1.2 m and 4 m above the car.
TEST(AxisCarControllerViews, OrbitDrag) {
    PlayerCar p;
    auto& c = *p.ctl;
    c.mode = AxisCarController::Rotator;
    p.frames(1);
    expectNear(p.cam->position(), c.camRotator->position(), "on the orbit");

    const glm::vec3 before = c.camRotator->position() - p.car->position();
    p.input->pointerDown(1, {400.f, 300.f});
    p.frames(1);
    p.input->pointerMove(1, {440.f, 300.f});
    p.frames(1);
    EXPECT_FLOAT_EQ(c.dx, 40.f * (1.f - 2.f * float(p.step())));
    p.input->pointerUp(1, {440.f, 300.f});
    p.frames(1);
    const float flick = c.dx;
    p.seconds(0.5);
    EXPECT_LT(c.dx, flick * 0.5f); // slowing down
    EXPECT_GT(c.dx, 0.f);
    const glm::vec3 after = c.camRotator->position() - p.car->position();
    EXPECT_NEAR(after.y, before.y, 0.05f); // a turn about the vertical keeps the height
    const float turned = glm::degrees(std::acos(
        glm::dot(glm::normalize(glm::vec2(before.x, before.z)), glm::normalize(glm::vec2(after.x, after.z)))));
    EXPECT_GT(turned, 5.f);

    // Height limits: a downward drag (dy < 0) raises the camera up to 4 m, an upward one
    // lowers it down to 1.2 m; past the limits nothing changes.
    const struct {
        float height, dy;
        int change; // +1 up, -1 down, 0 none
    } rows[] = {
        {2.f, -5.f, +1},
        {4.5f, -5.f, 0},
        {2.f, 5.f, -1},
        {1.f, 5.f, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << "height " << r.height << " drag " << r.dy);
        c.camPivot->transform.localRotation = glm::quat(1, 0, 0, 0);
        c.camRotator->transform.localPosition = {0.f, r.height, -6.f};
        p.frames(1); // the camera goes to the anchor
        c.dx = 0.f;
        c.dy = r.dy;
        const float h0 = c.camRotator->position().y;
        c.UpdateRotator();
        EXPECT_NEAR(c.y, r.height, 0.05f);
        const float dh = c.camRotator->position().y - h0;
        if (r.change == 0) EXPECT_NEAR(dh, 0.f, 1e-5f);
        else EXPECT_GT(dh * float(r.change), 1e-3f);
    }
}

namespace {

// A scene of the test's own: a bare car (body, drivetrain, sound, controller with one
// interior and one exterior part), a main camera, and a game control object if asked.
std::string shippedInputJson() {
    std::ifstream in(t2test::shippedAssets() / "config" / "input.json", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

nlohmann::json bareCarScene(bool withGameControl) {
    nlohmann::json car = {{"name", "Car"},
                          {"components",
                           {{{"type", "Rigidbody"}, {"mass", 1000}, {"useGravity", false}},
                            {{"type", "Drivetrain"}},
                            {{"type", "CarSound"}},
                            {{"type", "AxisCarController"},
                             {"Inside_Object", {"Car/Interior"}},
                             {"OutSide_Object", {"Car/Exterior"}},
                             {"muffler_vol_in_car", 0.2},
                             {"muffler_vol_out_car", 0.7}}}},
                          {"children", {{{"name", "Interior"}}, {{"name", "Exterior"}}}}};
    nlohmann::json objects = {car, {{"name", "Cam"}, {"position", {5, 5, 5}}}};
    if (withGameControl) objects.push_back({{"name", "GameControl"}});
    return {{"objects", objects}};
}

} // namespace

// In the menu the car is on show: Init asks for the outside view, the first frame flies
// out and shows the exterior, and with the camera not placed there the flight never ends.
TEST(AxisCarControllerViews, MenuShowsTheCarFromOutsideAndLeavesTheCameraAlone) {
    t2test::TestAssets assets;
    assets.writeFile("config/input.json", shippedInputJson());
    assets.writeScene("menu", bareCarScene(true));
    t2test::TestEngine eng(assets.path());
    engine::installInput(eng.get());
    eng->loadSceneNow("menu");
    eng.frames(1);
    engine::GameObject* car = eng->find("Car");
    auto* ctl = car->getComponent<AxisCarController>();
    EXPECT_TRUE(ctl->camOff);
    EXPECT_TRUE(ctl->isPlayable);
    ctl->Init();
    EXPECT_TRUE(ctl->NeedSwitchView);
    EXPECT_TRUE(car->find("Interior")->activeSelf());
    eng.frames(1);
    EXPECT_EQ(ctl->mode, AxisCarController::FlyOutside);
    EXPECT_FALSE(car->find("Interior")->activeSelf());
    EXPECT_TRUE(car->find("Exterior")->activeSelf());
    EXPECT_FLOAT_EQ(car->getComponent<vehicle::CarSound>()->exhaustVolume, 0.7f);
    eng.frames(180);
    EXPECT_EQ(ctl->mode, AxisCarController::FlyOutside);
    EXPECT_EQ(eng->find("Cam")->position(), glm::vec3(5, 5, 5));
}

// Without game control nobody drives: the keys do nothing, the car holds its brake
// request, and a view request is still carried out.
TEST(AxisCarControllerViews, WithoutGameControlTheCarIsOnlyShown) {
    t2test::TestAssets assets;
    assets.writeFile("config/input.json", shippedInputJson());
    assets.writeScene("showroom", bareCarScene(false));
    t2test::TestEngine eng(assets.path());
    engine::Input& in = engine::installInput(eng.get());
    eng->loadSceneNow("showroom");
    eng.frames(1);
    engine::GameObject* car = eng->find("Car");
    auto* ctl = car->getComponent<AxisCarController>();
    EXPECT_FALSE(ctl->isPlayable);
    ctl->Init();
    in.pressButton("Throttle");
    ctl->NeedSwitchView = true;
    eng.frames(30);
    EXPECT_EQ(ctl->throttle, 0.f);
    EXPECT_FALSE(ctl->acceleratorKey);
    EXPECT_TRUE(ctl->brake_pedal);
    EXPECT_FALSE(ctl->NeedSwitchView);
    EXPECT_EQ(ctl->mode, AxisCarController::FlyOutside);
    EXPECT_FALSE(car->find("Interior")->activeSelf());
}
