// The house-ads provider: the game's own full-screen cards in place of an ad network.
// A load takes a real delay; an interstitial card can be closed after a few seconds,
// a rewarded card counts down and grants its reward only when watched to its end.
// Loads can fail, loaded ads expire and shows fail as the options say, so every event
// an ad network sends can happen here, in tests and by hand.
#pragma once
#include <string>

#include "engine/core/Ref.h"
#include "engine/platform/AdProvider.h"

namespace engine {

class Button;
class Settings;
class Text;

struct HouseAdsOptions {
    double loadSeconds = 1.0;     // how long a load takes
    int failLoads = 0;            // the first N loads fail; -1: every load
    double expireSeconds = 0.0;   // a loaded ad expires after this long; 0: never
    int failShows = 0;            // the first N shows fail
    double closableAfter = 3.0;   // an interstitial's close button appears after this long
    double rewardedSeconds = 5.0; // a rewarded card's countdown

    // From the settings "ads.house.load_seconds", "ads.house.fail_loads",
    // "ads.house.expire_seconds", "ads.house.fail_shows", "ads.house.closable_after",
    // "ads.house.rewarded_seconds".
    static HouseAdsOptions fromSettings(const Settings& settings);
};

class HouseAds : public AdProvider {
public:
    HouseAds(Engine& engine, HouseAdsOptions options);
    ~HouseAds() override;

    void setAutoCache(int adTypes, bool on) override;
    void initialize(const std::string& appKey, int adTypes, bool consent) override;
    void setInterstitialCallbacks(AdEventQueue* receiver) override { interstitialReceiver_ = receiver; }
    void setRewardedVideoCallbacks(AdEventQueue* receiver) override { rewardedReceiver_ = receiver; }
    void cache(int adType) override;
    bool isLoaded(int adType) const override;
    void show(int adType) override;
    void muteVideosWhenCallsMuted(bool mute) override { muteWithCalls_ = mute; }

    // Load timers, expiry and the card's countdown, once per frame.
    void gatherInput(Engine& engine) override;

    HouseAdsOptions options;
    bool initialized() const { return initialized_; }
    bool muteWithCalls() const { return muteWithCalls_; }
    // The card on screen (kept across scene loads while it is shown); nullptr when none.
    GameObject* card() const { return card_.get(); }
    // Names of the card's parts, for scripts and tests: the close button and the picture.
    static constexpr const char* kCardName = "HouseAd";
    static constexpr const char* kCloseName = "HouseAdClose";
    static constexpr const char* kPictureName = "HouseAdPicture";

private:
    enum class SlotState { Empty, Loading, Loaded };
    struct Slot {
        SlotState state = SlotState::Empty;
        double readyAt = 0.0;  // Loading: when the load completes
        double loadedAt = 0.0; // Loaded: since when
    };
    Slot& slot(int adType) { return adType == kAdInterstitial ? interstitial_ : rewarded_; }
    const Slot& slot(int adType) const { return adType == kAdInterstitial ? interstitial_ : rewarded_; }
    void post(int adType, AdEventKind kind, bool flag = false, double amount = 0.0, std::string reward = {});
    void openCard(int adType);
    void closeCard();
    void clickCard();
    double now() const;

    Engine& engine_;
    Slot interstitial_, rewarded_;
    AdEventQueue* interstitialReceiver_ = nullptr;
    AdEventQueue* rewardedReceiver_ = nullptr;
    bool initialized_ = false;
    bool autoCache_ = false;
    bool muteWithCalls_ = true;
    int loadsStarted_ = 0;
    int showsAsked_ = 0;
    // The card shown now.
    Ref<GameObject> card_;
    Ref<Text> countdown_;
    Ref<GameObject> close_;
    int cardType_ = 0;
    double shownAt_ = 0.0;
    bool watched_ = false;  // the rewarded countdown ran out
    bool cardOpen_ = false; // a card was opened and has not been closed
};

} // namespace engine
