// Switching the language from the menu: the language buttons, the menu's refreshes
// and its "lang" command, each saving the choice at once.
#include "ui/Menu.h"
#include "catalogue/T2.h"
#include "tests/ui/MenuScene.h"
#include "ui/LangButton.h"
#include "ui/LangLabel.h"

namespace {

// What another process would read from the store's file right now.
std::string langOnDisk(engine::Engine& e) { return engine::PlainStore(e.prefs().file()).getString("Lang", "<none>"); }

using MenuTest = t2test::MenuSceneTest;

TEST_F(MenuTest, LanguageButtonSavesAtOnceAndRefreshesActiveLabels) {
    openMenu(nullptr);
    ASSERT_EQ(text("Title"), "Play");

    at("RuButton").getComponent<ui::LangButton>()->OnClick();
    EXPECT_EQ(langOnDisk(eng()), "RU");
    EXPECT_EQ(text("Title"), "Играть");
    EXPECT_EQ(at("Sign").getComponent<engine::TextMesh>()->text, "Гараж");
    EXPECT_EQ(text("Hidden"), "scene hidden"); // inactive: not reloaded
    EXPECT_EQ(mode().options[0].text, "Day");  // drop-downs are left to UpdateLangLabels

    game->restart();
    EXPECT_EQ(eng().prefs().getString("Lang"), "RU");
    EXPECT_FALSE(catalogue::T2::english());
}

TEST_F(MenuTest, LanguageButtonWithoutMenuOnlySaves) {
    auto& button = eng().createObject("Button").addComponent<ui::LangButton>();
    button.lang = "RU";
    button.OnClick();
    EXPECT_EQ(langOnDisk(eng()), "RU");
}

TEST_F(MenuTest, UpdateLangLabelsReachesInactiveLabelsAndDropDowns) {
    openMenu(nullptr);
    eng().prefs().setString("Lang", "RU");
    eng().find("Menu")->getComponent<ui::Menu>()->UpdateLangLabels();
    EXPECT_EQ(text("Hidden"), "Настройки");
    EXPECT_EQ(text("Title"), "Играть");
    EXPECT_EQ(mode().options[1].text, "Ночь");
    EXPECT_EQ(text("Mode/Label"), "Ночь");
}

TEST_F(MenuTest, ReloadUsesTheMenusOwnCanvasWhenSet) {
    openMenu(nullptr);
    auto& panel = eng().createObject("Panel");
    panel.addComponent<engine::Text>();
    auto& label = panel.addComponent<ui::LangLabel>();
    label.EN = "Panel";
    label.RU = "Панель";
    game->frames(1);
    auto* menu = eng().find("Menu")->getComponent<ui::Menu>();
    menu->canvas = &panel;

    eng().prefs().setString("Lang", "RU");
    menu->ReloadLanguage();
    EXPECT_EQ(panel.getComponent<engine::Text>()->text, "Панель");
    EXPECT_EQ(text("Title"), "Play"); // the scene's "Canvas" is not this menu's
}

TEST_F(MenuTest, LangCommandTogglesAndSaves) {
    struct Case {
        const char* before; // nullptr: never chosen
        std::string after;
    } cases[] = {{"EN", "RU"}, {"RU", "EN"}, {"DE", "EN"}, {nullptr, "RU"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before ? c.before : "unset");
        if (c.before) eng().prefs().setString("Lang", c.before);
        else eng().prefs().deleteKey("Lang");
        EXPECT_EQ(ui::Menu::ToggleLanguage(eng()), c.after);
        EXPECT_EQ(langOnDisk(eng()), c.after);
    }
}

} // namespace
