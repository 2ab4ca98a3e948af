/*
 * Drives ad loading and showing from one status value that provider events, game calls and update
 * all write. Events wait in events_ until update drains them into OnAdEvent; update then acts on
 * status, so a load reported before a frame can be used in that same frame. A task is a count of
 * owed views: StartTask sets it, update shows a rewarded video when one is ready, and
 * ConsiderTaskCompleted counts down to doLast. Outside tasks the game asks for ads directly, and
 * has_as holds those back.
 */
#include "online/KorAds.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/prefs/EncryptedStore.h"
#include "online/AdAppKey.h"
#include "online/AdKeys.h"

namespace online {

namespace {

constexpr int kBothTypes = engine::kAdInterstitial | engine::kAdRewardedVideo;
constexpr float kRetryAfter = 5.f; // seconds after a failed load
// With 2, failed_count goes to 1 and then 2 with a reload each, then to 3 without one, and update
// makes no more timed retries in this run.
constexpr int kRetries = 2;        // failed loads retried per run

} // namespace

engine::AdProvider* KorAds::ads() const { return engine().service<engine::AdProvider>(); }

void KorAds::awake() {
    failed_count = 0;
    // A duplicate instance leaves here without reading the store; start then finds it marked for
    // destruction and touches neither the provider nor registered_.
    if (!engine().keepAcrossScenes(*this)) return;
    const auto& store = engine().securePrefs();
    has_as = store.getBool(adkeys::kHasAs, false);
    ARate = store.getInt(adkeys::kARate, adkeys::kDefaultARate);
}

void KorAds::start() {
    if (gameObject().destroyPending()) return;
    GetActiveSettings();
    if (engine::AdProvider* provider = ads()) {
        provider->setAutoCache(kBothTypes, false);
        provider->initialize(online::kAdAppKey, kBothTypes, true);
        provider->setInterstitialCallbacks(&events_);
        provider->setRewardedVideoCallbacks(&events_);
        registered_ = true;
    } else {
        engine::logWarning("KorAds: no ad provider, no ads");
    }
    SetRandomNextAdType();
    if (engine::AdProvider* provider = ads()) provider->cache(next_ad_type);
    status = kasStartLoad;
}

// registered_ is set only by an instance that got through start with a provider, so a duplicate
// being destroyed does not clear the callbacks of the one that stays.
void KorAds::onDestroy() {
    // The provider outlives the scenes: it must not post into a queue that is gone.
    if (engine::AdProvider* provider = registered_ ? ads() : nullptr) {
        provider->setInterstitialCallbacks(nullptr);
        provider->setRewardedVideoCallbacks(nullptr);
    }
}

void KorAds::update() {
    for (const engine::AdEvent& event : events_.drain()) OnAdEvent(event);
    switch (status) {
    case kasStartLoad:
        if (engine::AdProvider* provider = ads()) provider->cache(engine::kAdRewardedVideo);
        status = kasLoading;
        break;
    case kasLoadingFailed:
        if (float(time().gameTime) - failtime > kRetryAfter && failed_count <= kRetries) {
            failed_count += 1;
            if (failed_count <= kRetries) status = kasStartLoad;
        }
        break;
    case kasLoaded:
        // The next video often loads while the last one still plays: it waits its turn.
        if (Task > 0 && !adOnScreen_) ShowRewarded();
        break;
    default: break;
    }
}

void KorAds::OnAdEvent(const engine::AdEvent& event) {
    using K = engine::AdEventKind;
    switch (event.kind) {
    case K::InterstitialLoaded:
    case K::RewardedLoaded: status = kasLoaded; break;
    case K::InterstitialFailedToLoad:
    case K::RewardedFailedToLoad:
        failtime = float(time().gameTime);
        status = kasLoadingFailed;
        break;
    case K::InterstitialShown:
        adOnScreen_ = true;
        status = kasShowing;
        break;
    case K::InterstitialClosed:
        adOnScreen_ = false;
        ConsiderTaskCompleted();
        break;
    case K::InterstitialClicked:
    case K::RewardedFinished: ConsiderTaskCompleted(); break;
    case K::InterstitialExpired:
        status = kasExpired;
        SetRandomNextAdType();
        if (engine::AdProvider* provider = ads()) provider->cache(next_ad_type);
        status = kasLoading;
        break;
    case K::RewardedShown:
        adOnScreen_ = true;
        status = kasStartLoad;
        break;
    case K::InterstitialFailedToShow:
    case K::RewardedExpired:
    case K::RewardedClicked:
    case K::RewardedFailedToShow: status = kasStartLoad; break;
    case K::RewardedClosed:
        adOnScreen_ = false;
        // With flag false a task owing one view is dropped without running doLast, while a task
        // owing 3 still owes 3 and another video is loaded.
        if (!event.flag) {
            if (Task == 1) Task = 0;
            status = kasStartLoad;
        }
        break;
    }
}

void KorAds::saveLastShowTime() { engine().securePrefs().setFloat(adkeys::kLastAdTime, float(time().gameTime)); }

void KorAds::ShowNextAd() {
    engine::AdProvider* provider = ads();
    if (!provider || !provider->isLoaded(next_ad_type)) return;
    if (!has_as || task_with_as) {
        status = kasShowing;
        provider->show(next_ad_type);
    }
    saveLastShowTime();
}

void KorAds::PossibleAdShow() {
    const int r = engine().random().range(0, 100);
    engine::log("KorAds.PossibleAdShow");
    // With ARate 50 the draws 51 to 99 ask for an ad, 49 of 100; at 99 or above none does.
    if (r > ARate) ShowNextAd();
}

void KorAds::RegularAdShowAtStartup() { ShowNextAd(); }

void KorAds::ShowInterstital() {
    engine::AdProvider* provider = ads();
    if (!provider || !provider->isLoaded(engine::kAdInterstitial)) return;
    status = kasShowing;
    if (!has_as) {
        provider->muteVideosWhenCallsMuted(false);
        provider->show(engine::kAdInterstitial);
    }
    saveLastShowTime();
    SetRandomNextAdType();
    provider->cache(next_ad_type);
}

void KorAds::ShowRewarded() {
    if (!has_as || task_with_as) {
        if (engine::AdProvider* provider = ads()) {
            provider->muteVideosWhenCallsMuted(false);
            // Leaving kasLoaded before the call keeps update from asking again on later frames
            // while the shown event is still on its way.
            status = kasShowing;
            provider->show(engine::kAdRewardedVideo);
        }
    }
    saveLastShowTime();
}

void KorAds::StartTask(int view_count, std::function<void()> last, bool show_with_as) {
    task_with_as = show_with_as;
    doLast = std::move(last);
    Task = view_count;
    // A loaded ad is kept, so the next update can show it at once; from another status a fresh
    // load begins.
    if (status != kasLoaded) status = kasStartLoad;
}

// doLast is not run, and with Task at 0 later view events leave the count alone.
void KorAds::BreakTask() {
    Task = 0;
    status = kasStopped;
}

void KorAds::ConsiderTaskCompleted() {
    if (Task <= 0) return;
    Task -= 1;
    if (Task == 0) {
        // Cleared before the callback, because a StartTask inside it may set the flag for the new
        // task.
        task_with_as = false;
        if (doLast) {
            // Calling doLast itself would let StartTask overwrite the function while it is still
            // running.
            auto last = doLast; // it may start the next task
            last();
        }
    }
}

void KorAds::StartCasheAd() {
    if (engine::AdProvider* provider = ads()) provider->cache(next_ad_type);
    status = kasLoading;
}

void KorAds::SetRandomNextAdType() {
    // Draws above 80 pick the interstitial, roughly one in five; 80 itself still gives the
    // rewarded video.
    next_ad_type = engine().random().range(0.f, 100.f) > 80.f ? engine::kAdInterstitial : engine::kAdRewardedVideo;
}

void KorAds::GetActiveSettings() {
    if (server) server->GetActiveSettings();
}

void KorAds::UpdateAdsParams() {
    const auto& store = engine().securePrefs();
    ARate = store.getInt(adkeys::kARate, adkeys::kDefaultARate);
    AVRate = store.getInt(adkeys::kAVRate, 50);
    AVRuCaption = store.getString(adkeys::kAVRuCaption, "");
    AVEnCaption = store.getString(adkeys::kAVEnCaption, "");
    AVLink = store.getString(adkeys::kAVLink, "");
}

} // namespace online
