// The fixed orders in which a part's effects are applied and reversed, and the
// default effect steps. Some steps are chosen by the part's name or kind, the others
// by the effect components the part object carries.
#include <iterator>

#include "tuning/Upgradable.h"
#include "tuning/Upgrade.h"
#include "tuning/UpgradeEffects.h"
#include "tuning/UpgradeWheels.h"
#include "vehicle/Drivetrain.h"

namespace tuning {

using engine::GameObject;

namespace {

struct Step {
    bool (*when)(const GameObject& obj, const Upgrade& record);
    void (Upgradable::*run)(GameObject& obj, bool bSetup);
};

template <class T>
bool carries(const GameObject& obj, const Upgrade&) {
    return obj.getComponent<T>() != nullptr;
}
bool isShifter(const GameObject& obj, const Upgrade&) { return obj.name == "shifter"; }
bool isShortGear(const GameObject& obj, const Upgrade&) { return obj.name == "shortgear"; }
bool isMuffler(const GameObject&, const Upgrade& r) { return r.kind == "muffler"; }
bool isXenon(const GameObject&, const Upgrade& r) { return r.kind == "xenon"; }
bool isBoostGauge(const GameObject&, const Upgrade& r) { return r.kind == "boost_gauge"; }
bool isSnorkel(const GameObject&, const Upgrade& r) { return r.kind == "snorkel"; }
bool plainGearbox(const GameObject& obj, const Upgrade& r) {
    return obj.name != "shortgear" && carries<UpgradeGearbox>(obj, r);
}

const Step kInstallOrder[] = {
    {isShifter, &Upgradable::InstallShifter},
    {isShortGear, &Upgradable::InstallShortGear},
    {isMuffler, &Upgradable::InstallMuffler},
    {isXenon, &Upgradable::InstallXenon},
    {isBoostGauge, &Upgradable::InstallBoostGauge},
    {plainGearbox, &Upgradable::InstallGearbox},
    {carries<UpgradeAero>, &Upgradable::InstallAero},
    {carries<UpgradeEngine>, &Upgradable::InstallUpgradeEngine},
    {carries<UpgradeLPack>, &Upgradable::InstallLPack},
    {carries<SwitchDash>, &Upgradable::InstallSwitchDash},
    {carries<UpgradeNozzles>, &Upgradable::InstallUpgradeNozzles},
    {carries<NewPerfomance>, &Upgradable::InstallPerfomance},
    {carries<UpgradeECU>, &Upgradable::InstallECU},
    {carries<UpgradeMaterial>, &Upgradable::InstallUpgradeMaterials},
    {carries<UpgradeVisibleParts>, &Upgradable::InstallVisibleParts},
    {carries<UpgradeTacho>, &Upgradable::InstallTacho},
    {carries<UpgradeSuspension>, &Upgradable::InstallSuspension},
    {carries<UpgradeTurbo>, &Upgradable::InstallTurbo},
    {carries<UpgradeWeight>, &Upgradable::InstallWeightUpgrade},
    {isSnorkel, &Upgradable::InstallSnorkel},
    {carries<UpgradeWheels>, &Upgradable::InstallWheelPart},
};

// Not the install order backwards: the snorkel comes back early, the ECU before the
// dashboard, the visible parts late.
const Step kRemovalOrder[] = {
    {isShifter, &Upgradable::InstallShifter},
    {isShortGear, &Upgradable::InstallShortGear},
    {isMuffler, &Upgradable::InstallMuffler},
    {isXenon, &Upgradable::InstallXenon},
    {isBoostGauge, &Upgradable::InstallBoostGauge},
    {isSnorkel, &Upgradable::InstallSnorkel},
    {plainGearbox, &Upgradable::InstallGearbox},
    {carries<UpgradeAero>, &Upgradable::InstallAero},
    {carries<UpgradeEngine>, &Upgradable::InstallUpgradeEngine},
    {carries<UpgradeLPack>, &Upgradable::InstallLPack},
    {carries<UpgradeECU>, &Upgradable::InstallECU},
    {carries<SwitchDash>, &Upgradable::InstallSwitchDash},
    {carries<UpgradeNozzles>, &Upgradable::InstallUpgradeNozzles},
    {carries<NewPerfomance>, &Upgradable::InstallPerfomance},
    {carries<UpgradeMaterial>, &Upgradable::InstallUpgradeMaterials},
    {carries<UpgradeTacho>, &Upgradable::InstallTacho},
    {carries<UpgradeSuspension>, &Upgradable::InstallSuspension},
    {carries<UpgradeTurbo>, &Upgradable::InstallTurbo},
    {carries<UpgradeVisibleParts>, &Upgradable::InstallVisibleParts},
    {carries<UpgradeWeight>, &Upgradable::InstallWeightUpgrade},
    {carries<UpgradeWheels>, &Upgradable::InstallWheelPart},
};

template <class T>
void applyComponent(Upgradable& car, GameObject& obj, bool bSetup) {
    if (T* effect = obj.getComponent<T>()) effect->Apply(car, bSetup);
}

} // namespace

void Upgradable::applyEffects(GameObject& obj, const Upgrade& record) {
    for (const Step& s : kInstallOrder)
        if (s.when(obj, record)) (this->*s.run)(obj, true);
}

void Upgradable::removeEffects(GameObject& obj, const Upgrade& record) {
    for (const Step& s : kRemovalOrder)
        if (s.when(obj, record)) (this->*s.run)(obj, false);
}

void Upgradable::InstallShifter(GameObject&, bool bSetup) {
    if (vehicle::Drivetrain* d = drivetrain()) d->shiftTime = bSetup ? d->shiftTime / 5.f : d->shiftTime * 5.f;
}

void Upgradable::InstallShortGear(GameObject& obj, bool bSetup) {
    if (obj.getComponent<UpgradeGearbox>()) {
        InstallGearbox(obj, bSetup);
        return;
    }
    if (vehicle::Drivetrain* d = drivetrain())
        d->finalDriveRatio = bSetup ? d->finalDriveRatio * 1.25f : d->finalDriveRatio / 1.25f;
}

void Upgradable::InstallSnorkel(GameObject&, bool bSetup) {
    GameObject& root = carRoot();
    GameObject* intake = root.child("Intake");
    if (!intake) return;
    if (!bSetup) {
        intake->transform.localPosition = IntakeLocalPos;
    } else if (GameObject* mouth = root.child("SnorkelIntake")) {
        intake->transform.localPosition = mouth->transform.localPosition;
    }
}

// Chosen by kind: a muffler part without the component still silences the exhaust on removal.
void Upgradable::InstallMuffler(GameObject& o, bool b) {
    UpgradeMuffler::InstallExhaust(*this, o.getComponent<UpgradeMuffler>(), b);
}
// Chosen by kind as well: removing such a part restores the lamps or clears the gauge
// with or without its component.
void Upgradable::InstallXenon(GameObject& o, bool b) {
    UpgradeXenon::InstallXenon(*this, o.getComponent<UpgradeXenon>(), b);
}
void Upgradable::InstallBoostGauge(GameObject& o, bool b) {
    UpgradeBoostGauge::InstallBoostGauge(*this, o.getComponent<UpgradeBoostGauge>(), b);
}
void Upgradable::InstallGearbox(GameObject& o, bool b) { applyComponent<UpgradeGearbox>(*this, o, b); }
void Upgradable::InstallAero(GameObject& o, bool b) { applyComponent<UpgradeAero>(*this, o, b); }
void Upgradable::InstallUpgradeEngine(GameObject& o, bool b) { applyComponent<UpgradeEngine>(*this, o, b); }
void Upgradable::InstallLPack(GameObject& o, bool b) { applyComponent<UpgradeLPack>(*this, o, b); }
void Upgradable::InstallSwitchDash(GameObject& o, bool b) { applyComponent<SwitchDash>(*this, o, b); }
void Upgradable::InstallUpgradeNozzles(GameObject& o, bool b) { applyComponent<UpgradeNozzles>(*this, o, b); }
void Upgradable::InstallPerfomance(GameObject& o, bool b) { applyComponent<NewPerfomance>(*this, o, b); }
void Upgradable::InstallECU(GameObject& o, bool b) { applyComponent<UpgradeECU>(*this, o, b); }
void Upgradable::InstallUpgradeMaterials(GameObject& o, bool b) { applyComponent<UpgradeMaterial>(*this, o, b); }
void Upgradable::InstallVisibleParts(GameObject& o, bool b) { applyComponent<UpgradeVisibleParts>(*this, o, b); }
void Upgradable::InstallTacho(GameObject& o, bool b) { applyComponent<UpgradeTacho>(*this, o, b); }
void Upgradable::InstallSuspension(GameObject& o, bool b) { applyComponent<UpgradeSuspension>(*this, o, b); }
void Upgradable::InstallTurbo(GameObject& o, bool b) { applyComponent<UpgradeTurbo>(*this, o, b); }
void Upgradable::InstallWeightUpgrade(GameObject& o, bool b) { applyComponent<UpgradeWeight>(*this, o, b); }

} // namespace tuning
