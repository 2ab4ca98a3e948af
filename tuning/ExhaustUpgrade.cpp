#include "tuning/ExhaustUpgrade.h"

#include "tuning/Upgradable.h"
#include "vehicle/CarController.h"
#include "vehicle/CarSound.h"

void UpgradeMuffler::InstallExhaust(Upgradable& car, const UpgradeMuffler* part, bool bSetup) {
    vehicle::CarSound* s = car.sound();
    vehicle::CarController* ac = car.ac.get();
    if (bSetup) {
        if (!part) return;
        if (s) {
            s->exhaustSource = part->sound.get();
            s->exhaustVolume = part->sound_volume;
            s->exhaustPlaying = s->exhaustSource.get() != nullptr;
        }
        if (ac) {
            ac->muffler_vol_out_car = part->sound_volume;
            ac->muffler_vol_in_car = part->sound_volume * 0.5f;
        }
    } else if (s) {
        // Also when no exhaust source was ever set.
        s->exhaustPlaying = false;
        s->exhaustSource.reset();
        s->exhaustVolume = 0.f;
    }
    if (ac) ac->CheckMufflerVolume();
}
