// The upgrade shop on the test ground: the paddock's zone opens and shuts the window,
// the buttons show each offered part's state on the player's car in the saved language,
// and clicks fit and remove parts through the car's own rules with the shop's sounds.
#include <fstream>

#include "engine/prefs/EncryptedStore.h"
#include "engine/render/Image.h"
#include "engine/render/Screenshot.h"
#include "engine/widgets/RectTransform.h"
#include "garage/wndUpgrades.h"
#include "tests/garage/ShopFixture.h"

namespace {

using Shop = ShopFixture;

TEST_F(Shop, ThePaddockZoneOpensTheWindowWithOneButtonPerOfferedPartAndShutsItOnLeaving) {
    open();
    EXPECT_FALSE(window()) << "shut until the car drives in";
    driveInto(true);
    ASSERT_TRUE(window());
    auto* w = window()->getComponent<garage::wndUpgrades>();
    ASSERT_TRUE(w);
    const std::vector<std::string> offered = w->offeredParts();
    ASSERT_GE(offered.size(), 10u);
    EXPECT_EQ(w->UpgradeButtonsList->childCount(), offered.size());
    for (const std::string& part : offered) {
        garage::UpgradeButton& b = button(part);
        EXPECT_EQ(b.icon->texture, "GUI/Upgrades/" + part);
        EXPECT_EQ(engine::RectTransform::of(b.icon->gameObject()).rect().size(), glm::vec2(100.f, 100.f)) << part;
    }
    // Buttons stand in rows of two, none over another.
    const auto a = button(offered[0]).gameObject().getComponent<engine::RectTransform>()->screenRect();
    const auto b = button(offered[1]).gameObject().getComponent<engine::RectTransform>()->screenRect();
    const auto c = button(offered[2]).gameObject().getComponent<engine::RectTransform>()->screenRect();
    EXPECT_GT(b.x, a.x + a.width - 1.f);
    EXPECT_LT(c.y + c.height, a.y + 1.f);

    driveInto(false);
    EXPECT_FALSE(window());
    driveInto(true);
    ASSERT_TRUE(window());
    EXPECT_EQ(w->UpgradeButtonsList->childCount(), offered.size()) << "built once, shown again";
}

// What each kind of part shows: one the car takes, one that needs another first, one
// the car does not carry; in both languages, and with no language saved (the shop's own
// texts Russian, the catalogue title in the catalogue's fallback, English).
class ShopStates : public ShopFixture, public ::testing::WithParamInterface<const char*> {};

TEST_P(ShopStates, FollowTheCarAndTheLanguage) {
    struct Case {
        std::string lang, part, caption, state;
    };
    const Case cases[] = {
        {"EN", "injector", "Injector", ""},
        {"EN", "turbo1", "Small turbo", "(to istall this you need additional parts)"},
        {"EN", "snorkel", "Snorkel", "(can not be installed on this car)"},
        {"RU", "injector", "Инжектор", ""},
        {"RU", "turbo1", "Маленькая турбина", "(для установки нужны другие запчасти)"},
        {"RU", "snorkel", "Шноркель", "(не устанавливается в эту машину)"},
        {"", "injector", "Injector", ""},
        {"", "turbo1", "Small turbo", "(для установки нужны другие запчасти)"},
        {"", "snorkel", "Шноркель", "(не устанавливается в эту машину)"},
    };
    const std::string lang = GetParam();
    open(lang);
    driveInto(true);
    for (const Case& c : cases) {
        if (c.lang != lang) continue;
        SCOPED_TRACE(c.part);
        EXPECT_EQ(caption(c.part), c.caption);
        EXPECT_EQ(state(c.part), c.state);
    }
}
INSTANTIATE_TEST_SUITE_P(Languages, ShopStates, ::testing::Values("EN", "RU", ""));

TEST_F(Shop, ClicksFitAndRemovePartsThroughTheCarWithTheShopsSounds) {
    open("EN");
    e->securePrefs().setInt("Vaz2107_DynoMaxPower", 75);
    driveInto(true);
    tuning::Upgradable& u = car();

    // A part the car does not take: the error sound, nothing changes.
    click("snorkel");
    EXPECT_EQ(sounds("snorkel"), std::vector<std::string>{"GUI/Sounds/error"});
    EXPECT_EQ(state("snorkel"), "(can not be installed on this car)");
    // One that needs the injector first: refused the same way.
    click("turbo1");
    EXPECT_EQ(sounds("turbo1"), std::vector<std::string>{"GUI/Sounds/error"});
    EXPECT_FALSE(u.IsInstalled("turbo1"));

    click("injector");
    EXPECT_TRUE(u.IsInstalled("injector"));
    EXPECT_EQ(state("injector"), "installed");
    EXPECT_EQ(sounds("injector"), std::vector<std::string>{"GUI/Sounds/upgrade"});
    EXPECT_EQ(e->securePrefs().getInt("Vaz2107_DynoMaxPower", 0), -1) << "the dyno figures no longer match";
    // The turbo's button now sees the injector on the car.
    EXPECT_EQ(state("turbo1"), "");
    click("turbo1");
    EXPECT_TRUE(u.IsInstalled("turbo1"));
    EXPECT_EQ(state("turbo1"), "installed");

    // A second click takes it off again.
    click("turbo1");
    EXPECT_FALSE(u.IsInstalled("turbo1"));
    EXPECT_EQ(state("turbo1"), "");
    // The sounds go once played.
    e.frames(90);
    EXPECT_TRUE(sounds("injector").empty());
    EXPECT_TRUE(sounds("turbo1").empty());

    // Saved at once: a new visit finds the injector on the car.
    e.restart();
    open("EN");
    driveInto(true);
    EXPECT_EQ(state("injector"), "installed");
}

// Fitting one part of a kind takes the other off: its button says so at once.
TEST_F(Shop, FittingAPartOfTheSameKindClearsTheOthersState) {
    open("EN");
    driveInto(true);
    click("injector");
    click("nozzles3");
    click("intercooler");
    click("turbo1");
    ASSERT_EQ(state("turbo1"), "installed");
    click("turbo2");
    EXPECT_EQ(state("turbo2"), "installed");
    EXPECT_FALSE(car().IsInstalled("turbo1"));
    EXPECT_EQ(state("turbo1"), "");
}

// A scene with no car: the buttons stay blank and a click only plays the error sound.
TEST(ShopWithoutCar, ButtonsStayBlankAndRefuse) {
    t2test::TestEngine e;
    engine::installAudio(*e, true);
    e->loadSceneNow("polygon");
    e.frames(2);
    if (engine::GameObject* up = e->find("Upgradable")) up->setActive(false);
    engine::GameObject* list = e->find("Canvas");
    ASSERT_TRUE(list);
    engine::GameObject* copy = e->instantiate("GUI/UpgradeButton", list);
    ASSERT_TRUE(copy);
    auto* b = copy->getComponent<garage::UpgradeButton>();
    b->upgrade_caption = "injector";
    b->Init();
    EXPECT_EQ(b->labelCaption->text, "");
    EXPECT_TRUE(b->canInstall);
    b->OnClick();
    ASSERT_TRUE(copy->child("audio"));
    EXPECT_EQ(copy->child("audio")->getComponent<engine::AudioSource>()->clip, "GUI/Sounds/error");
}

// Icons keep their shape inside the 100 by 100 box.
TEST(ShopIcons, FitTheirBoxKeepingTheirAspect) {
    t2test::TestAssets assets;
    std::filesystem::create_directories(assets.path() / "resources" / "GUI");
    std::filesystem::copy(t2test::shippedAssets() / "resources" / "GUI" / "UpgradeButton.json",
                          assets.path() / "resources" / "GUI" / "UpgradeButton.json");
    assets.writeScene("shop", {{"objects",
                                {{{"name", "Car"},
                                  {"children",
                                   {{{"name", "Upgradable"},
                                     {"components", {{{"type", "Upgradable"}, {"car_name", "Test"}}}},
                                     {"children",
                                      {{{"name", "wide"}, {"components", {{{"type", "Upgrade"}}}}},
                                       {{"name", "tall"}, {"components", {{{"type", "Upgrade"}}}}}}}}}}},
                                 {{"name", "UI"}, {"components", {{{"type", "Canvas"}}}}}}}});
    auto picture = [&](const std::string& name, int w, int h) {
        engine::Image img;
        img.width = w, img.height = h;
        img.rgba.assign(size_t(w) * size_t(h) * 4, 200);
        std::filesystem::create_directories(assets.path() / "resources" / "GUI" / "Upgrades");
        ASSERT_TRUE(
            engine::Screenshot::writePng(assets.path() / "resources" / "GUI" / "Upgrades" / (name + ".png"), img));
    };
    picture("wide", 200, 100);
    picture("tall", 100, 200);
    t2test::TestEngine e(assets.path());
    e->loadSceneNow("shop");
    e.frames(1);
    for (auto [name, size] : {std::pair{"wide", glm::vec2(100, 50)}, std::pair{"tall", glm::vec2(50, 100)}}) {
        engine::GameObject* copy = e->instantiate("GUI/UpgradeButton", e->find("UI"));
        ASSERT_TRUE(copy);
        auto* b = copy->getComponent<garage::UpgradeButton>();
        b->upgrade_caption = name;
        b->Init();
        EXPECT_EQ(engine::RectTransform::of(b->icon->gameObject()).rect().size(), size) << name;
    }
}

} // namespace
