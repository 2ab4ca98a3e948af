// A part's caption as the car shows it: the car's own, else the catalogue's in the
// saved language.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/tuning/CarFixture.h"

using t2test::CarFixture;
using t2test::Parts;

TEST(Captions, TitleFollowsTheSavedLanguage) {
    // lang: the saved "Lang" (nullptr: never saved).
    struct Case {
        const char* lang;
        const char* key;
        const char* title;
    };
    // The unset row expects the English title and the unknown "DE" the Russian one, so a missing
    // setting and an unsupported one take different defaults. A key in the wrong case and an
    // unknown key both give an empty title.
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
        tuning::Upgradable& car = fx.spawn();
        EXPECT_EQ(car.GetUpgradeTitle(c.key), c.title);
    }
}

TEST(Captions, CarSpecificCaptionWinsOverTheTable) {
    CarFixture fx(Parts{{"turbo3", "turbo"}, {"bagajnik", "roof"}});
    // The template is read and parsed before writeResource overwrites it, since arguments are
    // evaluated before the call. The first child is turbo3, the first part given, and its first
    // component is the Upgrade entry. This must precede spawn(), which builds from the file.
    fx.assets.writeResource("TestCar", [&] {
        auto doc = nlohmann::json::parse(std::ifstream(fx.assets.path() / "resources/TestCar.json"));
        for (auto& ch : doc["object"]["children"])
            if (ch["name"] == "Upgradable")
                ch["children"][0]["components"][0].update(
                    {{"custom_caption", true}, {"cap_eng", "Garage turbo"}, {"cap_rus", "Гаражная турбина"}});
        return doc;
    }());
    fx.plain().setString("Lang", "RU");
    tuning::Upgradable& car = fx.spawn();
    EXPECT_EQ(car.GetUpgradeTitle("turbo3"), "Гаражная турбина");
    EXPECT_EQ(car.GetUpgradeTitle("bagajnik"), "Багажник");
    // The same car answers in the new language, without a respawn.
    fx.plain().setString("Lang", "EN");
    EXPECT_EQ(car.GetUpgradeTitle("turbo3"), "Garage turbo");
}
