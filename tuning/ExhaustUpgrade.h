// Exhaust parts: the sound of the exhaust and how loud the player hears it.
#pragma once
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/data/Reflect.h"
#include "tuning/UpgradeEffect.h"

class UpgradeMuffler : public UpgradeEffect {
public:
    engine::Ref<engine::GameObject> sound; // object carrying the exhaust audio source
    float sound_volume = 0.f;

    static void reflect(engine::Fields<UpgradeMuffler>& f) {
        f("sound", &UpgradeMuffler::sound)("sound_volume", &UpgradeMuffler::sound_volume);
    }
    void Apply(Upgradable& car, bool bSetup) override { InstallExhaust(car, this, bSetup); }

    // The exhaust step of every part of kind "muffler": applying needs the part's
    // muffler component, removing silences the exhaust with or without one.
    static void InstallExhaust(Upgradable& car, const UpgradeMuffler* part, bool bSetup);
};
