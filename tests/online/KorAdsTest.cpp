// The ad scheduler against the house-ads provider, each provider event of the ad
// network's table as it really happens: loads that take their time, fail, expire,
// shows that fail, rewarded views watched to their end or closed early.
#include <gtest/gtest.h>

#include <thread>

#include "engine/platform/HouseAds.h"
#include "engine/platform/NullAds.h"
#include "engine/prefs/EncryptedStore.h"
#include "engine/widgets/Button.h"
#include "online/KorAds.h"
#include "tests/support/TestEngine.h"

namespace {

// Runs the ad scheduler in simulated time, so waits of several seconds cost only frames. A test
// sets the provider's delays and failures, gives the scheduler a task or an ad type, steps frames
// of kFrame seconds, then compares the scheduler's status and Task with the card the provider
// really shows. The callback handed over with a task only counts its runs, so a missing or a
// doubled reward shows in the number. All but the last test share AdRig, which relies on the
// engine's provider being HouseAds.
constexpr double kFrame = 1.0 / 60.0;

engine::AdEvent event(engine::AdEventKind kind) {
    engine::AdEvent e;
    e.kind = kind;
    return e;
}

struct AdRig {
    // The options go in before the scheduler exists, so its very first load already follows them;
    // the one frame lets the new component start.
    explicit AdRig(engine::HouseAdsOptions options = {}) {
        house().options = options;
        ads = &eng->createObject("KorAds").addComponent<online::KorAds>();
        eng.frames(1);
    }
    engine::HouseAds& house() { return *dynamic_cast<engine::HouseAds*>(eng->service<engine::AdProvider>()); }
    // Rounds to the nearest whole frame: 1.1 s is 66 frames, and a quotient just under 66 is not
    // cut to 65.
    void seconds(double s) { eng.frames(int(s / kFrame + 0.5), kFrame); }
    // Runs frames until the status is `want`, at most `limit` seconds.
    bool until(online::KorAds::KorAdStatus want, double limit = 10.0) {
        for (double t = 0; t < limit; t += kFrame) {
            // Checked before stepping, so a status already reached costs no frame; the check after
            // the loop catches one reached by the last frame.
            if (ads->status == want) return true;
            eng.frames(1, kFrame);
        }
        return ads->status == want;
    }
    // The button can exist but still be inactive, so both are tested.
    bool closeVisible() {
        engine::GameObject* close = eng->find(engine::HouseAds::kCloseName);
        return close && close->activeInHierarchy();
    }
    void pressClose() {
        // A failed ASSERT here leaves only this helper; the calling test goes on.
        ASSERT_TRUE(closeVisible());
        eng->find(engine::HouseAds::kCloseName)->getComponent<engine::Button>()->press();
        eng.frames(2, kFrame);
    }

    t2test::TestEngine eng;
    online::KorAds* ads = nullptr;
    int done = 0;
    // The callback points at this rig, which must stay alive and in place while the scheduler may
    // call it.
    std::function<void()> count() {
        return [this] { ++done; };
    }
};

engine::HouseAdsOptions quick() {
    engine::HouseAdsOptions o;
    o.loadSeconds = 0.5;
    o.rewardedSeconds = 2.0;
    o.closableAfter = 1.0;
    return o;
}

TEST(KorAdsTest, ATaskWatchedToItsEndRunsItsDoLastOnceAndTheNextVideoLoads) {
    AdRig rig(quick());
    rig.ads->StartTask(1, rig.count(), false);
    EXPECT_TRUE(rig.ads->status == online::KorAds::kasStartLoad || rig.ads->status == online::KorAds::kasLoaded);
    ASSERT_TRUE(rig.until(online::KorAds::kasShowing));
    // until() returns on the status alone; the provider gets one more frame to put up its card.
    rig.eng.frames(1);
    // Shown: the next video is asked for at once.
    EXPECT_NE(rig.house().card(), nullptr);
    EXPECT_EQ(rig.done, 0);
    rig.seconds(1.0);
    EXPECT_EQ(rig.done, 0); // half watched grants nothing
    rig.seconds(1.2);
    EXPECT_EQ(rig.done, 1);
    EXPECT_EQ(rig.ads->Task, 0);
    rig.pressClose();
    EXPECT_EQ(rig.house().card(), nullptr);
    ASSERT_TRUE(rig.until(online::KorAds::kasLoaded));
    // Longer than a load and a whole view together, 0.5 + 2.0 s, so an unwanted second show would
    // have time to pay out.
    rig.seconds(3.0);
    EXPECT_EQ(rig.done, 1);                 // no second run
    EXPECT_EQ(rig.house().card(), nullptr); // and no show without a task
}

TEST(KorAdsTest, ARewardedVideoClosedBeforeItsEndDropsAOneViewTaskOnly) {
    struct Case {
        int views, taskAfter;
    };
    // An early close counts no view: a task of one view falls from 1 to 0 and is given up, while a
    // task of two still owes 2.
    for (const Case c : {Case{1, 0}, Case{2, 2}}) {
        AdRig rig(quick());
        rig.ads->StartTask(c.views, rig.count(), false);
        ASSERT_TRUE(rig.until(online::KorAds::kasShowing));
        // A rewarded video can be closed here after 0.5 s, so closableAfter does not hold it back.
        rig.seconds(0.5);
        rig.pressClose();
        EXPECT_EQ(rig.ads->Task, c.taskAfter) << c.views << " views";
        EXPECT_EQ(rig.done, 0);
        EXPECT_NE(rig.ads->status, online::KorAds::kasShowing);
    }
}

TEST(KorAdsTest, StartTaskWithAnAdAlreadyLoadedKeepsItAndShowsItOnTheNextFrame) {
    AdRig rig(quick());
    ASSERT_TRUE(rig.until(online::KorAds::kasLoaded));
    rig.ads->next_ad_type = engine::kAdRewardedVideo;
    rig.ads->StartTask(1, rig.count(), false);
    // Had StartTask gone back to loading, the ad in hand would be wasted and the player would wait
    // again.
    EXPECT_EQ(rig.ads->status, online::KorAds::kasLoaded);
    rig.eng.frames(1);
    EXPECT_NE(rig.house().card(), nullptr);
}

TEST(KorAdsTest, FailedLoadsAreRetriedTwiceFiveSecondsApartThenNoMore) {
    engine::HouseAdsOptions o = quick();
    // Loads keep failing until this is set to 0 further down.
    o.failLoads = -1;
    AdRig rig(o);
    rig.ads->StartTask(1, rig.count(), false);
    ASSERT_TRUE(rig.until(online::KorAds::kasLoadingFailed));
    // The count goes up when a retry falls due, not when a load fails, so the first failure leaves
    // it at 0.
    EXPECT_EQ(rig.ads->failed_count, 0);
    for (int retry = 1; retry <= 2; ++retry) {
        rig.seconds(4.9);
        EXPECT_EQ(rig.ads->status, online::KorAds::kasLoadingFailed) << "not before 5 s";
        // 4.9 s have passed, so a window of 0.5 s takes in the 5 s mark.
        ASSERT_TRUE(rig.until(online::KorAds::kasLoading, 0.5)) << "retry " << retry;
        EXPECT_EQ(rig.ads->failed_count, retry);
        ASSERT_TRUE(rig.until(online::KorAds::kasLoadingFailed));
    }
    rig.seconds(20.0);
    EXPECT_EQ(rig.ads->status, online::KorAds::kasLoadingFailed);
    // The third wait still raises the count, from 2 to 3, but starts no load.
    EXPECT_EQ(rig.ads->failed_count, 3);
    EXPECT_EQ(rig.done, 0);
    // Another operation starts loading again, and the ad network recovering is heard.
    rig.house().options.failLoads = 0;
    rig.ads->StartTask(1, rig.count(), false);
    ASSERT_TRUE(rig.until(online::KorAds::kasShowing));
}

TEST(KorAdsTest, AnExpiredInterstitialIsReplacedByAFreshLoad) {
    engine::HouseAdsOptions o = quick();
    o.expireSeconds = 2.0;
    AdRig rig(o);
    rig.ads->next_ad_type = engine::kAdInterstitial;
    // The type has to be set before this call, since it decides what is loaded.
    rig.ads->StartCasheAd();
    ASSERT_TRUE(rig.until(online::KorAds::kasLoaded));
    ASSERT_TRUE(rig.house().isLoaded(engine::kAdInterstitial));
    ASSERT_TRUE(rig.until(online::KorAds::kasLoading, 3.0)); // expired, then loading again at once
    EXPECT_FALSE(rig.house().isLoaded(engine::kAdInterstitial));
    ASSERT_TRUE(rig.until(online::KorAds::kasLoaded));
}

TEST(KorAdsTest, AShowThatFailsGoesBackToLoadingAndTheTaskIsServedByTheNextAd) {
    engine::HouseAdsOptions o = quick();
    o.failShows = 1;
    AdRig rig(o);
    rig.ads->StartTask(1, rig.count(), false);
    // The status says showing before the provider has reported the failure, which comes in the
    // next frame.
    ASSERT_TRUE(rig.until(online::KorAds::kasShowing));
    rig.eng.frames(1);
    EXPECT_EQ(rig.house().card(), nullptr); // the show failed
    EXPECT_TRUE(rig.ads->status == online::KorAds::kasStartLoad || rig.ads->status == online::KorAds::kasLoading);
    ASSERT_TRUE(rig.until(online::KorAds::kasShowing));
    rig.seconds(2.5);
    EXPECT_EQ(rig.done, 1);
}

TEST(KorAdsTest, AnInterstitialClosesOnlyAfterItsSecondsAndItsCloseOrClickCountsAsAView) {
    // Each part gets a fresh rig, as one press ends the show.
    for (const char* part : {engine::HouseAds::kCloseName, engine::HouseAds::kPictureName}) {
        AdRig rig(quick());
        rig.ads->next_ad_type = engine::kAdInterstitial;
        rig.ads->StartCasheAd();
        ASSERT_TRUE(rig.until(online::KorAds::kasLoaded));
        rig.ads->ShowNextAd();
        rig.eng.frames(1);
        ASSERT_NE(rig.house().card(), nullptr);
        EXPECT_EQ(rig.ads->status, online::KorAds::kasShowing);
        EXPECT_FALSE(rig.closeVisible());
        // Set by hand with the ad already up, so that this very ad supplies the one view.
        rig.ads->Task = 1; // a view owed, as a task would
        rig.ads->doLast = rig.count();
        rig.seconds(1.1);
        ASSERT_TRUE(rig.closeVisible());
        rig.eng->find(part)->getComponent<engine::Button>()->press();
        rig.eng.frames(1);
        EXPECT_EQ(rig.done, 1) << part;
        // A missing key reads as -1 and fails, so a positive value must have been stored.
        EXPECT_GT(rig.eng->securePrefs().getFloat("LAT", -1.f), 0.f);
    }
}

TEST(KorAdsTest, WithAdsSwitchedOffATaskThatDoesNotAskForAdsShowsNothingAndNeverCompletes) {
    AdRig rig(quick());
    rig.ads->has_as = true;
    ASSERT_TRUE(rig.until(online::KorAds::kasLoaded));
    rig.ads->StartTask(1, rig.count(), false);
    rig.seconds(5.0);
    EXPECT_EQ(rig.house().card(), nullptr);
    EXPECT_EQ(rig.done, 0);
    EXPECT_EQ(rig.ads->Task, 1);
}

TEST(KorAdsTest, AtRateNinetyNineLeavingADriveNeverShowsAnAd) {
    AdRig rig(quick());
    ASSERT_TRUE(rig.until(online::KorAds::kasLoaded));
    rig.ads->ARate = 99;
    // The outcome hangs on a draw, so a single call could pass by luck.
    for (int i = 0; i < 200; ++i) rig.ads->PossibleAdShow();
    rig.eng.frames(1);
    EXPECT_EQ(rig.house().card(), nullptr);
    rig.ads->ARate = -1; // every draw beats it
    rig.ads->PossibleAdShow();
    rig.eng.frames(1);
    EXPECT_NE(rig.house().card(), nullptr);
}

TEST(KorAdsTest, EventsPostedFromAnotherThreadChangeTheStateOnlyInTheNextFrame) {
    AdRig rig(quick());
    // Two views are owed, so one finished video leaves 1 and the task stays open.
    rig.ads->StartTask(2, rig.count(), false);
    std::thread sdk([&] {
        rig.ads->events().post(event(engine::AdEventKind::RewardedFinished));
        rig.ads->events().post(event(engine::AdEventKind::InterstitialFailedToLoad));
    });
    // After the join both events are surely posted, yet no frame has run, so the state must be
    // unchanged.
    sdk.join();
    EXPECT_EQ(rig.ads->Task, 2);
    EXPECT_NE(rig.ads->status, online::KorAds::kasLoadingFailed);
    rig.eng.frames(1);
    EXPECT_EQ(rig.ads->Task, 1);
    EXPECT_EQ(rig.ads->status, online::KorAds::kasLoadingFailed);
}

TEST(KorAdsTest, WithTheAdsOffProviderNothingEverLoads) {
    t2test::TestEngine eng;
    engine::NullAds off;
    eng->setService<engine::AdProvider>(&off);
    auto& ads = eng->createObject("KorAds").addComponent<online::KorAds>();
    int done = 0;
    eng.frames(1);
    ads.StartTask(
        1, [&] { ++done; }, false);
    eng.frames(600);
    // No event arrives, neither loaded nor failed, so the retries never begin and the status stays
    // at loading.
    EXPECT_EQ(ads.status, online::KorAds::kasLoading);
    EXPECT_EQ(done, 0);
    eng->find("KorAds")->getComponent<online::KorAds>()->BreakTask();
    // The provider is declared after the engine and so destroyed before it; clearing the service
    // keeps the engine from holding a dangling pointer.
    eng->setService<engine::AdProvider>(nullptr);
}

} // namespace
