#include "tuning/ExhaustUpgrade.h"

#include "tuning/Upgradable.h"
#include "vehicle/CarController.h"
#include "vehicle/CarSound.h"

namespace tuning {

void UpgradeMuffler::InstallExhaust(Upgradable& car, UpgradeMuffler* part, bool bSetup) {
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
            part->old_vol_out_car = ac->muffler_vol_out_car;
            part->old_vol_in_car = ac->muffler_vol_in_car;
            part->stored_ = true;
            ac->muffler_vol_out_car = part->sound_volume;
            ac->muffler_vol_in_car = part->sound_volume * 0.5f;
            ac->CheckMufflerVolume();
        }
        return;
    }
    if (ac && part && part->stored_) {
        ac->muffler_vol_out_car = part->old_vol_out_car;
        ac->muffler_vol_in_car = part->old_vol_in_car;
    }
    if (ac) ac->CheckMufflerVolume();
    if (s) {
        // Also when no exhaust source was ever set; silent after the re-evaluation too,
        // as the car was before any exhaust part (no source, no level).
        s->exhaustPlaying = false;
        s->exhaustSource.reset();
        s->exhaustVolume = 0.f;
    }
}

} // namespace tuning
