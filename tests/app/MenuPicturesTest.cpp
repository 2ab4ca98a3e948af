// Every menu page and the car choice as the player sees them, drawn by the real renderer
// off screen in both languages and checked by pixel statistics: the page's panel is on
// screen with text on it, the car on show stands beside it, every label fits its box, and
// the chosen control scheme's picture is tinted. The pictures are written to the test's
// temporary folder for a look.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>

#include "engine/prefs/PlainStore.h"
#include "engine/render/Screenshot.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/RectTransform.h"
#include "engine/widgets/Text.h"
#include "tests/engine/render/RenderFixture.h"
#include "ui/Menu.h"

namespace {

using engine::Image;
constexpr int W = 960, H = 540;

struct Box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

int luma(glm::u8vec4 p) { return (299 * p.r + 587 * p.g + 114 * p.b) / 1000; }

template <class F>
float share(const Image& img, Box b, F pass) {
    int n = 0, all = 0;
    for (int y = std::max(b.y0, 0); y < std::min(b.y1, img.height); ++y)
        for (int x = std::max(b.x0, 0); x < std::min(b.x1, img.width); ++x, ++all) n += pass(img.pixel(x, y));
    return all ? float(n) / float(all) : 0.f;
}

class MenuPictures : public ::testing::Test {
protected:
    t2test::TestEngine e;
    engine::Renderer* renderer = nullptr;

    void open(const char* lang, const char* scene = "menu") {
        if (!renderer) renderer = &t2test::installOffscreen(*e, W, H);
        if (lang) e->prefs().setString("Lang", lang);
        e->loadSceneNow(scene);
        e.frames(40);
    }
    ui::Menu& menu() { return *e->find("Menu")->getComponent<ui::Menu>(); }
    Image shot(const std::string& name) {
        auto img = renderer->renderImage(*e);
        EXPECT_TRUE(img);
        const auto file = std::filesystem::path(::testing::TempDir()) / ("t2-menu-" + name + ".png");
        EXPECT_TRUE(engine::Screenshot::writePng(file, *img));
        std::cout << "picture: " << file.string() << std::endl;
        return *img;
    }
    Box boxOf(engine::GameObject& o) {
        const engine::UiRect r = o.getComponent<engine::RectTransform>()->screenRect();
        return {int(r.x), H - int(r.y + r.height), int(r.x + r.width), H - int(r.y)};
    }
    // Every text under `root` fits its own box (its lines measured with the real font).
    void labelsFit(engine::GameObject& root, const std::string& where) {
        for (engine::Text* t : root.getComponentsInChildren<engine::Text>()) {
            const glm::vec2 need = t->preferredSize();
            const engine::UiRect box = t->gameObject().getComponent<engine::RectTransform>()->rect();
            if (t->wrap) EXPECT_LE(need.y, box.height + 1.f) << where << ": " << t->text;
            else EXPECT_LE(need.x, box.width - 4.f) << where << ": \"" << t->text << "\" is wider than its box";
        }
    }
};

TEST_F(MenuPictures, EveryPageShowsItsPanelWithReadableTextBesideTheCarInBothLanguages) {
    struct Page {
        const char* name;
        const char* command; // nullptr: the main page; "complete"/"map": shown directly
        const char* object;
    } pages[] = {{"main", nullptr, "MainPage"},
                 {"controls", "control", "ControlPage"},
                 {"daytime", "daytime", "DayTimePage"},
                 {"carselect", "selcar", "CarSelectPage"},
                 {"map", "map", "MapPage"},
                 {"complete", "complete", "CompletePage"}};
    for (const char* lang : {"EN", "RU"}) {
        open(lang);
        for (const Page& p : pages) {
            const std::string name = std::string(p.name) + "-" + lang;
            SCOPED_TRACE(name);
            if (p.command && std::string(p.command) == "complete") {
                menu().SwitchMode(ui::Menu::GarageMode::gBaycal);
                menu().switching_mode = false;
            } else if (p.command) {
                menu().ButonClick(p.command);
            }
            e.frames(40);
            engine::GameObject* page = e->find(std::string("Canvas/") + p.object);
            ASSERT_TRUE(page);
            const Image img = shot(name);
            const Box panel = boxOf(*page->child("Panel"));
            ASSERT_GT(panel.x1 - panel.x0, 300);
            EXPECT_GT(share(img, panel, [](glm::u8vec4 c) { return luma(c) < 60; }), 0.3f) << "the dark panel";
            const float text = share(img, panel, [](glm::u8vec4 c) { return luma(c) > 170; });
            EXPECT_GT(text, 0.02f) << "light letters and buttons";
            EXPECT_LT(text, 0.75f);
            labelsFit(*page, name);
            if (panel.x1 < W * 2 / 3) { // the car stands in the open right part of the picture
                const Box right{panel.x1 + 40, H / 4, W - 20, H * 3 / 4};
                EXPECT_GT(share(img, right, [](glm::u8vec4 c) { return luma(c) > 200 || luma(c) < 40; }), 0.05f);
            }
            if (std::string(p.name) == "controls") { // the default scheme's picture is tinted orange
                const Box chosen = boxOf(*page->find("Panel/imControl3"));
                const Box other = boxOf(*page->find("Panel/imControl4"));
                auto orange = [](glm::u8vec4 c) { return c.r > c.b + 60; };
                EXPECT_GT(share(img, chosen, orange), 0.6f);
                EXPECT_LT(share(img, other, orange), 0.05f);
            }
            if (std::string(p.name) == "daytime") { // the hours in the page's language, then its options tab
                const std::string panelPath = "Canvas/DayTimePage/Panel/";
                EXPECT_EQ(e->find(panelPath + "TimeEn") != nullptr, std::string(lang) == "EN");
                EXPECT_EQ(e->find(panelPath + "TimeRu") != nullptr, std::string(lang) == "RU");
                page->find("Panel/OptionsTab")->getComponent<engine::Button>()->press();
                e.frames(2);
                const Image options = shot(std::string("options-") + lang);
                EXPECT_FALSE(e->find(panelPath + "TimeEn") || e->find(panelPath + "TimeRu")) << "the hours make way";
                EXPECT_GT(share(options, panel, [](glm::u8vec4 c) { return luma(c) > 170; }), 0.05f);
                labelsFit(*page, "options-" + std::string(lang));
            }
            menu().ButonClick("back");
            e.frames(40);
        }
    }
}

TEST_F(MenuPictures, CarChoiceShowsTheCarsAndANameButtonForEach) {
    for (const char* lang : {"EN", "RU"}) {
        SCOPED_TRACE(lang);
        open(lang, "carselect");
        const Image img = shot(std::string("carscene-") + lang);
        engine::GameObject& bottom = *e->find("Canvas/Bottom");
        ASSERT_EQ(bottom.childCount(), 10u);
        labelsFit(*e->find("Canvas"), lang);
        const Box buttons = boxOf(bottom);
        EXPECT_GT(share(img, buttons, [](glm::u8vec4 c) { return luma(c) > 170; }), 0.3f) << "light buttons";
        // Above them, the row of cars: much more than sky and ground.
        const Box cars{0, H / 4, W, H * 2 / 3};
        int colours = 0;
        std::vector<bool> seen(4096);
        for (int y = cars.y0; y < cars.y1; y += 3)
            for (int x = cars.x0; x < cars.x1; x += 3) {
                const glm::u8vec4 c = img.pixel(x, y);
                const int key = (c.r >> 4) << 8 | (c.g >> 4) << 4 | (c.b >> 4);
                colours += !seen[size_t(key)];
                seen[size_t(key)] = true;
            }
        EXPECT_GT(colours, 40);
    }
}

} // namespace
