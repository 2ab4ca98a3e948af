// The remote settings client: once per run of the game it asks the settings service for
// the ad parameters, keeps them in the encrypted store and has the ad scheduler reload
// them. One instance lives across scene loads; a second one removes itself.
#pragma once
#include "engine/core/Component.h"
#include "engine/core/Sequence.h"
#include "engine/data/Reflect.h"

namespace online {

class KorServer : public engine::Component {
public:
    bool SettingsOK = false; // the request of this run has been started

    void awake() override;

    // Starts the request unless this run already did.
    void GetActiveSettings();
    // The request: GET <online.settings_server>/tamber2/t2settings, then store or defaults.
    engine::Sequence IEGetSettings();
    // "ActiveVersion" = 0 and "ARate" = 50; the other saved values stay.
    void SetDefaultSettings();
    // Has the "KorAds" object's scheduler reload the stored values.
    void SetAdsParams();

    static void reflect(engine::Fields<KorServer>& f) { f("SettingsOK", &KorServer::SettingsOK); }
};

} // namespace online
