// The tow-truck offer on the shipped test ground: the driving panel's element opens the
// offer's box, the ad button pays with one rewarded view of the house ads and the car
// comes back on the line of "vp1", keeping how far along the road it had come.
#include <gtest/gtest.h>

#include "controls/Control.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/HouseAds.h"
#include "engine/prefs/EncryptedStore.h"
#include "engine/widgets/Button.h"
#include "modes/GameControl.h"
#include "online/KorAds.h"
#include "tests/support/TestEngine.h"

namespace {

struct Ground {
    explicit Ground(int hideMessage = 0, bool adsOff = false) {
        eng->securePrefs().setInt("hide_evacuator_message", hideMessage);
        eng->securePrefs().setBool("has_as", adsOff);
        auto* house = dynamic_cast<engine::HouseAds*>(eng->service<engine::AdProvider>());
        house->options.loadSeconds = 0.5;
        house->options.rewardedSeconds = 2.0;
        eng->loadSceneNow("polygon");
        eng.frames(30);
        car = eng->find("GameControl")->getComponent<modes::GameControl>()->car.get();
        // In the verge, beside the road, 120 m along it.
        car->getComponent<engine::Rigidbody>()->moveTo({15.f, 0.6f, 120.f}, glm::quat(1.f, 0.f, 0.f, 0.f));
        eng.frames(30);
        control = eng->find("Control")->getComponent<controls::Control>();
        ads = eng->find("KorAds")->getComponent<online::KorAds>();
    }
    void press(const char* name) {
        engine::GameObject* o = eng->find(name);
        ASSERT_NE(o, nullptr) << name;
        o->getComponent<engine::Button>()->press();
        eng.frames(1);
    }
    void seconds(double s) { eng.frames(int(s * 60)); }
    engine::GameObject* box() { return eng->find("msgEvacuator"); }
    engine::GameObject* card() { return eng->find(engine::HouseAds::kCardName); }

    t2test::TestEngine eng;
    engine::GameObject* car = nullptr;
    controls::Control* control = nullptr;
    online::KorAds* ads = nullptr;
};

TEST(TowTruckTest, TheOfferWatchedToItsEndPutsTheCarOnTheLaneOfVp1WhereItHadGot) {
    Ground g;
    g.control->Evacuate();
    g.eng.frames(1);
    ASSERT_NE(g.box(), nullptr);
    EXPECT_FALSE(g.control->gameObject().activeSelf()); // the panel hides behind the box
    g.press("msgEvacuator/Box/Buttons/ViewAd");
    EXPECT_EQ(g.box(), nullptr);
    EXPECT_TRUE(g.control->gameObject().activeSelf());
    EXPECT_EQ(g.ads->Task, 1);
    g.seconds(1.5);
    ASSERT_NE(g.card(), nullptr);
    EXPECT_NEAR(g.car->position().x, 15.f, 0.5f); // not before the view is done
    g.seconds(2.0);
    EXPECT_NEAR(g.car->position().x, 2.f, 0.2f);
    EXPECT_NEAR(g.car->position().z, 120.f, 0.5f);
    EXPECT_EQ(g.ads->Task, 0);
}

TEST(TowTruckTest, CancellingTheOfferBringsThePanelBackAndChangesNothingElse) {
    Ground g;
    g.control->Evacuate();
    g.eng.frames(1);
    g.press("msgEvacuator/Box/Buttons/Cancel");
    EXPECT_EQ(g.box(), nullptr);
    EXPECT_TRUE(g.control->gameObject().activeSelf());
    g.seconds(4.0);
    EXPECT_EQ(g.card(), nullptr);
    EXPECT_EQ(g.ads->Task, 0);
    EXPECT_NEAR(g.car->position().x, 15.f, 0.5f);
}

TEST(TowTruckTest, WithTheOfferSkippedTheAdStartsAtOnceAndWithAdsOffTheTowIsFree) {
    {
        Ground g(1);
        g.control->Evacuate();
        g.eng.frames(1);
        EXPECT_EQ(g.box(), nullptr);
        EXPECT_EQ(g.ads->Task, 1);
    }
    {
        Ground g(0, true);
        g.control->Evacuate();
        g.eng.frames(1);
        g.press("msgEvacuator/Box/Buttons/ViewAd");
        EXPECT_NEAR(g.car->position().x, 2.f, 0.2f);
        EXPECT_EQ(g.card(), nullptr);
    }
}

} // namespace
