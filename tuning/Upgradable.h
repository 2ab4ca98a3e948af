// The tuned car: sits on the car's "Upgradable" object, whose direct children are the
// car's part objects (one per part it can carry, named with the part's key). Restores
// the saved parts when the car starts, installs and removes parts under the kind,
// delete and link rules, keeps the per-car saved flags, and applies each part's
// effects in a fixed order.
#pragma once
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/data/Reflect.h"

namespace presentation {
class DashBoard;
}
namespace tuning {

class Upgrade;
class KorCarDescription;

} // namespace tuning
namespace vehicle {
class Axles;
class CarController;
class CarSound;
class Drivetrain;
} // namespace vehicle

namespace tuning {

class Upgradable : public engine::Component {
public:
    std::string car_name; // prefix of every per-car saved key
    // Nominal figures shown by the garage board (power in hp at powa_rpm, torque in N m at
    // moment_rpm, rev limit); installing never changes them.
    float powa = 0.f, powa_rpm = 0.f, moment = 0.f, moment_rpm = 0.f, max_rpm = 0.f;
    std::string list;                 // captions of the parts installed since the last load, or the stock text
    std::string lang;                 // language read when loading
    int ucount = 0;                   // parts installed by loading, over all loads
    std::string DebugUpgradeName;     // a part installed on every load (testing aid)
    bool useSpacers = false;          // saved option: wheels too big for the arches sit out on spacers, not higher
    bool FactoryMode = false;         // saved option: cars stay as built, no parts are loaded
    bool online = false;              // an online session: the dyno's saved figures are left alone
    bool wheelsInstalled = false;     // a wheel model is mounted (no factory wheels needed)
    std::string installed_wheel_name; // name of that model under "Wheels/"
    // Wheel settings in metres: et pushes the wheels outwards (track offset, per side),
    // front_sh and rear_sh lower each axle (ride-height drop). The last_ values are the
    // ones the wheels carry now, undone before new ones are applied.
    float et = 0.f, front_sh = 0.f, rear_sh = 0.f;
    float last_et = 0.f, last_front_sh = 0.f, last_rear_sh = 0.f;
    // Stock suspension of the front and the rear axle, remembered at start and given
    // back when a suspension part comes off.
    float susp_travel = 0.f, suspension_rate = 0.f, bump_rate = 0.f, rebound_rate = 0.f, fast_bump_factor = 0.f,
          fast_rebound_factor = 0.f;
    float rear_susp_travel = 0.f, rear_suspension_rate = 0.f, rear_bump_rate = 0.f, rear_rebound_rate = 0.f,
          rear_fast_bump_factor = 0.f, rear_fast_rebound_factor = 0.f;
    // Stock headlights, remembered at start when the car has a player controller.
    float light_near_intensity = 0.f, light_far_intensity = 0.f;
    glm::vec4 light_near_color{1.f}, light_far_color{1.f};
    glm::vec3 IntakeLocalPos{0.f}; // stock local position of the engine's air intake
    // The torque curve as built, remembered at start: engine parts place each curve point
    // by its stock revs, so that parts stack the same in any order.
    std::vector<glm::vec2> stock_torque_curve;
    engine::Ref<vehicle::CarController> ac;  // the player controller on the car's root, found at start
    engine::Ref<presentation::DashBoard> ds; // the dashboard on the root's child "DashBoard", found at start

    static void reflect(engine::Fields<Upgradable>& f);

    void start() override;

    void InstallUpgrade(engine::GameObject& obj, bool remotely);
    void UnistallUpgrade(engine::GameObject& obj, bool remotely);
    void UninstallUpgradesKind(const std::string& kind, const std::string& exclude);
    bool IsInstalled(const std::string& upgradeName) const;
    std::string GetUpgradesList() const;
    // Caption of a part as shown for this car: the car's own caption when its part object
    // has custom_caption set, else the catalogue's in the current language.
    std::string GetUpgradeTitle(const std::string& name) const;
    void SetDynoStatusNotMeasured();
    void LoadUpgrades();
    void LoadCarSettings();
    void ApplySettings(float et, float front_sh, float rear_sh);
    void SetTurbo(bool turbo);
    void SetDrossels(bool drossels);

    // Wheels: remembers and mounts the car's wheel model by name.
    void InstallWheels(const std::string& wheelName, bool useSpacers, bool remotely);
    // A wheel part: mounts the model its UpgradeWheels names, or the factory wheels again.
    virtual void InstallWheelPart(engine::GameObject& obj, bool bSetup);
    void LoadWheels();
    void LoadWheelsDefault();

    // Gives the front and rear axle the suspension remembered at start.
    void restoreStockSuspension();
    // The rev limit follows the torque curve: 50 rpm short of its last point. Set after
    // every load, install and removal, so a fitted car and the same car reloaded agree.
    void followTorqueCurve();
    // Position of each point of the drivetrain's torque curve in percent of the curve's
    // last revs, taken on the stock curve while the curve has its stock point count.
    std::vector<float> curvePositions() const;
    // Keeps the near and far beams' intensity and colour of the player's controller.
    void rememberStockHeadlights();

    // The car around this component.
    engine::GameObject& carRoot() const;
    KorCarDescription* description() const;
    vehicle::Drivetrain* drivetrain() const;
    vehicle::Axles* axles() const;
    vehicle::CarSound* sound() const;

    // Effect steps, one per family, each with its flag: set applies, clear reverses.
    // Called in the install and removal orders of applyEffects and removeEffects.
    virtual void InstallShifter(engine::GameObject& obj, bool bSetup);
    virtual void InstallShortGear(engine::GameObject& obj, bool bSetup);
    virtual void InstallMuffler(engine::GameObject& obj, bool bSetup);
    virtual void InstallXenon(engine::GameObject& obj, bool bSetup);
    virtual void InstallBoostGauge(engine::GameObject& obj, bool bSetup);
    virtual void InstallGearbox(engine::GameObject& obj, bool bSetup);
    virtual void InstallAero(engine::GameObject& obj, bool bSetup);
    virtual void InstallUpgradeEngine(engine::GameObject& obj, bool bSetup);
    virtual void InstallLPack(engine::GameObject& obj, bool bSetup);
    virtual void InstallSwitchDash(engine::GameObject& obj, bool bSetup);
    virtual void InstallUpgradeNozzles(engine::GameObject& obj, bool bSetup);
    virtual void InstallPerfomance(engine::GameObject& obj, bool bSetup);
    virtual void InstallECU(engine::GameObject& obj, bool bSetup);
    virtual void InstallUpgradeMaterials(engine::GameObject& obj, bool bSetup);
    virtual void InstallVisibleParts(engine::GameObject& obj, bool bSetup);
    virtual void InstallTacho(engine::GameObject& obj, bool bSetup);
    virtual void InstallSuspension(engine::GameObject& obj, bool bSetup);
    virtual void InstallTurbo(engine::GameObject& obj, bool bSetup);
    virtual void InstallWeightUpgrade(engine::GameObject& obj, bool bSetup);
    virtual void InstallSnorkel(engine::GameObject& obj, bool bSetup);

private:
    void applyEffects(engine::GameObject& obj, const Upgrade& record);
    void removeEffects(engine::GameObject& obj, const Upgrade& record);
    // Removes every installed direct child of that name.
    void removeInstalledNamed(const std::string& name, bool remotely);
    std::string flagKey(const std::string& part) const;
    bool remoteChange_ = false; // the install or removal under way is a remote one
};

} // namespace tuning
