#include "online/KorAds.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/EncryptedStore.h"
#include "online/AdKeys.h"

void KorAds::awake() {
    if (!engine().keepAcrossScenes(*this)) return;
    const auto& store = engine().securePrefs();
    has_as = store.getBool(adkeys::kHasAs, false);
    ARate = store.getInt(adkeys::kARate, adkeys::kDefaultARate);
}

void KorAds::start() {
    if (!gameObject().destroyPending()) GetActiveSettings();
}

void KorAds::PossibleAdShow() { engine::log("KorAds.PossibleAdShow"); }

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
