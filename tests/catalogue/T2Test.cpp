// The part table and the caption lookups.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <set>

#include "catalogue/SavedKeys.h"
#include "catalogue/T2.h"
#include "engine/prefs/PlainStore.h"
#include "tests/tuning/CarFixture.h"

using t2test::CarFixture;
using t2test::Parts;

TEST(Catalogue, TableHasItsRowsInOrderWithUniqueWellFormedKeys) {
    const auto& rows = T2::upgrades();
    ASSERT_EQ(rows.size(), 99u);
    EXPECT_EQ(rows[0][0], "cone_air_filter");
    EXPECT_EQ(rows[61][2], " CU2 Camshafts + 50VTC tuning") << "blanks belong to the caption";
    EXPECT_EQ(rows[5][1], "Ксенон цвета 8000 ");
    EXPECT_EQ(rows[53][1], "Выпускной коллектор 4-2-1 ");
    EXPECT_EQ(rows[98][0], "turbo8");
    std::set<std::string> keys;
    for (const auto& row : rows) {
        EXPECT_TRUE(keys.insert(row[0]).second) << "duplicate key " << row[0];
        for (char c : row[0]) EXPECT_TRUE(std::islower((unsigned char)c) || std::isdigit((unsigned char)c) || c == '_' || c == '-') << row[0];
        EXPECT_FALSE(row[5].empty());
        for (char c : row[5]) EXPECT_TRUE(std::isdigit((unsigned char)c)) << row[0] << " price " << row[5];
    }
    EXPECT_EQ(T2::CarNames(), (std::array<std::string, 10>{"Niva", "Oka", "Patriot", "Priora", "Samara2", "Vaz2101",
                                                           "Gelik", "Vaz2106", "Vaz2107", "Volga"}));
}

TEST(Catalogue, CaptionsByLanguage) {
    // lang: the saved "Lang" (nullptr: never saved). The title follows the language test,
    // the info lookup only the code it is given.
    struct Case {
        const char* lang;
        const char* key;
        const char* title;
    };
    const Case titles[] = {
        {"EN", "turbo3", "GT35 turbo"},
        {"RU", "turbo3", "Турбина GT35"},
        {nullptr, "turbo3", "GT35 turbo"},
        {"DE", "turbo3", "Турбина GT35"},
        {"EN", "Turbo3", ""}, // keys compare exactly
        {"EN", "turbo6", "Ihi IS38 turbo"},
        {"RU", "turbo6", "Ihi IS38 турбо"},
        {"EN", "no_such_part", ""},
    };
    for (const Case& c : titles) {
        SCOPED_TRACE(std::string(c.lang ? c.lang : "unset") + " " + c.key);
        CarFixture fx(Parts{});
        if (c.lang) fx.plain().setString("Lang", c.lang);
        Upgradable& car = fx.spawn();
        EXPECT_EQ(T2::GetUpgradeTitle(c.key, &car), c.title);
        EXPECT_EQ(T2::english(), c.lang == nullptr || std::string(c.lang) == "EN");
    }

    struct Info {
        const char* key;
        const char* lang;
        const char* text;
    };
    const Info infos[] = {
        {"turbo8", "EN", "IHI IS12"}, {"turbo8", "RU", "Ihi IS12"}, {"turbo8", "en", "Ihi IS12"},
        {"turbo8", "", "Ihi IS12"},   {"turbo6", "EN", "Ihi IS38 turbo"}, {"TURBO8", "EN", ""},
    };
    for (const Info& i : infos) EXPECT_EQ(T2::GetUpgradeInfo(i.key, i.lang), i.text) << i.key << " " << i.lang;
}

TEST(Catalogue, CarSpecificCaptionWinsOverTheTable) {
    CarFixture fx(Parts{{"turbo3", "turbo"}, {"bagajnik", "roof"}});
    fx.assets.writeResource("TestCar", [&] {
        auto doc = nlohmann::json::parse(std::ifstream(fx.assets.path() / "resources/TestCar.json"));
        for (auto& ch : doc["object"]["children"])
            if (ch["name"] == "Upgradable")
                ch["children"][0]["components"][0].update(
                    {{"custom_caption", true}, {"cap_eng", "Garage turbo"}, {"cap_rus", "Гаражная турбина"}});
        return doc;
    }());
    fx.plain().setString("Lang", "RU");
    Upgradable& car = fx.spawn();
    EXPECT_EQ(T2::GetUpgradeTitle("turbo3", &car), "Гаражная турбина");
    EXPECT_EQ(T2::GetUpgradeTitle("bagajnik", &car), "Багажник");
    EXPECT_EQ(T2::GetUpgradeTitle("turbo3", nullptr), "Турбина GT35");
    fx.plain().setString("Lang", "EN");
    EXPECT_EQ(T2::GetUpgradeTitle("turbo3", &car), "Garage turbo");
}

TEST(SavedKeys, ComposedByPlainConcatenation) {
    EXPECT_EQ(keys::partFlag("Vaz2107", "turbo2"), "Vaz2107_turbo2");
    EXPECT_EQ(keys::partEverInstalled("Vaz2107", "turbo2"), "Vaz2107_turbo2haspart");
    EXPECT_EQ(keys::wheels("Vaz2107"), "Vaz2107_wheels");
    EXPECT_EQ(keys::frontRideHeight("Vaz2107"), "Vaz2107_front_sh");
    EXPECT_EQ(keys::rearRideHeight("Vaz2107"), "Vaz2107_rear_sh");
    EXPECT_EQ(keys::wheelOffset("Vaz2107"), "Vaz2107_et");
    EXPECT_EQ(keys::dyno("Vaz2107", "DynoMaxPower"), "Vaz2107_DynoMaxPower");

    CarFixture fx(Parts{});
    auto& store = fx.store();
    EXPECT_FALSE(GetOption(store, "useSpacers", 0));
    EXPECT_TRUE(GetOption(store, "useSpacers", 1));
    store.setInt("useSpacers", -3);
    EXPECT_TRUE(GetOption(store, "useSpacers", 0));
}

TEST(Catalogue, OnlineTestNeedsIsOnlineAndNeitherMode) {
    struct Case {
        bool isOnline, factory, drift, expected;
    };
    for (const Case c : {Case{false, false, false, false}, Case{true, false, false, true}, Case{true, true, false, false},
                         Case{true, false, true, false}}) {
        CarFixture fx(Parts{});
        fx.store().setBool("isOnline", c.isOnline);
        fx.store().setBool("FactoryMode", c.factory);
        fx.store().setBool("DriftMode", c.drift);
        EXPECT_EQ(T2::IsOnline(), c.expected) << c.isOnline << c.factory << c.drift;
    }
}

TEST(Catalogue, HelpersForgetTheStoresOfAnEngineThatShutDown) {
    {
        CarFixture fx(Parts{});
        fx.plain().setString("Lang", "RU");
        fx.store().setBool("isOnline", true);
        EXPECT_FALSE(T2::english());
        EXPECT_TRUE(T2::IsOnline());
    }
    // The engine is gone: the fallbacks answer, not freed memory.
    EXPECT_TRUE(T2::english());
    EXPECT_FALSE(T2::IsOnline());
}
