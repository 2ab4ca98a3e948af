// The test ground as the player sees it, drawn by the real renderer off screen with
// the tilt-and-automatic panel: from the driver's seat the dashboard, its needles, the
// dials' numbers and read-outs fill the bottom, the panel's elements sit where the
// panel laid them out, the distance signs read the right way round and the results
// keep clear of the pillars; from outside the car stands in the middle, the speed and
// gear show on the right and the elements are still there. Each check compares the
// picture with the same frame drawn with one part hidden, so only what that part puts
// on screen counts, not exact colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <set>
#include <string>
#include <vector>

#include "controls/AxisCarController.h"
#include "controls/Control.h"
#include "controls/ControlEventHandler.h"
#include "engine/input/Input.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/EncryptedStore.h"
#include "engine/render/Screenshot.h"
#include "engine/widgets/Graphic.h"
#include "engine/widgets/RectTransform.h"
#include "engine/widgets/Text.h"
#include "engine/widgets/TextMesh.h"
#include "tests/engine/render/RenderFixture.h"

namespace {

using controls::AxisCarController;
using engine::GameObject;
using engine::Image;

constexpr int W = 640, H = 360;
constexpr int kTiltAutomatic = 3; // the scheme a fresh install starts with

// Picture pixels, top row first: columns [x0, x1), rows [y0, y1).
struct Box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    Box grown(int m) const { return {x0 - m, y0 - m, x1 + m, y1 + m}; }
    bool contains(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
    bool inside(int w, int h) const { return x0 >= 0 && y0 >= 0 && x1 <= w && y1 <= h && x0 < x1 && y0 < y1; }
};
std::ostream& operator<<(std::ostream& os, const Box& b) {
    return os << "[" << b.x0 << ".." << b.x1 << ") x [" << b.y0 << ".." << b.y1 << ")";
}

// A pixel the part drew: some channel moved by more than rasterising noise.
bool changed(const Image& a, const Image& b, int x, int y) {
    const glm::ivec4 d = glm::abs(glm::ivec4(a.pixel(x, y)) - glm::ivec4(b.pixel(x, y)));
    return std::max({d.r, d.g, d.b}) > 12;
}

// Share of a box's pixels (clipped to the picture) that pass.
template <class F>
float share(const Image& img, Box b, F pass) {
    int n = 0, all = 0;
    for (int y = std::max(b.y0, 0); y < std::min(b.y1, img.height); ++y)
        for (int x = std::max(b.x0, 0); x < std::min(b.x1, img.width); ++x, ++all) n += pass(x, y);
    return all ? float(n) / float(all) : 0.f;
}
float changedShare(const Image& a, const Image& b, Box box) {
    return share(a, box, [&](int x, int y) { return changed(a, b, x, y); });
}

bool orangeRed(glm::u8vec4 p) { return p.r > 150 && p.r > p.g + 60 && p.g > p.b; }
int brightness(glm::u8vec4 p) { return (p.r + p.g + p.b) / 3; }

// The box round every pixel that differs between two pictures (empty when none does).
Box changedBox(const Image& a, const Image& b) {
    Box box{a.width, a.height, -1, -1};
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            if (changed(a, b, x, y))
                box = {std::min(box.x0, x), std::min(box.y0, y), std::max(box.x1, x + 1), std::max(box.y1, y + 1)};
    return box;
}

const Box kWhole{0, 0, W, H};
const Box kBottom{0, H * 85 / 100, W, H}; // the lowest sixth or so of the screen

class PolygonPictures : public ::testing::Test {
protected:
    t2test::TestEngine e;
    engine::Renderer* renderer = nullptr;
    controls::Control* panel = nullptr;
    AxisCarController* ax = nullptr;

    void SetUp() override {
        e->securePrefs().setInt("ActiveSchemeIndex", kTiltAutomatic);
        renderer = &t2test::installOffscreen(*e, W, H);
        open(2.0); // the elements have faded in
    }

    // Loads the test ground with the saved car choice and runs it for a while.
    void open(double seconds) {
        e->loadSceneNow("polygon");
        engine::installInput(*e); // once the scene stands, as the game does (the first time)
        frames(seconds);
        GameObject* control = e->find("Control");
        ASSERT_TRUE(control);
        panel = control->getComponent<controls::Control>();
        ASSERT_TRUE(panel);
        ax = panel->ax.get();
        ASSERT_TRUE(ax) << "the panel found the player's car";
    }

    void frames(double seconds) { e.frames(int(seconds * 60.0 + 0.5), 1.0 / 60.0); }

    Image shot() {
        auto img = renderer->renderImage(*e);
        EXPECT_TRUE(img);
        return img ? *img : Image{};
    }
    // The same frame with one object (and what is under it) left out.
    Image without(GameObject& o) {
        o.setActive(false);
        Image img = shot();
        o.setActive(true);
        return img;
    }
    GameObject& carPart(const std::string& path) {
        GameObject* o = ax->gameObject().find(path);
        if (!o) throw std::runtime_error("the car has no " + path);
        return *o;
    }

    std::filesystem::path save(const Image& img, const std::string& name) {
        const auto file = std::filesystem::path(::testing::TempDir()) / ("t2-polygon-" + name + ".png");
        EXPECT_TRUE(engine::Screenshot::writePng(file, img)) << file;
        std::cout << "picture: " << file.string() << std::endl;
        return file;
    }

    // Where the camera "Cam" puts a point of the world, in picture pixels.
    glm::vec2 project(glm::vec3 world) {
        GameObject& cam = *ax->cam;
        const glm::quat q = cam.rotation();
        const glm::vec3 d = world - cam.position();
        const glm::vec3 c(glm::dot(q * glm::vec3(1, 0, 0), d), glm::dot(q * glm::vec3(0, 1, 0), d),
                          glm::dot(q * glm::vec3(0, 0, 1), d));
        EXPECT_GT(c.z, 0.f) << "in front of the camera";
        const float t = std::tan(glm::radians(cam.getComponent<engine::Camera>()->fieldOfView) * 0.5f);
        const glm::vec2 ndc(c.x / (c.z * t * float(W) / float(H)), c.y / (c.z * t));
        return {(ndc.x + 1.f) * 0.5f * float(W), (1.f - ndc.y) * 0.5f * float(H)};
    }
    // The screen box of an object's mesh.
    Box projectedMesh(GameObject& o) {
        const auto mesh = engine::meshOf(*o.getComponent<engine::MeshFilter>());
        EXPECT_TRUE(mesh) << o.name;
        return projected(o, mesh ? mesh->positions : std::vector<glm::vec3>{});
    }
    // The screen box of the unit box primitive that an object scales.
    Box projectedBox(GameObject& o) {
        std::vector<glm::vec3> corners;
        for (int k = 0; k < 8; ++k)
            corners.push_back({k & 1 ? 0.5f : -0.5f, k & 2 ? 0.5f : -0.5f, k & 4 ? 0.5f : -0.5f});
        return projected(o, corners);
    }
    Box projected(GameObject& o, const std::vector<glm::vec3>& local) {
        glm::vec2 lo(1e9f), hi(-1e9f);
        for (const glm::vec3& v : local) {
            const glm::vec2 p = project(o.transformPoint(v));
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
        return {int(std::floor(lo.x)), int(std::floor(lo.y)), int(std::ceil(hi.x)) + 1, int(std::ceil(hi.y)) + 1};
    }
    // The player's car put at rest on the track at z, facing down it, and given time to
    // settle and the seat camera time to follow.
    void carAt(float z) {
        auto* body = ax->gameObject().getComponent<engine::Rigidbody>();
        ASSERT_TRUE(body);
        body->moveTo(glm::vec3(0.f, ax->gameObject().position().y, z), glm::quat(1, 0, 0, 0));
        body->setVelocity(glm::vec3(0.f));
        frames(0.5);
    }
    static Box boxOf(GameObject& element) {
        const engine::UiRect r = element.getComponent<engine::RectTransform>()->screenRect(); // y up
        return {int(std::floor(r.x)), H - int(std::ceil(r.y + r.height)), int(std::ceil(r.x + r.width)),
                H - int(std::floor(r.y))};
    }

    // Every element the scheme lists is shown and, when it has a picture, drawn inside
    // its laid-out rectangle; the rest are hidden; the panel draws nothing elsewhere.
    void expectSchemeDrawn(const Image& pic) {
        ASSERT_EQ(panel->activeScheme(), &panel->shemes.at(kTiltAutomatic));
        std::set<controls::ControlElement::ceType> listed;
        for (const controls::ControlElement& el : panel->activeScheme()->element) listed.insert(el.type);
        const Image bare = without(panel->gameObject());

        std::set<std::string> drawn;
        std::vector<Box> boxes;
        for (const auto& child : panel->gameObject().children()) {
            const auto* handler = child->getComponent<controls::ControlEventHandler>();
            if (!handler) continue;
            const std::string& name = child->name;
            if (!listed.contains(handler->eType) || handler->eType == controls::ControlElement::ceChat) {
                EXPECT_FALSE(child->activeSelf()) << name << ": not in the scheme (the chat only online)";
                continue;
            }
            EXPECT_TRUE(child->activeSelf()) << name;
            if (!child->getComponent<engine::Graphic>()) continue; // the tilt and automatic markers draw nothing
            const Box box = boxOf(*child);
            EXPECT_TRUE(box.inside(W, H)) << name << " " << box;
            EXPECT_GT(changedShare(pic, bare, box), 0.15f) << name << " drawn in " << box;
            drawn.insert(name);
            boxes.push_back(box.grown(2));
        }
        EXPECT_EQ(drawn,
                  (std::set<std::string>{"Accelerator", "Brake", "Handbrake", "Exit", "Evacuate", "Light", "Camera"}));
        const float elsewhere = share(pic, kWhole, [&](int x, int y) {
            return changed(pic, bare, x, y) &&
                   std::none_of(boxes.begin(), boxes.end(), [&](const Box& b) { return b.contains(x, y); });
        });
        EXPECT_LT(elsewhere, 0.001f) << "the panel draws outside its elements' rectangles";
    }
};

TEST_F(PolygonPictures, FromTheSeatTheDashboardAndItsNeedlesUnderThePanel) {
    ASSERT_EQ(ax->mode, AxisCarController::InsideCar);
    const Image seat = shot();
    ASSERT_EQ(seat.width, W);
    save(seat, "seat");

    // The needles, orange-red, where their meshes fall on the screen, and nowhere else.
    GameObject& speedo = carPart("Interior/Dash/SpeedoNeedle");
    GameObject& tacho = carPart("Interior/Dash/TachoNeedle");
    speedo.setActive(false);
    const Image noNeedles = without(tacho);
    speedo.setActive(true);
    std::vector<Box> needles;
    for (GameObject* needle : {&speedo, &tacho}) {
        const Box box = projectedMesh(*needle).grown(2);
        SCOPED_TRACE(needle->name + " at " + ::testing::PrintToString(box));
        EXPECT_TRUE(box.inside(W, H));
        EXPECT_GT(box.y0, H / 2) << "low on the screen, in the dashboard";
        int drawnPixels = 0, orange = 0;
        share(seat, box, [&](int x, int y) {
            if (!changed(seat, noNeedles, x, y)) return false;
            ++drawnPixels;
            orange += orangeRed(seat.pixel(x, y));
            return true;
        });
        EXPECT_GT(drawnPixels, 20);
        EXPECT_GT(orange, drawnPixels * 3 / 5);
        needles.push_back(box);
    }
    EXPECT_LT(share(seat, kWhole,
                    [&](int x, int y) {
                        return changed(seat, noNeedles, x, y) && !needles[0].contains(x, y) &&
                               !needles[1].contains(x, y);
                    }),
              0.0005f);

    // The car's interior is most of the bottom of the screen.
    EXPECT_GT(changedShare(seat, without(carPart("Interior")), kBottom), 0.6f);

    // The dials' numbers and the speed and gear read-outs are drawn on the dial faces.
    for (const char* dial : {"Interior/Dash/Speedo", "Interior/Dash/Tacho"}) {
        const Box face = projectedMesh(carPart(std::string(dial) + "/Face")).grown(2);
        std::vector<GameObject*> numbers;
        for (const auto& n : carPart(std::string(dial) + "/Scale").children())
            if (n->getComponent<engine::TextMesh>()) numbers.push_back(n.get());
        ASSERT_GE(numbers.size(), 5u) << dial;
        for (GameObject* n : numbers) n->setActive(false);
        const Image unnumbered = shot();
        for (GameObject* n : numbers) n->setActive(true);
        const Box drawn = changedBox(seat, unnumbered);
        EXPECT_GT(changedShare(seat, unnumbered, face), 0.006f) << dial << " numbers in " << face; // small at this size
        EXPECT_TRUE(face.contains(drawn.x0, drawn.y0) && face.contains(drawn.x1 - 1, drawn.y1 - 1))
            << dial << ": numbers at " << drawn << ", the face at " << face;
    }
    for (const char* readout : {"Interior/Dash/SpeedoText/Digits", "Interior/Dash/GearText/Digits"}) {
        const Box drawn = changedBox(seat, without(carPart(readout)));
        EXPECT_GT((drawn.x1 - drawn.x0) * (drawn.y1 - drawn.y0), 9) << readout << " drawn";
        EXPECT_GT(drawn.y0, H / 2) << readout << " low on the screen, in the dials";
    }

    // The outside views' speed and gear are not on the screen: the dials show them.
    GameObject* readout = e->find("Canvas/Readout");
    ASSERT_TRUE(readout);
    EXPECT_LT(changedShare(seat, without(*readout), kWhole), 0.0001f);

    expectSchemeDrawn(seat);
}

TEST_F(PolygonPictures, FromOutsideTheCarInTheMiddleAndThePanelStill) {
    panel->SwitchCamera();
    frames(1.2); // past the flight out
    ASSERT_EQ(ax->mode, AxisCarController::Outside);
    const Image outside = shot();
    ASSERT_EQ(outside.width, W);
    save(outside, "outside");

    // The whole car, small, around the middle of the picture.
    const Image noCar = without(ax->gameObject());
    EXPECT_GT(changedShare(outside, noCar, kWhole), 0.02f);
    EXPECT_LT(changedShare(outside, noCar, kWhole), 0.4f);
    Box car{W, H, -1, -1};
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (changed(outside, noCar, x, y))
                car = {std::min(car.x0, x), std::min(car.y0, y), std::max(car.x1, x + 1), std::max(car.y1, y + 1)};
    EXPECT_NEAR((car.x0 + car.x1) / 2, W / 2, W / 10) << car;
    EXPECT_NEAR((car.y0 + car.y1) / 2, H / 2, H / 5) << car;
    EXPECT_GT(changedShare(outside, noCar, car), 0.4f) << "a solid silhouette, not scattered pixels";

    // The bottom of the screen is mostly the ground before the car (from the seat the
    // interior covers most of it), and no part of the interior is drawn at all.
    EXPECT_LT(changedShare(outside, noCar, kBottom), 0.3f);
    EXPECT_LT(changedShare(outside, without(carPart("Interior")), kWhole), 0.001f);

    // The speed and gear, large, on the right between the buttons and the pedals, each
    // over the picture in white or amber with a dark rim.
    GameObject* readout = e->find("Canvas/Readout");
    ASSERT_TRUE(readout);
    const Image noReadout = without(*readout);
    for (const char* name : {"ReadoutSpeed", "ReadoutGear", "ReadoutUnit"}) {
        GameObject* label = readout->find(name);
        ASSERT_TRUE(label && label->activeInHierarchy()) << name;
        const Box box = boxOf(*label);
        EXPECT_TRUE(box.inside(W, H)) << name << " " << box;
        EXPECT_GT(box.x0, W / 2) << name << " on the right";
        EXPECT_GT(changedShare(outside, noReadout, box), 0.03f) << name << " drawn in " << box;
        int rim = 0, all = 0;
        share(outside, box, [&](int x, int y) {
            if (!changed(outside, noReadout, x, y)) return false;
            ++all;
            rim += brightness(outside.pixel(x, y)) + 40 < brightness(noReadout.pixel(x, y));
            return true;
        });
        EXPECT_GT(rim, all / 6) << name << " has a dark rim";
    }
    EXPECT_EQ(readout->find("ReadoutSpeed")->getComponent<engine::Text>()->text, "0");

    expectSchemeDrawn(outside);
}

TEST_F(PolygonPictures, FromTheSeatTheDistanceSignsReadTheRightWayRoundOnTheirBoards) {
    for (int mark : {400, 1000}) {
        SCOPED_TRACE(mark);
        carAt(float(mark) - 45.f);
        GameObject* sign = e->find("Mark" + std::to_string(mark) + "Sign");
        GameObject* board = e->find("Mark" + std::to_string(mark) + "Board");
        ASSERT_TRUE(sign && board);
        const Image pic = shot();
        save(pic, "sign" + std::to_string(mark));

        // The letters lie on the board, as wide as such a text is for its height (a box
        // stretched with the board would be many times wider and spill over it).
        const Box letters = changedBox(pic, without(*sign));
        const Box onBoard = projectedBox(*board);
        ASSERT_LT(letters.x0, letters.x1) << "the sign is drawn";
        EXPECT_GE(letters.x0, onBoard.x0) << letters << " on " << onBoard;
        EXPECT_LE(letters.x1, onBoard.x1) << letters << " on " << onBoard;
        EXPECT_GE(letters.y0, onBoard.y0) << letters << " on " << onBoard;
        EXPECT_LE(letters.y1, onBoard.y1) << letters << " on " << onBoard;
        const float aspect = float(letters.x1 - letters.x0) / float(letters.y1 - letters.y0);
        EXPECT_GT(aspect, 2.5f) << letters;
        EXPECT_LT(aspect, 7.f) << letters;
        EXPECT_GE(letters.y1 - letters.y0, 7) << "big enough to read 45 m ahead";
        // Not mirrored: the text runs to the right on the screen and faces the driver.
        EXPECT_GT(project(sign->transformPoint({1, 0, 0})).x, project(sign->position()).x + 1.f);
        EXPECT_GT(glm::dot(sign->transformDirection({0, 0, 1}), ax->cam->transformDirection({0, 0, 1})), 0.9f);
    }
}

// The results column, filled with the longest texts it shows, keeps off the pillars and
// the mirror in every car, and each label has a dark rim so it reads over the bright sky.
TEST_F(PolygonPictures, FromTheSeatTheResultsKeepClearOfThePillarsAndHaveARim) {
    const std::string longest = "Разгон 100-200 км/ч:12.34 с"; // a little longer than the English texts
    for (int car = 0; car < 10; ++car) {
        SCOPED_TRACE("car " + std::to_string(car));
        e->securePrefs().setInt("car", car);
        open(0.3);
        GameObject* results = e->find("Canvas/Results");
        ASSERT_TRUE(results);
        for (const auto& label : results->children()) {
            label->setActive(true);
            label->getComponent<engine::Text>()->text = longest;
        }
        const Image pic = shot();
        if (car == 0) save(pic, "results");
        const Image bare = without(*results);
        // Where the pillars and the mirror are, with the column out of the way.
        results->setActive(false);
        GameObject& frame = carPart("Body");
        GameObject& mirror = carPart("Interior/Mirror");
        mirror.setActive(false);
        const Image noFrame = without(frame);
        mirror.setActive(true);
        results->setActive(true);

        int text = 0, onFrame = 0, rim = 0;
        share(pic, {0, 0, W, H / 2}, [&](int x, int y) {
            if (!changed(pic, bare, x, y)) return false;
            ++text;
            onFrame += changed(bare, noFrame, x, y);
            rim += brightness(pic.pixel(x, y)) + 40 < brightness(bare.pixel(x, y));
            return true;
        });
        EXPECT_GT(text, 2000) << "the column is drawn in the top half";
        EXPECT_LT(onFrame, text / 100) << "letters over the pillars or the mirror";
        EXPECT_GT(rim, text / 5) << "a dark rim round the letters";
    }
}

} // namespace
