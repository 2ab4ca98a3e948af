// Effect components a part object may carry next to its record. The tuned car calls
// each one's Apply in a fixed order: set applies the effect, clear reverses it, from
// values the effect stored when it applied or the car remembered when it started.
// Each family fills in its fields and Apply with the part of the car it changes.
#pragma once
#include "engine/core/Component.h"

class Upgradable;

class UpgradeEffect : public engine::Component {
public:
    virtual void Apply(Upgradable& car, bool bSetup) {}
};

// Engine and drivetrain.
class UpgradeGearbox : public UpgradeEffect {};
class UpgradeMuffler : public UpgradeEffect {};
class UpgradeEngine : public UpgradeEffect {};
class UpgradeLPack : public UpgradeEffect {};
class UpgradeNozzles : public UpgradeEffect {};
class NewPerfomance : public UpgradeEffect {};
class UpgradeECU : public UpgradeEffect {};
class UpgradeTurbo : public UpgradeEffect {};
class UpgradeWeight : public UpgradeEffect {};
// Chassis.
class UpgradeAero : public UpgradeEffect {};
class UpgradeSuspension : public UpgradeEffect {};
// Lights, gauges and looks.
class UpgradeXenon : public UpgradeEffect {};
class UpgradeBoostGauge : public UpgradeEffect {};
class SwitchDash : public UpgradeEffect {};
class UpgradeMaterial : public UpgradeEffect {};
class UpgradeVisibleParts : public UpgradeEffect {};
class UpgradeTacho : public UpgradeEffect {};
