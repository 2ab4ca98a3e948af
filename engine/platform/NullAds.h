// The provider of "ads off": it takes every call and never loads an ad, so nothing is
// ever shown and a task that waits for a view waits for good.
#pragma once
#include "engine/platform/AdProvider.h"

namespace engine {

class NullAds : public AdProvider {
public:
    void setAutoCache(int, bool) override {}
    void initialize(const std::string&, int, bool) override {}
    void setInterstitialCallbacks(AdEventQueue*) override {}
    void setRewardedVideoCallbacks(AdEventQueue*) override {}
    void cache(int) override {}
    bool isLoaded(int) const override { return false; }
    void show(int) override {}
    void muteVideosWhenCallsMuted(bool) override {}
};

} // namespace engine
