// The menu's pages and commands on a small scene of its own: which page opens first,
// "back" from each page, the transition and a second command inside it, the "hours",
// car, music, drive and language commands, each checked on what it saved.
#include <gtest/gtest.h>

#include <algorithm>

#include "catalogue/SavedKeys.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/EncryptedStore.h"
#include "engine/prefs/PlainStore.h"
#include "online/KorAds.h"
#include "tests/support/TestEngine.h"
#include "ui/Menu.h"

namespace {

using Mode = ui::Menu::GarageMode;

constexpr const char* kScene = R"({"objects": [
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Main", "active": false}, {"name": "Control", "active": false}, {"name": "DayTime", "active": false},
    {"name": "CarSelect", "active": false}, {"name": "Map", "active": false}, {"name": "Complete", "active": false},
    {"name": "Bars", "children": [{"name": "V0"}, {"name": "V1"}, {"name": "V2"}]}]},
  {"name": "Menu", "components": [{"type": "Menu", "trMenu": "Canvas/Main", "trControl": "Canvas/Control",
    "trDayTime": "Canvas/DayTime", "trCarSelect": "Canvas/CarSelect", "trMap": "Canvas/Map",
    "trComplete": "Canvas/Complete", "imgVol": ["Canvas/Bars/V0", "Canvas/Bars/V1", "Canvas/Bars/V2"]}]}]})";

class MenuCommands : public ::testing::Test {
protected:
    t2test::TestAssets assets;
    std::unique_ptr<t2test::TestEngine> game;

    void SetUp() override {
        assets.writeScene("menu", nlohmann::json::parse(kScene));
        for (const char* other : {"polygon", "highway3"})
            assets.writeScene(other, nlohmann::json::parse(R"({"objects": [{"name": "Here"}]})"));
        game = std::make_unique<t2test::TestEngine>(assets.path());
    }
    engine::Engine& eng() { return game->get(); }
    ui::Menu& menu() { return *eng().find("Menu")->getComponent<ui::Menu>(); }
    // Opens the menu and lets its first transition finish.
    void open() {
        eng().loadSceneNow("menu");
        game->frames(30);
    }
    // The pages that are shown, by name.
    std::string shown() {
        std::string out;
        for (const char* p : {"Main", "Control", "DayTime", "CarSelect", "Map", "Complete"})
            if (eng().find("Canvas")->child(p)->activeSelf()) out += std::string(out.empty() ? "" : " ") + p;
        return out;
    }
    void click(const std::string& command, int frames = 30) {
        menu().ButonClick(command);
        game->frames(frames);
    }
    // What the files hold now, as the next start of the game reads them.
    int plainOnDisk(const char* key, int def) { return engine::PlainStore(eng().prefs().file()).getInt(key, def); }
};

TEST_F(MenuCommands, TheFirstPageFollowsTheJourney) {
    struct Case {
        int gameCompleted, levelCompleted;
        const char* page;
    } cases[] = {{0, 0, "Main"}, {0, 1, "Map"}, {1, 0, "Complete"}, {1, 1, "Complete"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        eng().prefs().setInt(keys::kGameCompleted, c.gameCompleted);
        eng().prefs().setInt(keys::kLevelCompleted, c.levelCompleted);
        eng().loadSceneNow("menu");
        game->frames(1);
        EXPECT_EQ(shown(), "") << "nothing until the middle of the transition";
        game->frames(30);
        EXPECT_EQ(shown(), c.page);
        EXPECT_FALSE(menu().switching_mode);
    }
}

TEST_F(MenuCommands, BackFromEachPage) {
    struct Case {
        const char* open;     // the command that opens the page; nullptr: the main page
        const char* comesTo;  // the page "back" leads to
        int way, level, game; // saved after "back" (the journey was at stage 5, both flags set)
    } cases[] = {
        {nullptr, "Main", 5, 1, 1},    {"control", "Main", 5, 1, 1}, {"daytime", "Main", 5, 1, 1},
        {"selcar", "Main", 5, 1, 1},   {"map", "Main", 5, 0, 1}, // the map clears the stage flag only
        {"complete", "Main", 1, 0, 0},                           // the completion page starts the journey over
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.open ? c.open : "main");
        open();
        if (c.open && std::string(c.open) == "complete") menu().SwitchMode(Mode::gBaycal);
        else if (c.open) click(c.open);
        for (const char* key : {keys::kLevelCompleted, keys::kGameCompleted}) eng().prefs().setInt(key, 1);
        eng().prefs().setInt(keys::kWay, 5);
        eng().prefs().save();
        menu().ButonClick("back");
        EXPECT_EQ(menu().switching_mode, c.open != nullptr) << "back on the main page does nothing";
        game->frames(30);
        EXPECT_EQ(shown(), c.comesTo);
        EXPECT_EQ(plainOnDisk(keys::kWay, -1), c.way);
        EXPECT_EQ(plainOnDisk(keys::kLevelCompleted, -1), c.level);
        EXPECT_EQ(plainOnDisk(keys::kGameCompleted, -1), c.game);
    }
}

TEST_F(MenuCommands, ASecondPageCommandWithinTheTransitionWins) {
    open();
    menu().ButonClick("control");
    game->frames(6, 0.02); // 0.12 s: still going out, the main page shows
    EXPECT_EQ(shown(), "Main");
    EXPECT_NEAR(menu().modeout, 0.6f, 0.02f);
    menu().ButonClick("daytime"); // restarts the transition from the start
    EXPECT_EQ(menu().modeout, 0.f);
    game->frames(6, 0.02);
    EXPECT_EQ(shown(), "Main") << "0.12 s into the new transition";
    game->frames(5, 0.02);
    EXPECT_EQ(shown(), "DayTime") << "its page, not the first command's";
    EXPECT_TRUE(menu().switching_mode);
    game->frames(11, 0.02);
    EXPECT_FALSE(menu().switching_mode);
    EXPECT_EQ(menu().modeout, 0.f);
    EXPECT_EQ(menu().mode, Mode::gSettings);
}

TEST_F(MenuCommands, HoursCommandsSaveTheTimeOfDay) {
    open();
    struct Case {
        const char* command;
        float dayTime; // saved afterwards; the run starts from 0.5
    } cases[] = {{"hours07", 7.f / 24.f}, {"hours23", 23.f / 24.f}, {"hours00", 0.f},
                 {"hours", 0.5f},         {"hoursab", 0.5f},        {"the hours07", 0.5f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        eng().securePrefs().setFloat(keys::kDayTime, 0.5f);
        menu().ButonClick(c.command);
        game->restart(); // what the next drive's sky reads
        EXPECT_FLOAT_EQ(eng().securePrefs().getFloat(keys::kDayTime, -1.f), c.dayTime);
        open();
    }
}

TEST_F(MenuCommands, CarSelectionWrapsAndNeverOffersTheGelik) {
    open();
    // The list: Niva, Oka, Patriot, Priora, Samara2, Vaz2101, Gelik, Vaz2106, Vaz2107, Volga.
    struct Case {
        int from;
        const char* command;
        int to;
    } cases[] = {{9, "car+", 0}, {0, "car-", 9}, {5, "car+", 7}, {7, "car-", 5}, {3, "car+", 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + c.command);
        menu().selCar = c.from;
        menu().ButonClick(c.command);
        EXPECT_EQ(menu().selCar, c.to);
        EXPECT_EQ(eng().securePrefs().getInt(keys::kCar, -1), c.to);
        EXPECT_FALSE(eng().securePrefs().dirty()) << "saved at once";
    }
}

TEST_F(MenuCommands, MusicCommandStepsTheSavedVolumeAndLightsItsBars) {
    open();
    auto lit = [&] {
        int n = 0;
        for (auto& bar : eng().find("Canvas/Bars")->children()) n += bar->activeSelf();
        return n;
    };
    EXPECT_EQ(lit(), 2) << "the default step";
    for (int expected : {3, 0, 1, 2}) {
        menu().ButonClick("snd");
        EXPECT_EQ(eng().securePrefs().getInt("volume", -1), expected);
        EXPECT_EQ(lit(), expected);
    }
}

TEST_F(MenuCommands, DriveStartsTheSavedStageOrTheTestGroundWhileItIsNotThere) {
    struct Case {
        int way;
        const char* scene;
    } cases[] = {{3, "highway3"}, {4, "polygon"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        eng().prefs().setInt(keys::kWay, c.way);
        open();
        click("start", 2);
        EXPECT_EQ(eng().sceneName(), c.scene);
    }
}

TEST_F(MenuCommands, LanguageCommandSwitchesEveryLabelAtOnce) {
    open();
    click("lang", 1);
    EXPECT_EQ(menu().lang, "RU") << "no saved language counts as English";
    EXPECT_EQ(engine::PlainStore(eng().prefs().file()).getString(keys::kLang, ""), "RU");
    click("lang", 1);
    EXPECT_EQ(menu().lang, "EN");
}

TEST_F(MenuCommands, AdCommandAsksTheAdSchedulerWhenThereIsOne) {
    std::vector<std::string> lines;
    auto previous = engine::setLogSink([&](engine::LogLevel, std::string_view l) { lines.emplace_back(l); });
    open();
    click("adware", 1); // none in this scene: said so, nothing else
    eng().createObject("KorAds").addComponent<online::KorAds>();
    click("adware", 1);
    engine::setLogSink(previous);
    auto said = [&](const std::string& text) {
        return std::count_if(lines.begin(), lines.end(),
                             [&](const std::string& l) { return l.find(text) != std::string::npos; });
    };
    EXPECT_EQ(said("Menu: no ad scheduler (\"KorAds\") in this scene"), 1) << "only while there was none";
    EXPECT_EQ(said("KorAds.ShowNextAd"), said("no operation 'KorAds.ShowNextAd'")) << "asked, not refused";
}

TEST(MenuDriveLine, NamesTheLayoutAndLeavesAnUnknownOneAlone) {
    struct Case {
        int layout;
        bool english;
        const char* line;
    } cases[] = {{0, true, "DRIVE: Rear-wheele"},
                 {1, true, "DRIVE: Front-wheel"},
                 {2, true, "DRIVE: All-wheel"},
                 {0, false, "ПРИВОД: задний"},
                 {1, false, "ПРИВОД: передний"},
                 {2, false, "ПРИВОД: полный"},
                 {3, true, "before"},
                 {3, false, "before"}};
    for (const Case& c : cases) EXPECT_EQ(ui::Menu::driveLine(c.layout, c.english, "before"), c.line) << c.layout;
}

} // namespace
