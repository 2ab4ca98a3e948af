// The panel's calls into other rooms: the screen fader, the ad scheduler and the
// tow truck, kept in one place.
#include "controls/Control.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "modes/GameControl.h"
#include "online/KorAds.h"
#include "ui/FaderUI.h"

void Control::ExitGame() {
    engine::GameObject* faderObject = engine().find("Fader");
    if (FaderUI* fader = faderObject ? faderObject->getComponent<FaderUI>() : nullptr) {
        fader->FadeOut("menu");
    } else {
        // Leaving must work even in a scene without its fader.
        engine::logWarning("Control.ExitGame: no \"Fader\", loading the menu at once");
        engine().loadScene("menu");
    }
    engine::GameObject* adsObject = engine().find("KorAds");
    if (KorAds* ads = adsObject ? adsObject->getComponent<KorAds>() : nullptr) ads->PossibleAdShow();
    else engine::logWarning("Control.ExitGame: no \"KorAds\", no ad");
}

void Control::Evacuate() {
    engine::log("Control.Evacuate");
    if (hide_evacuator_message > 0) StartEvacuateAdwareTask();
    // The offer's message box comes with the tow-truck offer itself.
}

void Control::StartEvacuateAdwareTask() {
    engine::log("Control.StartEvacuateAdwareTask");
    engine::GameObject* adsObject = engine().find("KorAds");
    KorAds* ads = adsObject ? adsObject->getComponent<KorAds>() : nullptr;
    if (!gc) InitAx();
    if (ads && ads->has_as && gc) {
        gc->RestorePlayer(); // ads switched off: the tow truck is free
        return;
    }
    // The paid tow (one rewarded video) arrives with the ad network.
}
