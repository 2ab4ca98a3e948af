// The shipped menu's car choice page, pressed as a player does: one step back from the
// first car shows the Volga, described from the car on show in the saved language.
#include <gtest/gtest.h>

#include "engine/prefs/EncryptedStore.h"
#include "engine/prefs/PlainStore.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Text.h"
#include "tests/support/TestEngine.h"

namespace {

// Each language gets a run of its own: save the language, load the menu, open the car page, step
// back once, then compare the saved choice, the car in the scene and the labels.
TEST(MenuCarChoice, ThePageDescribesTheCarOnShowInTheSavedLanguage) {
    struct Case {
        const char* lang;
        // Pairs of a label object under the page's Panel and its whole expected text; the match is
        // exact, so even the trailing space in "Engine 2.429 l. " counts.
        std::vector<std::pair<const char*, const char*>> lines;
    } cases[] = {
        {"EN",
         {{"car_name_label", "Volga"},
          {"engine_caption", "Engine 2.429 l. "},
          {"engine_power", "137 hp at 5200 rpm"},
          {"engine_torque", "210 NM at4000 rpm"},
          {"weight_label", "WEIGHT: 1400 kg"},
          {"drive_label", "DRIVE: Rear-wheele"},
          {"specs_label", "Injector"}}}, // fitted from the factory
        {"RU",
         {{"engine_caption", "Двигатель 2.429 л."},
          {"engine_power", "137 л.с. при 5200 об/мин"},
          {"engine_torque", "210 НМ при 4000 об/мин"},
          {"weight_label", "ВЕС: 1400 кг"},
          {"drive_label", "ПРИВОД: задний"},
          {"specs_label", "Инжектор"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang);
        // A new engine for each language, so the second pass does not start from the car the first
        // one chose.
        t2test::TestEngine game;
        game->prefs().setString("Lang", c.lang);
        game->loadSceneNow("menu");
        game.frames(30);
        // The ASSERT_TRUE inside leaves only this lambda, which must therefore return void; the
        // test body carries on after it.
        auto press = [&](const char* path) {
            engine::GameObject* o = game->find(std::string("Canvas/") + path);
            ASSERT_TRUE(o) << path;
            o->getComponent<engine::Button>()->press();
            game.frames(30);
        };
        press("MainPage/Panel/CarChoice");
        press("CarSelectPage/Panel/CarPrev");
        // One step back wraps round from the first car to 9; the default of -1 makes a choice that
        // was never saved fail too.
        EXPECT_EQ(game->securePrefs().getInt("car", -1), 9);
        ASSERT_TRUE(game->find("Volga")) << "the car on show";
        for (const auto& [label, text] : c.lines)
            EXPECT_EQ(
                game->find(std::string("Canvas/CarSelectPage/Panel/") + label)->getComponent<engine::Text>()->text,
                text)
                << label;
    }
}

} // namespace
