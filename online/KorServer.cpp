#include "online/KorServer.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/net/HttpClient.h"
#include "engine/prefs/EncryptedStore.h"
#include "online/AdKeys.h"
#include "online/KorAds.h"
#include "online/OnlineConfig.h"
#include "online/protocol/SettingsWire.h"

namespace online {

void KorServer::awake() {
    if (!engine().keepAcrossScenes(*this)) return;
    GetActiveSettings();
}

void KorServer::GetActiveSettings() {
    // A second instance on its way out never asks.
    if (SettingsOK || gameObject().destroyPending()) return;
    engine().startSequence(*this, IEGetSettings());
}

engine::Sequence KorServer::IEGetSettings() {
    SettingsOK = true;
    // The first scene of a run may load before the game has its network client: give it
    // until the first frame.
    if (!engine().service<engine::HttpClient>()) co_await engine::nextFrame();
    std::shared_ptr<engine::HttpRequest> request;
    if (auto* http = engine().service<engine::HttpClient>())
        request = http->get(online::settingsServer(engine().settings()) + std::string(t2::online::kSettingsPath));
    engine::log("IEGetSettings.Start");
    if (request) co_await engine::untilDone(request);

    const std::string body = request && request->ok() ? request->text() : std::string();
    // A reply that is not the five fields (too short, wrong count, a rate that is not a
    // number) counts as a failed request rather than half-written settings.
    const auto reply = request && request->ok() ? t2::online::parseSettings(body) : std::nullopt;
    if (reply) {
        auto& store = engine().securePrefs();
        store.setInt(adkeys::kARate, reply->aRate);
        store.setInt(adkeys::kAVRate, reply->avRate);
        store.setString(adkeys::kAVRuCaption, reply->ruCaption);
        store.setString(adkeys::kAVEnCaption, reply->enCaption);
        store.setString(adkeys::kAVLink, reply->link);
    } else {
        if (!request) engine::logWarning("IEGetSettings: no network client");
        else if (!request->ok()) engine::logWarning("IEGetSettings: " + request->error());
        else engine::logWarning("IEGetSettings: malformed reply");
        SetDefaultSettings();
    }
    engine::log("IEGetSettings.Result=" + body);
    SetAdsParams();
}

void KorServer::SetDefaultSettings() {
    auto& store = engine().securePrefs();
    store.setInt(adkeys::kActiveVersion, adkeys::kDefaultActiveVersion);
    store.setInt(adkeys::kARate, adkeys::kDefaultARate);
}

void KorServer::SetAdsParams() {
    if (auto* object = engine().find("KorAds"))
        if (auto* ads = object->getComponent<KorAds>()) ads->UpdateAdsParams();
}

} // namespace online
