// The shop's dyno panel: a click on a part measures the car without and with it on the
// dyno `t2 dyno` uses, a few steps a frame with a progress bar, then shows both peaks and
// both curves; a state measured once is shown again without measuring.
#include "garage/ShopDyno.h"
#include "app/Proving.h"
#include "engine/prefs/EncryptedStore.h"
#include "tests/garage/ShopFixture.h"

namespace {

class ShopDynoTest : public ShopFixture {
protected:
    garage::ShopDyno& dyno() {
        garage::ShopDyno* d = garage::ShopDyno::inScene(*e);
        if (!d) throw std::runtime_error("no dyno panel");
        return *d;
    }
    // Frames until the measurement is over; how many it took.
    int measure() {
        int n = 0;
        while (dyno().measuring() && n < 2000) e.frames(1), ++n;
        return n;
    }
};

TEST_F(ShopDynoTest, MeasuresThePartOverFramesAndShowsBothCurves) {
    open("EN");
    driveInto(true);
    click("injector");
    ASSERT_TRUE(dyno().measuring());
    e.frames(3);
    // Under way: the bar is out and filling, the screen says so.
    ASSERT_TRUE(dyno().progressBar->gameObject().activeInHierarchy());
    const float early = dyno().progressBar->fillAmount;
    EXPECT_GT(early, 0.f);
    EXPECT_NE(dyno().labelFigures->text.find("Measuring on the dyno"), std::string::npos);
    e.frames(10);
    EXPECT_GT(dyno().progressBar->fillAmount, early);
    EXPECT_GT(measure(), 10) << "spread over frames";

    const garage::DynoResult* without = dyno().without();
    const garage::DynoResult* with = dyno().with();
    ASSERT_TRUE(without && with);
    EXPECT_GT(with->max_power_hp, without->max_power_hp + 1.0) << "the injector gives power";
    EXPECT_FALSE(dyno().progressBar->gameObject().activeInHierarchy());
    EXPECT_NE(dyno().labelFigures->text.find("Power: "), std::string::npos);
    EXPECT_NE(dyno().labelFigures->text.find(" hp (+"), std::string::npos) << dyno().labelFigures->text;
    ASSERT_TRUE(dyno().chart->gameObject().activeInHierarchy());
    EXPECT_EQ(dyno().chart->pixels, &dyno().chartImage());
    EXPECT_FALSE(dyno().chartImage().empty());

    // The same dyno as `t2 dyno --parts injector` on a fresh car.
    t2test::TestEngine bench;
    const app::DynoResult cli = app::runDyno(*bench, "Vaz2107", {"injector"});
    EXPECT_NEAR(with->max_power_hp, cli.max_power_hp, 0.05);
    EXPECT_NEAR(with->max_torque_nm, cli.max_torque_nm, 0.05);
    // The car as it stands is what its saved dyno figures now say.
    EXPECT_EQ(e->securePrefs().getInt("Vaz2107_DynoMaxPower", -1), int(std::lround(with->max_power_hp)));

    // Taking it off again compares the same two states: known already, shown at once.
    click("injector");
    EXPECT_FALSE(dyno().measuring());
    ASSERT_TRUE(dyno().with() && dyno().without());
    EXPECT_NEAR(dyno().with()->max_power_hp, with->max_power_hp, 1e-9);
    EXPECT_NEAR(dyno().without()->max_power_hp, without->max_power_hp, 1e-9);
}

TEST_F(ShopDynoTest, SpeaksRussian) {
    open("RU");
    driveInto(true);
    click("injector");
    e.frames(2);
    EXPECT_NE(dyno().labelFigures->text.find("Замер на стенде"), std::string::npos);
    measure();
    EXPECT_NE(dyno().labelFigures->text.find("Мощность: "), std::string::npos) << dyno().labelFigures->text;
    EXPECT_NE(dyno().labelTitle->text.find("Стенд: "), std::string::npos);
}

} // namespace
