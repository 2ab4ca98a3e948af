// The garage scene: the board lists the five cars' figures and fitted parts in the
// saved language; the factory bar fills by missions done.
#include <gtest/gtest.h>

#include "engine/prefs/EncryptedStore.h"
#include "engine/prefs/PlainStore.h"
#include "engine/widgets/RectTransform.h"
#include "engine/widgets/Text.h"
#include "garage/Garage.h"
#include "tests/support/TestEngine.h"

namespace {

std::string text(engine::Engine& e, const std::string& name) {
    engine::GameObject* o = e.find(name);
    return o && o->getComponent<engine::Text>() ? o->getComponent<engine::Text>()->text : "<no label " + name + ">";
}

class GarageBoard : public ::testing::TestWithParam<const char*> {};

TEST_P(GarageBoard, ShowsTheFiveCarsInTheSavedLanguage) {
    const std::string lang = GetParam();
    t2test::TestEngine e;
    if (!lang.empty()) e->prefs().setString("Lang", lang);
    e->securePrefs().setInt("Vaz2107_injector", 1);
    e->loadSceneNow("garage");
    e.frames(2);
    const bool en = lang == "EN"; // no saved language: the board is Russian
    for (const char* label : {"l2107", "lUaz", "l2115", "l2101", "l2106"}) {
        SCOPED_TRACE(label);
        const std::string t = text(*e, label);
        EXPECT_EQ(t.rfind(en ? "POWER:" : "МОЩЬ:", 0), 0u) << t;
        EXPECT_NE(t.find(en ? "TORQUE:" : "МОМЕНТ:"), std::string::npos) << t;
    }
    EXPECT_NE(text(*e, "l2101").find(en ? "WEIGHT:955kg\nDRIVE:RWD" : "ВЕС:955кг\nПРИВОД:ЗАДНИЙ"), std::string::npos);
    EXPECT_NE(text(*e, "l2115").find(en ? "DRIVE:FWD\nON-BOARD COMP" : "ПРИВОД:ПЕРЕДНИЙ"), std::string::npos);
    EXPECT_NE(text(*e, "lUaz").find(en ? "DRIVE:AWD" : "ПРИВОД:ПОЛНЫЙ"), std::string::npos);
    // Figures as plain numbers, straight from the car.
    auto* board = e->find("GarageCanvas")->getComponent<garage::Garage>();
    ASSERT_TRUE(board && board->u2107);
    char power[32];
    std::snprintf(power, sizeof power, "%g", double(board->u2107->powa));
    EXPECT_EQ(text(*e, "l2107").rfind(std::string(en ? "POWER:" : "МОЩЬ:") + power + (en ? "bhp/" : "л.с/"), 0), 0u);
    // Fitted parts under each car; the stock text for the others.
    // (part titles follow the catalogue's own fallback, English)
    EXPECT_NE(text(*e, "l2107u").find(lang == "RU" ? "Инжектор" : "Injector"), std::string::npos) << text(*e, "l2107u");
    EXPECT_EQ(text(*e, "l2101u"), en ? "full stock" : "полный сток");
}
INSTANTIATE_TEST_SUITE_P(Languages, GarageBoard, ::testing::Values("EN", "RU", ""));

TEST(FactoryBar, FillsByMissionsDone) {
    for (auto [missions, share] : {std::pair{0, 0.f}, std::pair{15, 1.f}, std::pair{20, 20.f / 15.f}}) {
        t2test::TestEngine e;
        e->securePrefs().setInt("FactoryMission", missions);
        e->loadSceneNow("garage");
        e.frames(1);
        engine::GameObject* back = e->find("FactoryBack");
        engine::GameObject* fill = e->find("FactoryFill");
        ASSERT_TRUE(back && fill);
        const float wb = engine::RectTransform::of(*back).rect().width;
        const auto r = engine::RectTransform::of(*fill).rect();
        EXPECT_NEAR(r.width, wb * share, 0.01f) << missions;
        EXPECT_NEAR(r.height, engine::RectTransform::of(*back).rect().height, 0.01f);
    }
}

} // namespace
