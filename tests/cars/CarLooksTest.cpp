// Every shipped car carries the objects the driving, camera and dashboard code reach by
// path, in the state they expect, and its looks leave the physics alone.
#include <gtest/gtest.h>

#include <filesystem>

#include "catalogue/T2.h"
#include "engine/core/GameObject.h"
#include "engine/data/ObjectLoader.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Layers.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/RenderComponents.h"
#include "tests/support/TestEngine.h"
#include "tuning/KorCarDescription.h"
#include "tuning/Upgradable.h"

namespace {

using engine::GameObject;

// Every test gets a fresh engine and a fresh car built from the template named by the parameter.
// The car is built straight from its template, with no scene loaded and no frame run, so the tests
// see the state the template itself gives.
class CarLooks : public ::testing::TestWithParam<std::string> {
protected:
    // Declared before car because car's initialiser uses the engine; members are destroyed in
    // reverse, so the car also goes first.
    t2test::TestEngine eng;
    std::unique_ptr<GameObject> car = engine::buildTemplate(eng.get(), GetParam());

    // A missing path is recorded as a failure, but the caller still gets an object to look at, so
    // one run can report several missing paths instead of stopping at the first.
    GameObject& at(const std::string& path) {
        GameObject* o = car->find(path);
        if (!o) ADD_FAILURE() << GetParam() << " has no " << path;
        static GameObject none(eng.get(), "none");
        return o ? *o : none;
    }
    // Where a point of an object is in the car's own frame.
    glm::vec3 inCar(const std::string& path, glm::vec3 local = {0, 0, 0}) {
        // Goes from the object's space to the world and from there into the car's, so all parents
        // in between are accounted for.
        return car->inverseTransformPoint(at(path).transformPoint(local));
    }
    // A direction has no position, so undoing the car's rotation is enough. In the result +z
    // points ahead, +y up and -x to the driver's side.
    glm::vec3 dirInCar(const std::string& path, glm::vec3 local) {
        return glm::inverse(car->rotation()) * at(path).transformDirection(local);
    }
};

TEST_P(CarLooks, PublishedObjectsAreThereInTheirStartingState) {
    struct Want {
        const char* path;
        bool active;
    };
    // Shown from the start, or hidden until a light mode, a view or a part shows them.
    const Want table[] = {
        {"Body", true},
        {"Exterior", true},
        {"Exterior/Glass", true},
        {"Interior", true},
        {"Interior/SteeringWheel", true},
        {"Interior/Mirror/Glass", true},
        {"Lights/Front", true},
        {"Lights/Back", true},
        {"Lights/Glow", false},
        {"Lights/HeadNear", false},
        {"Lights/HeadFar", false},
        {"Cameras/CarCam", true},
        {"CamPivot", true},
        {"CamPivot/CamRotator", true},
        {"Cameras/CamP1", true},
        {"Cameras/CamP2", true},
        {"MirrorCamPos", true},
        {"Shadow", true},
        {"DashBoard", true},
        {"Interior/Dash/SpeedoNeedle", true},
        {"Interior/Dash/TachoNeedle", true},
        {"Interior/Dash/Tacho2", false},
        {"Interior/Dash/Tacho2/Needle", true},
        {"Interior/Dash/BoostGauge", false},
        {"Interior/Dash/BoostGauge/Needle", true},
        {"Interior/Dash/SpeedoText", true},
        {"Interior/Dash/GearText", true},
        {"Exterior/Parts/HoodScoop", false},
    };
    // activeSelf is the object's own flag and ignores its parents. That is why the needle of
    // Tacho2 is expected to be active while Tacho2 itself is hidden: showing the gauge then shows
    // its needle too.
    for (const Want& w : table) EXPECT_EQ(at(w.path).activeSelf(), w.active) << GetParam() << " " << w.path;

    for (const char* beam : {"Lights/HeadNear", "Lights/HeadFar"}) {
        auto* light = at(beam).getComponent<engine::Light>();
        ASSERT_NE(light, nullptr) << beam;
        EXPECT_EQ(light->type, engine::LightType::Spot);
        // The z part of a unit direction is the cosine of its angle to straight ahead, so 0.9
        // allows a beam to tilt by about 25 degrees.
        EXPECT_GT(dirInCar(beam, {0, 0, 1}).z, 0.9f) << beam << " shines ahead";
    }
    // The lamps' materials are the ones the light modes light up: dark until then.
    for (const char* lamps : {"Lights/Front/Lamps", "Lights/Back/Lamps"}) {
        auto* r = at(lamps).getComponent<engine::MeshRenderer>();
        ASSERT_NE(r, nullptr) << lamps;
        EXPECT_EQ(r->material.emission, 0.f);
    }
    auto* shadow = at("Shadow").getComponent<engine::MeshRenderer>();
    ASSERT_NE(shadow, nullptr);
    // The shadow is blended over the ground, and its unlit shader keeps the scene's lights from
    // changing its shade.
    EXPECT_TRUE(shadow->material.transparent);
    EXPECT_EQ(shadow->material.shader, "unlit");
}

TEST_P(CarLooks, BodyPartsOfTheCarsTuningAreHiddenUntilFitted) {
    const std::pair<const char*, const char*> shows[] = {{"spoiler", "Exterior/Parts/Spoiler"},
                                                         {"kenguru1", "Exterior/Parts/BullBar"},
                                                         {"bagajnik", "Exterior/Parts/RoofRack"},
                                                         {"bagajnik2", "Exterior/Parts/ExpeditionRack"},
                                                         {"snorkel", "Exterior/Parts/Snorkel"}};
    for (auto [part, path] : shows) {
        // The tuning part and the object that shows it must come as a pair: a car that lacks the
        // part must not carry the object either, and a car that has it must.
        const bool carried = car->find(std::string("Upgradable/") + part) != nullptr;
        GameObject* o = car->find(path);
        EXPECT_EQ(o != nullptr, carried) << GetParam() << " " << path;
        if (o) { EXPECT_FALSE(o->activeSelf()) << path; }
    }
}

TEST_P(CarLooks, AnchorsSitWhereTheViewsNeedThem) {
    const auto* box = car->getComponent<engine::BoxCollider>();
    ASSERT_NE(box, nullptr);
    // The root's box collider stands in for the car's outline. Its corners lie half the size
    // either side of its centre, already in the car's frame, so they compare directly with what
    // inCar returns.
    const glm::vec3 lo = box->center - box->size * 0.5f, hi = box->center + box->size * 0.5f;
    // Strict on every axis: a point exactly on a face is not inside.
    auto inside = [&](glm::vec3 p) { return glm::all(glm::greaterThan(p, lo)) && glm::all(glm::lessThan(p, hi)); };

    const glm::vec3 eye = inCar("Cameras/CarCam");
    EXPECT_TRUE(inside(eye)) << "the driver's eyes are in the car";
    EXPECT_LT(eye.x, 0.f) << "the driver sits on the left";
    // The eyes must be in the top 0.45 of the box; with a roof at 1.4 that means above 0.95.
    EXPECT_GT(eye.y, hi.y - 0.45f) << "and looks out over the bonnet";
    EXPECT_GT(dirInCar("Cameras/CarCam", {0, 0, 1}).z, 0.9f);
    EXPECT_TRUE(inside(inCar("MirrorCamPos")));
    EXPECT_LT(dirInCar("MirrorCamPos", {0, 0, 1}).z, -0.9f) << "the mirror looks back";
    for (const char* outside : {"Cameras/CamP2", "CamPivot/CamRotator"}) {
        const glm::vec3 p = inCar(outside);
        EXPECT_LT(p.z, lo.z) << outside << " is behind the car";
        EXPECT_GT(p.y, hi.y) << outside << " is above the roof";
        // Looser than for the driver's view, since these cameras look down at the car from above:
        // 0.5 allows up to 60 degrees off straight ahead.
        EXPECT_GT(dirInCar(outside, {0, 0, 1}).z, 0.5f) << outside << " looks at the car";
    }
    EXPECT_TRUE(inside(inCar("CamPivot")));
    // Needles turn about their own Z, which faces the driver.
    EXPECT_LT(dirInCar("Interior/Dash/SpeedoNeedle", {0, 0, 1}).z, -0.9f);
}

// Visuals must not change how the car drives: no collider or body below the root, and
// everything drawn on the car's own layer, which the wheels' and the shadow's rays skip.
TEST_P(CarLooks, LooksCarryNoCollidersNorBodiesAndStayOnTheCarsLayer) {
    // The layers below are compared with the root's, so the root must not itself be on the layer
    // that raycasts ignore by default.
    ASSERT_NE(car->layer, engine::kIgnoreRaycastLayer);
    int drawn = 0;
    // A std::function, because the lambda has to call itself by name. It checks the children of
    // what it is given, so the root, which rightly has a collider, is never tested.
    std::function<void(const GameObject&)> walk = [&](const GameObject& o) {
        for (auto& ch : o.children()) {
            EXPECT_EQ(ch->getComponent<engine::Collider>(), nullptr) << GetParam() << " " << ch->name;
            EXPECT_EQ(ch->getComponent<engine::Rigidbody>(), nullptr) << GetParam() << " " << ch->name;
            if (ch->getComponent<engine::MeshRenderer>()) {
                ++drawn;
                EXPECT_EQ(ch->layer, car->layer) << GetParam() << " " << ch->name;
            }
            walk(*ch);
        }
    };
    walk(*car);
    // Without a lower limit, a car that draws nothing would pass the walk above.
    EXPECT_GT(drawn, 10);
}

// A template holds the physics, tuning and layout, small enough to read in a diff; what
// its objects and its wheels draw comes from mesh resources of their own, and every one
// of them reads.
TEST_P(CarLooks, TemplatesNameTheirMeshesWhichAllRead) {
    const auto file = eng->resources().resourcePath(GetParam());
    ASSERT_TRUE(file);
    // The limit is 65536 bytes; mesh data written into the template would soon exceed it.
    EXPECT_LT(std::filesystem::file_size(*file), 64u * 1024u) << GetParam();
    auto* description = car->getComponent<tuning::KorCarDescription>();
    ASSERT_NE(description, nullptr);
    // Wheels are a template of their own, named by the car's description, so walking the car alone
    // would miss their meshes.
    auto wheels = engine::buildTemplate(eng.get(), "Wheels/" + description->default_wheels);
    int named = 0;
    // Unlike the walk over colliders, this one starts with the object it is given, so both roots
    // are checked as well.
    std::function<void(const GameObject&)> walk = [&](const GameObject& o) {
        if (auto* f = o.getComponent<engine::MeshFilter>()) {
            EXPECT_TRUE(f->vertices.empty()) << GetParam() << " " << o.name << " carries its mesh inline";
            std::string why;
            EXPECT_TRUE(engine::meshOf(*f, &why)) << GetParam() << " " << o.name << ": " << why;
            // Adds 1 only for names that begin with Meshes/. A mesh with another kind of name must
            // still read but does not count towards the total.
            named += f->mesh.rfind("Meshes/", 0) == 0;
        }
        for (auto& ch : o.children()) walk(*ch);
    };
    walk(*car);
    walk(*wheels);
    EXPECT_GT(named, 20) << GetParam();
}

// Through the car's own tuning component, as the garage fits and removes them.
TEST(CarBodyParts, FittingABodyPartShowsItsObjectsAndRemovingItHidesThemAgain) {
    struct Case {
        const char *car, *part, *shows;
    };
    const Case cases[] = {
        {"Niva", "kenguru1", "Exterior/Parts/BullBar"},
        {"Patriot", "bagajnik2", "Exterior/Parts/ExpeditionRack"},
        {"Priora", "spoiler", "Exterior/Parts/Spoiler"},
        {"Gelik", "snorkel", "Exterior/Parts/Snorkel"},
    };
    for (const Case& c : cases) {
        // A new engine for each case, so nothing fitted to one car carries over to the next.
        t2test::TestEngine eng;
        eng->loadSceneNow("dragstrip");
        // Instantiated into a running scene, unlike the fixture's car, and given one frame before
        // its tuning component is used.
        GameObject* car = eng->instantiate(c.car);
        ASSERT_NE(car, nullptr) << c.car;
        eng.frames(1);
        auto* tuned = car->find("Upgradable")->getComponent<tuning::Upgradable>();
        GameObject* part = car->find(std::string("Upgradable/") + c.part);
        GameObject* shown = car->find(c.shows);
        ASSERT_TRUE(tuned && part && shown) << c.car << " " << c.part;
        // Hidden beforehand, otherwise the check after fitting would prove nothing.
        ASSERT_FALSE(shown->activeSelf());
        tuned->InstallUpgrade(*part, false);
        // Being seen needs every parent active as well, so the whole chain is checked here; after
        // removal the object's own flag must be off again.
        EXPECT_TRUE(shown->activeInHierarchy()) << c.car << " " << c.part;
        tuned->UnistallUpgrade(*part, false);
        EXPECT_FALSE(shown->activeSelf()) << c.car << " " << c.part;
    }
}

// Runs every TEST_P once per car in the catalogue, so a new car is covered as soon as it is
// listed. The car's name becomes the test's suffix, which gtest requires to be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Cars, CarLooks, ::testing::ValuesIn(catalogue::T2::CarNames()),
                         [](const auto& info) { return info.param; });

} // namespace
