// Exhaust parts: the sound of the exhaust and how loud the player hears it.
#pragma once
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/data/Reflect.h"
#include "tuning/UpgradeEffect.h"

namespace tuning {

class UpgradeMuffler : public UpgradeEffect {
public:
    engine::Ref<engine::GameObject> sound; // object carrying the exhaust audio source
    float sound_volume = 0.f;              // exhaust volume outside the car; inside it plays at half
    // Stored on apply: the player controller's exhaust volumes outside and inside the car.
    float old_vol_out_car = 0.f, old_vol_in_car = 0.f;

    static void reflect(engine::Fields<UpgradeMuffler>& f) {
        f("sound", &UpgradeMuffler::sound)("sound_volume", &UpgradeMuffler::sound_volume)(
            "old_vol_out_car", &UpgradeMuffler::old_vol_out_car)("old_vol_in_car", &UpgradeMuffler::old_vol_in_car);
    }
    void Apply(Upgradable& car, bool bSetup) override { InstallExhaust(car, this, bSetup); }

    // The exhaust step of every part of kind "muffler": applying needs the part's
    // muffler component, removing silences the exhaust with or without one and gives
    // the controller back the volumes the apply replaced.
    static void InstallExhaust(Upgradable& car, UpgradeMuffler* part, bool bSetup);

private:
    bool stored_ = false;
};

} // namespace tuning
