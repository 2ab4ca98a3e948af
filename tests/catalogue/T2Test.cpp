// The part table and the caption lookups.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <set>

#include "catalogue/SavedKeys.h"
#include "catalogue/T2.h"
#include "engine/prefs/EncryptedStore.h"
#include "engine/prefs/PlainStore.h"
#include "tests/support/TestEngine.h"

// The catalogue's tests need an engine only for its two stores, bound as the game binds them.
void t2test::installForTests(engine::Engine& engine) {
    // The helpers are called without an engine, so they reach the stores through these pointers.
    // The release is registered with the same two pointers, captured now, so it runs at shutdown
    // for exactly what was bound here.
    catalogue::T2::UsePrefs(&engine.prefs(), &engine.securePrefs());
    engine.atShutdown(
        [plain = &engine.prefs(), secure = &engine.securePrefs()] { catalogue::T2::ReleasePrefs(plain, secure); });
}

using t2test::TestEngine;

TEST(Catalogue, TableHasItsRowsInOrderWithUniqueWellFormedKeys) {
    const auto& rows = catalogue::T2::upgrades();
    // Stops the test on a wrong size, because the fixed indexes below reach up to row 98.
    ASSERT_EQ(rows.size(), 99u);
    // Column 0 is the key, 1 the Russian caption, 2 the English one and 5 the price.
    EXPECT_EQ(rows[0][0], "cone_air_filter");
    EXPECT_EQ(rows[61][2], " CU2 Camshafts + 50VTC tuning") << "blanks belong to the caption";
    EXPECT_EQ(rows[5][1], "Ксенон цвета 8000 ");
    EXPECT_EQ(rows[53][1], "Выпускной коллектор 4-2-1 ");
    EXPECT_EQ(rows[98][0], "turbo8");
    std::set<std::string> keys;
    for (const auto& row : rows) {
        EXPECT_TRUE(keys.insert(row[0]).second) << "duplicate key " << row[0];
        for (char c : row[0])
            EXPECT_TRUE(std::islower((unsigned char)c) || std::isdigit((unsigned char)c) || c == '_' || c == '-')
                << row[0];
        // An empty price would pass the digit loop without a single check, so it is ruled out
        // first.
        EXPECT_FALSE(row[5].empty());
        for (char c : row[5]) EXPECT_TRUE(std::isdigit((unsigned char)c)) << row[0] << " price " << row[5];
    }
    EXPECT_EQ(catalogue::T2::CarNames(),
              (std::array<std::string, 10>{"Niva", "Oka", "Patriot", "Priora", "Samara2", "Vaz2101", "Gelik", "Vaz2106",
                                           "Vaz2107", "Volga"}));
}

TEST(Catalogue, InfoFollowsTheCodeItIsGivenAndEnglishTheSavedLanguage) {
    // Each language gets its own engine, so no saved value carries over to the next round. "DE"
    // shows that a language other than Russian also counts as not English.
    for (const char* lang : {"EN", "RU", "DE"}) {
        TestEngine eng;
        eng->prefs().setString("Lang", lang);
        EXPECT_EQ(catalogue::T2::english(), std::string(lang) == "EN") << lang;
    }
    TestEngine eng;
    EXPECT_TRUE(catalogue::T2::english()); // never saved

    struct Info {
        const char* key;
        const char* lang;
        const char* text;
    };
    // Only the exact code "EN" picks the English caption: "en" and an empty code get the other
    // one. Keys are case-sensitive too, and an unknown key gives an empty text. The two turbo8
    // captions differ only in letter case, which is enough to tell the columns apart.
    const Info infos[] = {
        {"turbo8", "EN", "IHI IS12"},   {"turbo8", "RU", "Ihi IS12"},       {"turbo8", "en", "Ihi IS12"},
        {"turbo8", "", "Ihi IS12"},     {"turbo6", "EN", "Ihi IS38 turbo"}, {"TURBO8", "EN", ""},
        {"turbo3", "EN", "GT35 turbo"}, {"turbo3", "RU", "Турбина GT35"},
    };
    for (const Info& i : infos)
        EXPECT_EQ(catalogue::T2::GetUpgradeInfo(i.key, i.lang), i.text) << i.key << " " << i.lang;
}

TEST(SavedKeys, ComposedByPlainConcatenation) {
    EXPECT_EQ(keys::partFlag("Vaz2107", "turbo2"), "Vaz2107_turbo2");
    // This suffix follows the part key with no underscore, unlike the suffixes after a car name.
    EXPECT_EQ(keys::partEverInstalled("Vaz2107", "turbo2"), "Vaz2107_turbo2haspart");
    EXPECT_EQ(keys::wheels("Vaz2107"), "Vaz2107_wheels");
    EXPECT_EQ(keys::frontRideHeight("Vaz2107"), "Vaz2107_front_sh");
    EXPECT_EQ(keys::rearRideHeight("Vaz2107"), "Vaz2107_rear_sh");
    EXPECT_EQ(keys::wheelOffset("Vaz2107"), "Vaz2107_et");
    EXPECT_EQ(keys::dyno("Vaz2107", "DynoMaxPower"), "Vaz2107_DynoMaxPower");

    TestEngine eng;
    auto& store = eng->securePrefs();
    // With nothing saved the default decides; once saved, any non-zero number counts as on, even
    // -3.
    EXPECT_FALSE(catalogue::GetOption(store, "useSpacers", 0));
    EXPECT_TRUE(catalogue::GetOption(store, "useSpacers", 1));
    store.setInt("useSpacers", -3);
    EXPECT_TRUE(catalogue::GetOption(store, "useSpacers", 0));
}

TEST(Catalogue, OnlineTestNeedsIsOnlineAndNeitherMode) {
    struct Case {
        bool isOnline, factory, drift, expected;
    };
    for (const Case c : {Case{false, false, false, false}, Case{true, false, false, true},
                         Case{true, true, false, false}, Case{true, false, true, false}}) {
        TestEngine eng;
        eng->securePrefs().setBool("isOnline", c.isOnline);
        eng->securePrefs().setBool("FactoryMode", c.factory);
        eng->securePrefs().setBool("DriftMode", c.drift);
        EXPECT_EQ(catalogue::T2::IsOnline(), c.expected) << c.isOnline << c.factory << c.drift;
    }
}

TEST(Catalogue, HelpersForgetTheStoresOfAnEngineThatShutDown) {
    {
        // Both saved values are the opposite of the fallbacks, so the answers after this scope
        // must flip. A helper still holding the old stores could not pass by chance.
        TestEngine eng;
        eng->prefs().setString("Lang", "RU");
        eng->securePrefs().setBool("isOnline", true);
        EXPECT_FALSE(catalogue::T2::english());
        EXPECT_TRUE(catalogue::T2::IsOnline());
    }
    // The engine is gone: the fallbacks answer, not freed memory.
    EXPECT_TRUE(catalogue::T2::english());
    EXPECT_FALSE(catalogue::T2::IsOnline());
}

TEST(Catalogue, DayTimeReadsAsHoursAndTwoDigitMinutes) {
    // The input is a fraction of a day, rounded to the nearest minute: 0.041 * 1440 = 59.04 gives
    // 0:59. 0.99999 gives 1439.99, which rounds up to 1440 and wraps to 0:00 instead of showing
    // 24:00.
    const struct {
        float daytime;
        const char* text;
    } cases[] = {{0.f, "0:00"}, {0.5f, "12:00"}, {0.041f, "0:59"}, {0.4f, "9:36"}, {0.99999f, "0:00"}, {0.25f, "6:00"}};
    for (const auto& c : cases) EXPECT_EQ(catalogue::T2::FloatToDayTime(c.daytime), c.text) << c.daytime;
}
