// What every language component shows when the menu opens, per saved language.
#include "catalogue/T2.h"
#include "tests/ui/MenuScene.h"
#include "ui/BtnFromLang.h"
#include "ui/LangLabel.h"

namespace {

struct Case {
    const char* saved; // nullptr: the player never chose
    std::string title, sign, modeCaption, firstMode;
    bool english;
    bool ruShown, enShown;
};

void PrintTo(const Case& c, std::ostream* os) { *os << (c.saved ? c.saved : "unset"); }

class SavedLanguageTest : public t2test::MenuSceneTest, public ::testing::WithParamInterface<Case> {};

TEST_P(SavedLanguageTest, MenuOpensInTheSavedLanguage) {
    const Case& c = GetParam();
    openMenu(c.saved);
    const std::string lang = c.saved ? c.saved : "EN";

    EXPECT_EQ(text("Title"), c.title);
    EXPECT_EQ(at("Sign").getComponent<engine::TextMesh>()->text, c.sign);
    EXPECT_EQ(at("Title").getComponent<ui::LangLabel>()->lang, lang);
    // A label with neither text widget nor text mesh gains nothing.
    EXPECT_EQ(at("Bare").components().size(), 1u);
    EXPECT_EQ(at("Bare").getComponent<ui::LangLabel>()->lang, lang);
    // Inactive objects do not start.
    EXPECT_EQ(text("Hidden"), "scene hidden");

    ASSERT_EQ(mode().options.size(), 3u);
    EXPECT_EQ(mode().options[0].text, c.firstMode);
    EXPECT_EQ(mode().options[2].text, "extra"); // beyond the caption lists
    EXPECT_EQ(text("Mode/Label"), c.modeCaption);

    EXPECT_EQ(catalogue::T2::english(), c.english);
    EXPECT_EQ(catalogue::T2::LangStr("en", "ru"), c.english ? "en" : "ru");
    EXPECT_EQ(at("RuOnly").activeSelf(), c.ruShown);
    EXPECT_EQ(at("EnOnly").activeSelf(), c.enShown);
    EXPECT_EQ(at("RuOnly").getComponent<ui::BtnFromLang>()->lang, lang);
}

INSTANTIATE_TEST_SUITE_P(
    Languages, SavedLanguageTest,
    ::testing::Values(Case{nullptr, "Play", "Garage", "Night", "Day", true, false, true},
                      Case{"EN", "Play", "Garage", "Night", "Day", true, false, true},
                      Case{"RU", "Играть", "Гараж", "Ночь", "День", false, true, false},
                      // Unknown codes: labels keep the scene's text, everything else reads Russian.
                      Case{"DE", "scene title", "scene sign", "Ночь", "День", false, false, false}),
    [](const ::testing::TestParamInfo<Case>& info) {
        return std::string(info.param.saved ? info.param.saved : "Unset");
    });

} // namespace
