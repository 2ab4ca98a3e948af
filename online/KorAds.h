// The ad scheduler on the scene object "KorAds": one instance for the whole run. It
// loads ads ahead of time through the engine's ad provider, shows one when the game
// asks (the menu's "adware" command, by chance when the player leaves a drive, or as
// the price of a service such as the tow truck), and follows the provider's events in
// a small state machine. The events come through a queue drained at the start of each
// of its frames, on the main thread, before the frame's own step.
#pragma once
#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/data/Reflect.h"
#include "engine/platform/AdProvider.h"
#include "online/KorServer.h"

namespace online {

class KorAds : public engine::Component {
public:
    enum KorAdStatus : int32_t {
        kasLoading = 0,       // a load was asked for; waiting for the provider
        kasShowing = 1,       // an ad is on screen
        kasExpired = 2,       // the loaded interstitial expired (passes at once to kasLoading)
        kasNoReward = 3,      // a rewarded view ended without reward
        kasStopped = 4,       // the running task was broken off
        kasLoaded = 5,        // an ad is loaded and ready
        kasStartLoad = 6,     // a rewarded video is to be loaded on the next frame
        kasLoadingFailed = 7, // the last load failed
    };

    int Task = 0;                 // ad views still owed by the running task
    std::function<void()> doLast; // runs when the task's last view is done
    KorAdStatus status = kasStopped;
    int next_ad_type = engine::kAdRewardedVideo; // the provider's type code of the next ad
    bool has_as = false;                         // saved: ads only where the running task asks for one
    int ARate = 50;                              // threshold of the chance ad on leaving a drive
    int AVRate = 50;                             // remote values, kept for later use
    std::string AVRuCaption;
    std::string AVEnCaption;
    std::string AVLink;
    bool task_with_as = false;     // the running task shows its ads even while has_as is set
    int failed_count = 0;          // loads that failed during this run
    float failtime = 0.f;          // game time of the last failed load
    engine::Ref<KorServer> server; // set in the scene

    void awake() override;  // keeps one instance across scenes, reads the saved values
    void start() override;  // asks for the remote values, sets the provider up, loads the first ad
    void update() override; // the provider's events, then the frame's step
    void onDestroy() override;

    // Shows the ad of next_ad_type now, when one is loaded (the menu's "adware" command).
    void ShowNextAd();
    // Maybe shows an ad as the player leaves a drive: when a draw of 0..99 beats ARate.
    void PossibleAdShow();
    void RegularAdShowAtStartup();
    void ShowInterstital();
    void ShowRewarded();
    // Asks for view_count ad views, then runs doLast.
    void StartTask(int view_count, std::function<void()> doLast, bool show_with_as);
    void BreakTask();
    void ConsiderTaskCompleted();
    void StartCasheAd();
    void SetRandomNextAdType();
    void GetActiveSettings();
    // Reloads ARate, AVRate (fallback 50) and the captions and link (fallback empty).
    void UpdateAdsParams();

    // Answers one provider event (what the queue hands over each frame).
    void OnAdEvent(const engine::AdEvent& event);
    // Where the provider posts its events; the provider may post from any thread.
    engine::AdEventQueue& events() { return events_; }

    static void reflect(engine::Fields<KorAds>& f) { f("server", &KorAds::server); }

private:
    engine::AdProvider* ads() const;
    void saveLastShowTime();

    engine::AdEventQueue events_;
    bool registered_ = false;
    bool adOnScreen_ = false; // between the provider's shown and closed
};

} // namespace online
