// The advertising layer: what the game asks of an ad network and the events it hears
// back. A provider loads, reports and shows interstitials and rewarded videos; its
// events arrive in an AdEventQueue, which any thread may post to (a phone SDK calls
// back on threads of its own) and which the ad scheduler drains on the main thread,
// once per frame, before the events change its state.
#pragma once
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/Engine.h"

namespace engine {

// The network's type codes, combinable as flags where a call takes several.
inline constexpr int kAdInterstitial = 1;
inline constexpr int kAdRewardedVideo = 2;

enum class AdEventKind {
    InterstitialLoaded,       // flag: it came from the network's precache
    InterstitialFailedToLoad, //
    InterstitialShown,        //
    InterstitialClosed,       //
    InterstitialClicked,      //
    InterstitialExpired,      //
    InterstitialFailedToShow, //
    RewardedLoaded,           // flag: precache
    RewardedFailedToLoad,     //
    RewardedShown,            //
    RewardedFinished,         // amount and reward name
    RewardedClosed,           // flag: it was watched to its end
    RewardedExpired,          //
    RewardedClicked,          //
    RewardedFailedToShow,     //
};

struct AdEvent {
    AdEventKind kind{};
    bool flag = false;
    double amount = 0.0;
    std::string reward;
};

// A mailbox of ad events: post from any thread, take them all on the main thread.
class AdEventQueue {
public:
    void post(AdEvent event) {
        std::lock_guard lock(m_);
        events_.push_back(std::move(event));
    }
    std::vector<AdEvent> drain() {
        std::lock_guard lock(m_);
        return std::exchange(events_, {});
    }

private:
    std::mutex m_;
    std::vector<AdEvent> events_;
};

// The operations an ad network offers. A provider is an engine system, so a provider
// that has work of its own each frame (timers, its own screens) does it in gatherInput.
class AdProvider : public EngineSystem {
public:
    virtual void setAutoCache(int adTypes, bool on) = 0;
    virtual void initialize(const std::string& appKey, int adTypes, bool consent) = 0;
    // Where the events of each kind go; nullptr stops them.
    virtual void setInterstitialCallbacks(AdEventQueue* receiver) = 0;
    virtual void setRewardedVideoCallbacks(AdEventQueue* receiver) = 0;
    virtual void cache(int adType) = 0;
    virtual bool isLoaded(int adType) const = 0;
    virtual void show(int adType) = 0;
    // Whether video ads are muted while the phone's call volume is.
    virtual void muteVideosWhenCallsMuted(bool mute) = 0;
};

// Installs the provider the setting "ads.provider" names as the engine's AdProvider:
// "house" (the default: the game's own cards) or "off" (nothing ever loads).
AdProvider& installAds(Engine& engine);

} // namespace engine
