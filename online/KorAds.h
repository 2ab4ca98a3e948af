// The ad scheduler on the scene object "KorAds". For now a stand-in without an ad
// network: it lives across scene loads, asks the settings client for the remote ad
// values when it starts and keeps them, and PossibleAdShow (called when the player
// leaves a drive) only notes the call in the log.
#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/data/Reflect.h"
#include "online/KorServer.h"

class KorAds : public engine::Component {
public:
    int ARate = 50;                // threshold of the chance ad on leaving a drive
    int AVRate = 50;               // remote values, kept for the ad network to come
    std::string AVRuCaption;       // remote: the ad's caption in Russian
    std::string AVEnCaption;       // and in English
    std::string AVLink;            // remote: the address the ad opens
    bool has_as = false;           // saved: ads only where the running ad task asks for one
    engine::Ref<KorServer> server; // set in the scene

    void awake() override; // keeps one instance across scenes, reads the saved values
    void start() override; // asks the settings client for the remote values

    // Maybe shows an ad as the player leaves a drive; here it logs "KorAds.PossibleAdShow".
    void PossibleAdShow();
    void GetActiveSettings();
    // Reloads ARate, AVRate (fallback 50) and the captions and link (fallback empty).
    void UpdateAdsParams();

    static void reflect(engine::Fields<KorAds>& f) { f("server", &KorAds::server); }
};
