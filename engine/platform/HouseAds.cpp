/*
 * Plays the part of an ad network with cards drawn by the engine's own widgets. Each ad type has a
 * slot that goes from empty to loading to loaded: cache starts a load, gatherInput finishes or
 * expires it by the clock, and show empties the slot and opens the card. While a card is up,
 * gatherInput runs its countdown and the buttons lead to clickCard and closeCard. Every outcome is
 * reported as a queued event. initialize must be given a non-empty key first, or nothing loads.
 */
#include "engine/platform/HouseAds.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Settings.h"
#include "engine/platform/NullAds.h"
#include "engine/widgets/Button.h"
#include "engine/widgets/Canvas.h"
#include "engine/widgets/RectTransform.h"
#include "engine/widgets/Text.h"
#include "engine/widgets/UiImage.h"

namespace engine {

namespace {

// Holds the card's root across scene loads: an ad shown as the player leaves a drive
// stays up while the menu loads under it.
class HouseAdCard : public Component {
public:
};

RectTransform& place(GameObject& o, glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 pivot, glm::vec2 position,
                     glm::vec2 size) {
    auto& r = RectTransform::of(o);
    r.anchorMin = anchorMin;
    r.anchorMax = anchorMax;
    r.pivot = pivot;
    r.anchoredPosition = position;
    r.sizeDelta = size;
    return r;
}

Text& label(GameObject& o, std::string text, int size, TextAnchor alignment) {
    auto& t = o.addComponent<Text>();
    t.text = std::move(text);
    t.fontSize = size;
    t.alignment = alignment;
    t.color = glm::vec4(1.f);
    // Lets touches through, so the cross drawn over the close button doesn't take the press meant
    // for the button.
    t.raycastTarget = false;
    return t;
}

const char* kindName(int adType) { return adType == kAdInterstitial ? "interstitial" : "rewarded video"; }

} // namespace

// A missing setting keeps the option's default. Times are clamped to zero or more; the two failure
// counts are not, because a negative count means "fail every time".
HouseAdsOptions HouseAdsOptions::fromSettings(const Settings& s) {
    HouseAdsOptions o;
    o.loadSeconds = std::max(0.f, s.getFloat("ads.house.load_seconds", float(o.loadSeconds)));
    o.failLoads = s.getInt("ads.house.fail_loads", o.failLoads);
    o.expireSeconds = std::max(0.f, s.getFloat("ads.house.expire_seconds", float(o.expireSeconds)));
    o.failShows = s.getInt("ads.house.fail_shows", o.failShows);
    o.closableAfter = std::max(0.f, s.getFloat("ads.house.closable_after", float(o.closableAfter)));
    o.rewardedSeconds = std::max(0.f, s.getFloat("ads.house.rewarded_seconds", float(o.rewardedSeconds)));
    return o;
}

HouseAds::HouseAds(Engine& engine, HouseAdsOptions o) : options(o), engine_(engine) {}

HouseAds::~HouseAds() = default;

// Loading, expiry and the card's countdown all use this one clock, so their times can be compared
// directly.
double HouseAds::now() const { return engine_.time().gameTime; }

// One switch serves both types and starts no load itself. It is consulted when a loaded ad
// expires; after a failed load or a show, the caller has to call cache again.
void HouseAds::setAutoCache(int, bool on) { autoCache_ = on; }

void HouseAds::initialize(const std::string& appKey, int, bool) {
    // The key is only tested for being empty. Without one, cache does nothing and show answers
    // with a failure event.
    initialized_ = !appKey.empty();
    if (!initialized_) logWarning("HouseAds: no application key, no ads");
}

// With no receiver set the event is dropped, though the slot has still changed state. Posting only
// queues, so no game code runs inside show or closeCard.
void HouseAds::post(int adType, AdEventKind kind, bool flag, double amount, std::string reward) {
    AdEventQueue* to = adType == kAdInterstitial ? interstitialReceiver_ : rewardedReceiver_;
    if (to) to->post({kind, flag, amount, std::move(reward)});
}

// Takes flags, so 3 asks for both types; show and isLoaded expect a single type.
void HouseAds::cache(int adType) {
    if (!initialized_) return;
    for (int type : {kAdInterstitial, kAdRewardedVideo}) {
        if (!(adType & type)) continue;
        Slot& s = slot(type);
        if (s.state == SlotState::Loading) continue; // one load at a time; its answer comes
        if (s.state == SlotState::Loaded) {
            // Already there: said again at once rather than thrown away and loaded anew.
            post(type, type == kAdInterstitial ? AdEventKind::InterstitialLoaded : AdEventKind::RewardedLoaded, true);
            continue;
        }
        s.state = SlotState::Loading;
        // With loadSeconds 2, a load asked for at 10 s is answered by the first gatherInput at or
        // after 12 s. Even a zero delay is answered there and not inside this call.
        s.readyAt = now() + options.loadSeconds;
    }
}

bool HouseAds::isLoaded(int adType) const { return initialized_ && slot(adType).state == SlotState::Loaded; }

void HouseAds::show(int adType) {
    // This refusal posts no event and doesn't count towards failShows.
    if (card_) return; // one card at a time
    const bool interstitial = adType == kAdInterstitial;
    // showsAsked_ is read before it is raised: failShows 1 fails the first request and lets the
    // second through. Requests with nothing loaded count too, and a forced failure leaves a loaded
    // ad in its slot for the next try.
    const bool fail = options.failShows < 0 || showsAsked_ < options.failShows;
    ++showsAsked_;
    if (!isLoaded(adType) || fail) {
        logWarning(std::string("HouseAds: the ") + kindName(adType) + " failed to show");
        post(adType, interstitial ? AdEventKind::InterstitialFailedToShow : AdEventKind::RewardedFailedToShow);
        return;
    }
    // Emptied before the card opens, so the next ad can already be cached while this one is on
    // screen.
    slot(adType).state = SlotState::Empty; // shown once, then loaded anew
    openCard(adType);
    post(adType, interstitial ? AdEventKind::InterstitialShown : AdEventKind::RewardedShown);
}

void HouseAds::gatherInput(Engine&) {
    const double t = now();
    for (int type : {kAdInterstitial, kAdRewardedVideo}) {
        Slot& s = slot(type);
        const bool interstitial = type == kAdInterstitial;
        if (s.state == SlotState::Loading && t >= s.readyAt) {
            // Despite the counter's name, loads are counted as they finish, both types together.
            // With failLoads 2, the first two answers are failures and the third succeeds.
            const bool fail = options.failLoads < 0 || loadsStarted_ < options.failLoads;
            ++loadsStarted_;
            if (fail) {
                s.state = SlotState::Empty;
                post(type, interstitial ? AdEventKind::InterstitialFailedToLoad : AdEventKind::RewardedFailedToLoad);
            } else {
                s.state = SlotState::Loaded;
                s.loadedAt = t;
                post(type, interstitial ? AdEventKind::InterstitialLoaded : AdEventKind::RewardedLoaded, false);
            }
        } else if (s.state == SlotState::Loaded && options.expireSeconds > 0 &&
                   t - s.loadedAt >= options.expireSeconds) {
            // Must come before the call to cache, which would answer a slot still marked loaded
            // with a precache event instead of starting a load. An expireSeconds of 0 turns expiry
            // off.
            s.state = SlotState::Empty;
            post(type, interstitial ? AdEventKind::InterstitialExpired : AdEventKind::RewardedExpired);
            if (autoCache_) cache(type);
        }
    }
    // closeCard clears both fields, so this pair differs only when the card went away by another
    // route. Posting the close here gives the earlier "shown" event its counterpart.
    if (cardOpen_ && !card_) {
        // Taken down from outside (the engine shutting down): a view that ends unseen.
        cardOpen_ = false;
        if (cardType_ == kAdInterstitial) post(kAdInterstitial, AdEventKind::InterstitialClosed);
        else post(kAdRewardedVideo, AdEventKind::RewardedClosed, watched_);
    }
    if (!card_) return;
    const double shown = t - shownAt_;
    if (cardType_ == kAdRewardedVideo) {
        const double left = options.rewardedSeconds - shown;
        // watched_ makes the reward a one-time event: with rewardedSeconds 15, the first frame at
        // 15 s or later posts it and later frames skip it. The card stays up until it is closed,
        // and the closing event then carries true.
        if (left <= 0 && !watched_) {
            watched_ = true;
            post(kAdRewardedVideo, AdEventKind::RewardedFinished, false, 1.0, "reward");
        }
        // Rounded up, so 4.2 seconds left reads "5" and 0.3 reads "1"; the number never shows 0
        // before it disappears.
        if (countdown_) countdown_->text = watched_ ? "" : std::to_string(int(std::ceil(left)));
    } else {
        const double left = options.closableAfter - shown;
        if (countdown_) countdown_->text = left > 0 ? std::to_string(int(std::ceil(left))) : "";
        // Run each frame, this is what reveals the button that openCard hid on an interstitial.
        if (close_) close_->setActive(left <= 0);
    }
}

// Resets the per-view state first, since gatherInput and closeCard judge the card by its type,
// start time and watched_. The countdown text starts empty and is filled by the next gatherInput.
void HouseAds::openCard(int adType) {
    cardType_ = adType;
    shownAt_ = now();
    watched_ = false;
    GameObject& root = engine_.createObject(kCardName);
    engine_.keepAcrossScenes(root.addComponent<HouseAdCard>());
    auto& canvas = root.addComponent<Canvas>();
    canvas.sortingOrder = 1000; // above every screen of the game
    canvas.scaleMode = Canvas::ScaleMode::ScaleWithScreenSize;
    canvas.referenceResolution = {1280.f, 720.f};
    canvas.matchWidthOrHeight = 0.5f;
    RectTransform::of(root);

    GameObject& back = root.createChild("HouseAdBackdrop");
    place(back, {0.f, 0.f}, {1.f, 1.f}, {0.5f, 0.5f}, {0.f, 0.f}, {0.f, 0.f});
    back.addComponent<UiImage>().color = glm::vec4(0.02f, 0.02f, 0.03f, 0.96f); // takes every touch

    GameObject& picture = root.createChild(kPictureName);
    place(picture, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.f, 10.f}, {1024.f, 576.f});
    auto& image = picture.addComponent<UiImage>();
    image.sprite = adType == kAdInterstitial ? "GUI/HouseAds/garage" : "GUI/HouseAds/towtruck";
    image.preserveAspect = true;
    // A click on an interstitial's picture is the ad's click.
    if (adType == kAdInterstitial) picture.addComponent<Button>().onClick.addListener([this] { clickCard(); });

    GameObject& caption = root.createChild("HouseAdCaption");
    place(caption, {0.5f, 0.f}, {0.5f, 0.f}, {0.5f, 0.f}, {0.f, 24.f}, {1200.f, 56.f});
    label(caption,
          adType == kAdInterstitial ? "Tune your car in the garage · Тюнинг в гараже"
                                    : "The tow truck is on its way · Эвакуатор уже в пути",
          30, TextAnchor::MiddleCenter);

    GameObject& mark = root.createChild("HouseAdMark");
    place(mark, {0.f, 1.f}, {0.f, 1.f}, {0.f, 1.f}, {24.f, -16.f}, {400.f, 40.f});
    label(mark, "Ad · Реклама", 22, TextAnchor::MiddleLeft).color = glm::vec4(1.f, 1.f, 1.f, 0.7f);

    GameObject& count = root.createChild("HouseAdCountdown");
    // Sits left of the close button: its 24 margin, its 96 width and a gap of 12 make 132.
    place(count, {1.f, 1.f}, {1.f, 1.f}, {1.f, 1.f}, {-132.f, -16.f}, {96.f, 64.f});
    countdown_ = &label(count, "", 40, TextAnchor::MiddleCenter);

    GameObject& close = root.createChild(kCloseName);
    place(close, {1.f, 1.f}, {1.f, 1.f}, {1.f, 1.f}, {-24.f, -16.f}, {96.f, 64.f});
    close.addComponent<UiImage>().color = glm::vec4(1.f, 1.f, 1.f, 0.18f);
    // The listener holds a plain this, so the provider must outlive the card.
    close.addComponent<Button>().onClick.addListener([this] { closeCard(); });
    label(close.createChild("Text"), "✕", 40, TextAnchor::MiddleCenter);
    place(*close.child("Text"), {0.f, 0.f}, {1.f, 1.f}, {0.5f, 0.5f}, {0.f, 0.f}, {0.f, 0.f});
    // An interstitial is closable after a while; a rewarded card at any time, but closed
    // before its end it grants nothing.
    close.setActive(adType == kAdRewardedVideo);
    close_ = &close;
    card_ = &root;
    // Set together with card_; gatherInput compares the two to notice a card that was removed
    // elsewhere.
    cardOpen_ = true;
    log(std::string("HouseAds: showing the ") + kindName(adType));
}

// Reports the click and leaves the card open.
void HouseAds::clickCard() {
    if (card_ && cardType_ == kAdInterstitial) post(kAdInterstitial, AdEventKind::InterstitialClicked);
}

void HouseAds::closeCard() {
    // Makes a second press harmless: card_ is already null, so one view posts one closing event.
    if (!card_) return;
    engine_.destroy(card_.get());
    card_ = nullptr;
    // Cleared along with card_, or gatherInput would take this for an outside removal and post the
    // close again.
    cardOpen_ = false;
    if (cardType_ == kAdInterstitial) post(kAdInterstitial, AdEventKind::InterstitialClosed);
    else post(kAdRewardedVideo, AdEventKind::RewardedClosed, watched_);
    log(std::string("HouseAds: the ") + kindName(cardType_) + " closed");
}

// An unknown name still gives working ads: it is logged and the house provider is installed. The
// engine takes ownership of whichever provider is made, and the returned reference points to it.
AdProvider& installAds(Engine& engine) {
    const std::string which = engine.settings().getString("ads.provider", "house");
    if (which == "off") return engine.adoptSystem<AdProvider>(std::make_unique<NullAds>());
    if (which != "house") logWarning("ads.provider \"" + which + "\" is not known; the house ads serve");
    return engine.adoptSystem<AdProvider>(
        std::make_unique<HouseAds>(engine, HouseAdsOptions::fromSettings(engine.settings())));
}

} // namespace engine
