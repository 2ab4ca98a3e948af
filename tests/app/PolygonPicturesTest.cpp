// The test ground as the player sees it, drawn by the real renderer off screen with
// the tilt-and-automatic panel: from the driver's seat the dashboard and its needles
// fill the bottom and the panel's elements sit where the panel laid them out; from
// outside the car stands in the middle and the elements are still there. Each check
// compares the picture with the same frame drawn with one part hidden, so only what
// that part puts on screen counts, not exact colours.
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
#include "engine/prefs/EncryptedStore.h"
#include "engine/render/Screenshot.h"
#include "engine/widgets/Graphic.h"
#include "engine/widgets/RectTransform.h"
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

const Box kWhole{0, 0, W, H};
const Box kBottom{0, H * 85 / 100, W, H}; // the lowest sixth or so of the screen

class PolygonPictures : public ::testing::Test {
protected:
    t2test::TestEngine e;
    engine::Renderer* renderer = nullptr;
    Control* panel = nullptr;
    AxisCarController* ax = nullptr;

    void SetUp() override {
        e->securePrefs().setInt("ActiveSchemeIndex", kTiltAutomatic);
        renderer = &t2test::installOffscreen(*e, W, H);
        e->loadSceneNow("polygon");
        engine::installInput(*e); // once the scene stands, as the game does
        frames(2.0);              // the elements have faded in
        GameObject* control = e->find("Control");
        ASSERT_TRUE(control);
        panel = control->getComponent<Control>();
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
        glm::vec2 lo(1e9f), hi(-1e9f);
        for (const glm::vec3& v : o.getComponent<engine::MeshFilter>()->vertices) {
            const glm::vec2 p = project(o.transformPoint(v));
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
        return {int(std::floor(lo.x)), int(std::floor(lo.y)), int(std::ceil(hi.x)) + 1, int(std::ceil(hi.y)) + 1};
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
        std::set<ControlElement::ceType> listed;
        for (const ControlElement& el : panel->activeScheme()->element) listed.insert(el.type);
        const Image bare = without(panel->gameObject());

        std::set<std::string> drawn;
        std::vector<Box> boxes;
        for (const auto& child : panel->gameObject().children()) {
            const auto* handler = child->getComponent<ControlEventHandler>();
            if (!handler) continue;
            const std::string& name = child->name;
            if (!listed.contains(handler->eType) || handler->eType == ControlElement::ceChat) {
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
        EXPECT_EQ(drawn, (std::set<std::string>{"Accelerator", "Brake", "Handbrake", "Exit", "Evacuate", "Light",
                                                "Camera"}));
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

    expectSchemeDrawn(outside);
}

} // namespace
