#include "tuning/Upgradable.h"

#include "catalogue/SavedKeys.h"
#include "catalogue/T2.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/prefs/EncryptedStore.h"
#include "engine/prefs/PlainStore.h"
#include "engine/render/RenderComponents.h"
#include "presentation/DashBoard.h"
#include "presentation/HeadLamps.h"
#include "tuning/KorCarDescription.h"
#include "tuning/Upgrade.h"
#include "tuning/UpgradeEffects.h"
#include "tuning/UpgradeWheels.h"
#include "vehicle/Axles.h"
#include "vehicle/CarController.h"
#include "vehicle/CarSound.h"
#include "vehicle/Drivetrain.h"

namespace tuning {

using engine::GameObject;

void Upgradable::reflect(engine::Fields<Upgradable>& f) {
    using U = Upgradable;
    f("car_name", &U::car_name)("powa", &U::powa)("powa_rpm", &U::powa_rpm)("moment", &U::moment)(
        "moment_rpm", &U::moment_rpm)("max_rpm", &U::max_rpm)("list", &U::list)("lang", &U::lang)("ucount", &U::ucount)(
        "DebugUpgradeName", &U::DebugUpgradeName)("useSpacers", &U::useSpacers)("FactoryMode", &U::FactoryMode)(
        "online", &U::online)("wheelsInstalled", &U::wheelsInstalled)("installed_wheel_name", &U::installed_wheel_name)(
        "et", &U::et)("front_sh", &U::front_sh)("rear_sh", &U::rear_sh)("last_et", &U::last_et)(
        "last_front_sh", &U::last_front_sh)("last_rear_sh", &U::last_rear_sh)("susp_travel", &U::susp_travel)(
        "suspension_rate", &U::suspension_rate)("bump_rate", &U::bump_rate)("rebound_rate", &U::rebound_rate)(
        "fast_bump_factor", &U::fast_bump_factor)("fast_rebound_factor", &U::fast_rebound_factor)(
        "rear_susp_travel", &U::rear_susp_travel)("rear_suspension_rate", &U::rear_suspension_rate)(
        "rear_bump_rate", &U::rear_bump_rate)("rear_rebound_rate", &U::rear_rebound_rate)(
        "rear_fast_bump_factor", &U::rear_fast_bump_factor)("rear_fast_rebound_factor", &U::rear_fast_rebound_factor)(
        "light_near_intensity", &U::light_near_intensity)("light_far_intensity", &U::light_far_intensity)(
        "light_near_color", &U::light_near_color)("light_far_color", &U::light_far_color)(
        "IntakeLocalPos", &U::IntakeLocalPos)("stock_torque_curve", &U::stock_torque_curve)("ac", &U::ac);
}

// --- the car around this component ---------------------------------------------

GameObject& Upgradable::carRoot() const {
    GameObject* o = &gameObject();
    for (GameObject* p = o; p; p = p->parent())
        if (p->getComponent<KorCarDescription>()) return *p;
    while (o->parent()) o = o->parent();
    return *o;
}

KorCarDescription* Upgradable::description() const { return carRoot().getComponent<KorCarDescription>(); }
vehicle::Drivetrain* Upgradable::drivetrain() const {
    return carRoot().getComponentInChildren<vehicle::Drivetrain>(true);
}
vehicle::Axles* Upgradable::axles() const { return carRoot().getComponentInChildren<vehicle::Axles>(true); }
vehicle::CarSound* Upgradable::sound() const { return carRoot().getComponent<vehicle::CarSound>(); }

std::string Upgradable::flagKey(const std::string& part) const { return keys::partFlag(car_name, part); }

// --- start and loading -----------------------------------------------------------

void Upgradable::start() {
    engine::log("Upgradable.Start");
    auto& store = engine().securePrefs();
    FactoryMode = store.getBool(keys::kFactoryMode, false);
    useSpacers = catalogue::GetOption(store, keys::kUseSpacers, 0);
    if (FactoryMode) {
        if (!wheelsInstalled) LoadWheelsDefault();
        return;
    }
    online = catalogue::T2::IsOnline();

    GameObject& root = carRoot();
    ac = root.getComponent<vehicle::CarController>(); // none on a car shown in a menu
    GameObject* dash = root.child("DashBoard");
    ds = dash ? dash->getComponent<presentation::DashBoard>() : nullptr;
    if (!ds)
        engine::logWarning("Upgradable.Start: car '" + car_name + "' has no DashBoard; its gauge parts do nothing");

    if (vehicle::Axles* a = axles()) {
        const vehicle::Axle& front = a->frontAxle;
        susp_travel = front.suspensionTravel;
        suspension_rate = front.suspensionRate;
        bump_rate = front.bumpRate;
        rebound_rate = front.reboundRate;
        fast_bump_factor = front.fastBumpFactor;
        fast_rebound_factor = front.fastReboundFactor;
        // The rear axle's own, so that removing a suspension part does not give it the front's.
        const vehicle::Axle& rear = a->rearAxle;
        rear_susp_travel = rear.suspensionTravel;
        rear_suspension_rate = rear.suspensionRate;
        rear_bump_rate = rear.bumpRate;
        rear_rebound_rate = rear.reboundRate;
        rear_fast_bump_factor = rear.fastBumpFactor;
        rear_fast_rebound_factor = rear.fastReboundFactor;
    }
    rememberStockHeadlights();
    if (GameObject* intake = root.child("Intake")) IntakeLocalPos = intake->transform.localPosition;
    if (vehicle::Drivetrain* d = drivetrain()) stock_torque_curve = d->torqueCurve;

    LoadUpgrades();
    LoadCarSettings();
}

void Upgradable::rememberStockHeadlights() {
    const presentation::HeadLamps* lamps = carRoot().getComponent<presentation::HeadLamps>();
    if (!lamps) return; // a car without headlights
    auto remember = [](GameObject* lamp, float& intensity, glm::vec4& colour) {
        const engine::Light* light = lamp ? lamp->getComponent<engine::Light>() : nullptr;
        if (!light) return;
        intensity = light->intensity;
        colour = glm::vec4(light->color, 1.f);
    };
    remember(lamps->Spotlight.get(), light_near_intensity, light_near_color);
    remember(lamps->SpotlightFar.get(), light_far_intensity, light_far_color);
}

void Upgradable::LoadUpgrades() {
    engine::log("LoadUpgrades.1");
    if (FactoryMode) return;
    engine::log("LoadUpgrades.2");
    lang = engine().prefs().getString(keys::kLang, "RU");
    list.clear();

    auto& store = engine().securePrefs();
    GameObject& self = gameObject();
    for (size_t i = 0; i < self.childCount(); ++i) {
        GameObject& child = *self.child(i);
        if (child.destroyPending()) continue; // a wheel model on its way out after mounting
        const Upgrade* record = child.getComponent<Upgrade>();
        const bool wanted = (record && record->set_from_stock) || store.getInt(flagKey(child.name), 0) == 1 ||
                            child.name == DebugUpgradeName;
        if (!wanted) continue;
        if (!record) {
            // A child that is no part object cannot be installed, whatever was saved for it.
            engine::logWarning("LoadUpgrades: '" + child.name + "' on " + car_name + " has no part record; skipped");
            continue;
        }
        InstallUpgrade(child, false);
        ++ucount;
    }
    if (ucount == 0) {
        if (lang == "EN") list = "full stock";
        else if (lang == "RU") list = "полный сток";
    }

    LoadWheels();
    if (vehicle::CarSound* s = sound()) s->highRevVolume = 0.f;
    followTorqueCurve();
}

void Upgradable::followTorqueCurve() {
    vehicle::Drivetrain* d = drivetrain();
    if (d && !d->torqueCurve.empty()) d->revLimit = d->curveEndRpm() - 50.f;
}

std::vector<float> Upgradable::curvePositions() const {
    std::vector<float> out;
    const vehicle::Drivetrain* d = drivetrain();
    if (!d) return out;
    // A replaced curve with other points has no stock revs to go by: its own revs count.
    const bool stock = stock_torque_curve.size() == d->torqueCurve.size();
    const std::vector<glm::vec2>& curve = stock ? stock_torque_curve : d->torqueCurve;
    const float end = curve.empty() ? 0.f : curve.back().x;
    for (const glm::vec2& p : curve) out.push_back(end > 0.f ? p.x * 100.f / end : 0.f);
    return out;
}

void Upgradable::LoadCarSettings() {
    const KorCarDescription* desc = description();
    if (!desc) {
        engine::logWarning("LoadCarSettings: car '" + car_name + "' has no KorCarDescription");
        return;
    }
    auto& store = engine().securePrefs();
    const float newEt = store.getFloat(keys::wheelOffset(desc->car_name), 0.f) * 0.01f;
    const float newFront = store.getFloat(keys::frontRideHeight(desc->car_name), 0.f) * 0.01f;
    const float newRear = store.getFloat(keys::rearRideHeight(desc->car_name), 0.f) * 0.01f;
    ApplySettings(newEt, newFront, newRear);
    last_et = newEt;
    last_front_sh = newFront;
    last_rear_sh = newRear;
}

namespace {
float sideOf(float x) { return x > 0.f ? 1.f : (x < 0.f ? -1.f : 0.f); }
} // namespace

void Upgradable::ApplySettings(float newEt, float newFront, float newRear) {
    et = newEt;
    front_sh = newFront;
    rear_sh = newRear;
    vehicle::Axles* a = axles();
    if (!a) return;
    for (vehicle::Wheel* wheel : a->allWheels()) {
        glm::vec3& p = wheel->gameObject().transform.localPosition;
        const bool front = wheel->isFront();
        p.x -= last_et * sideOf(p.x); // undo the previous offset
        p.x += sideOf(p.x) * newEt;
        p.y += front ? last_front_sh : last_rear_sh;
        p.y -= front ? newFront : newRear;
    }
}

void Upgradable::restoreStockSuspension() {
    vehicle::Axles* a = axles();
    if (!a) return;
    auto set = [](vehicle::Axle& axle, float travel, float rate, float bump, float rebound, float fastBump,
                  float fastRebound) {
        axle.suspensionRate = rate;
        axle.suspensionTravel = travel;
        axle.fastBumpFactor = fastBump;
        axle.fastReboundFactor = fastRebound;
        axle.bumpRate = bump;
        axle.reboundRate = rebound;
    };
    set(a->frontAxle, susp_travel, suspension_rate, bump_rate, rebound_rate, fast_bump_factor, fast_rebound_factor);
    set(a->rearAxle, rear_susp_travel, rear_suspension_rate, rear_bump_rate, rear_rebound_rate, rear_fast_bump_factor,
        rear_fast_rebound_factor);
}

// --- install and removal ---------------------------------------------------------

std::string Upgradable::GetUpgradeTitle(const std::string& name) const {
    if (const GameObject* part = gameObject().child(name)) {
        const Upgrade* record = part->getComponent<Upgrade>();
        if (record && record->custom_caption) return catalogue::T2::LangStr(record->cap_eng, record->cap_rus);
    }
    return catalogue::T2::GetUpgradeInfo(name, catalogue::T2::english() ? "EN" : "RU");
}

void Upgradable::InstallUpgrade(GameObject& obj, bool remotely) {
    Upgrade* record = obj.getComponent<Upgrade>();
    if (!record) {
        engine::logWarning("InstallUpgrade: '" + obj.name + "' has no part record");
        return;
    }
    if (!remotely) {
        UninstallUpgradesKind(record->kind, obj.name);
        auto& store = engine().securePrefs();
        store.setBool(keys::partEverInstalled(car_name, obj.name), true);
        store.setInt(flagKey(obj.name), 1);
        store.save();
    }
    list += "\n" + GetUpgradeTitle(obj.name);
    for (const std::string& name : record->deleteList) removeInstalledNamed(name, remotely);
    const bool outer = remoteChange_;
    remoteChange_ = remotely;
    applyEffects(obj, *record);
    remoteChange_ = outer;
    if (obj.name.find("turbo") != std::string::npos) SetTurbo(true);
    if (obj.name.find("dudki") != std::string::npos) SetDrossels(true);
    record->installed = true;
    followTorqueCurve();
}

void Upgradable::UnistallUpgrade(GameObject& obj, bool remotely) {
    Upgrade* record = obj.getComponent<Upgrade>();
    if (!record || !record->installed) return;
    if (!remotely) {
        auto& store = engine().securePrefs();
        store.setInt(flagKey(obj.name), 0);
        store.save();
    }
    // Marked first, so that parts linked to each other end after one visit each.
    record->installed = false;
    for (const std::string& name : record->linkedParts) removeInstalledNamed(name, remotely);
    const bool outer = remoteChange_;
    remoteChange_ = remotely;
    removeEffects(obj, *record);
    remoteChange_ = outer;
    if (obj.name.find("turbo") != std::string::npos) SetTurbo(false);
    if (obj.name.find("dudki") != std::string::npos) SetDrossels(false);
    followTorqueCurve();
}

void Upgradable::removeInstalledNamed(const std::string& name, bool remotely) {
    GameObject& self = gameObject();
    for (size_t i = 0; i < self.childCount(); ++i) {
        GameObject& child = *self.child(i);
        if (child.name != name) continue;
        Upgrade* record = child.getComponent<Upgrade>();
        if (!record || !record->installed) continue;
        UnistallUpgrade(child, remotely);
        record->installed = false;
    }
}

void Upgradable::UninstallUpgradesKind(const std::string& kind, const std::string& exclude) {
    auto& store = engine().securePrefs();
    GameObject& self = gameObject();
    for (size_t i = 0; i < self.childCount(); ++i) {
        GameObject& child = *self.child(i);
        if (child.name == exclude || store.getInt(flagKey(child.name), 0) != 1) continue;
        const Upgrade* record = child.getComponent<Upgrade>();
        if (record && record->kind == kind) UnistallUpgrade(child, false);
    }
}

bool Upgradable::IsInstalled(const std::string& upgradeName) const {
    return engine().securePrefs().getInt(flagKey(upgradeName), 0) == 1;
}

std::string Upgradable::GetUpgradesList() const {
    std::string out;
    const GameObject& self = gameObject();
    for (size_t i = 0; i < self.childCount(); ++i) {
        const GameObject& child = *self.child(i);
        const Upgrade* record = child.getComponent<Upgrade>();
        if (record && record->installed) out += "\n" + GetUpgradeTitle(child.name);
    }
    return out.empty() ? catalogue::T2::LangStr("Full stock", "Полный сток") : out;
}

void Upgradable::SetDynoStatusNotMeasured() {
    if (online) return;
    auto& store = engine().securePrefs();
    for (const char* q : keys::kDynoQuantities) store.setInt(keys::dyno(car_name, q), -1);
}

void Upgradable::SetTurbo(bool turbo) {
    if (vehicle::CarSound* s = sound()) s->turbo = turbo;
}

void Upgradable::SetDrossels(bool drossels) {
    if (vehicle::CarSound* s = sound()) s->drossels = drossels;
}

// --- wheels ------------------------------------------------------------------------

namespace {
// A saved name of one character or none stands for the factory wheels.
std::string wheelModelName(const std::string& name, const KorCarDescription* desc) {
    return name.size() > 1 ? name : (desc ? desc->default_wheels : std::string());
}
} // namespace

void Upgradable::InstallWheels(const std::string& wheelName, bool spacers, bool remotely) {
    const std::string name = wheelModelName(wheelName, description());
    GameObject* instance = engine().instantiate("Wheels/" + name, &gameObject());
    UpgradeWheels* model = instance ? instance->getComponent<UpgradeWheels>() : nullptr;
    if (!model) {
        // Nothing mounted, so nothing is remembered either.
        engine::logError("InstallWheels: no wheel model 'Wheels/" + name + "' for " + car_name);
        if (instance) engine().destroy(instance);
        return;
    }
    model->SetWheels(name, spacers);
    wheelsInstalled = true;
    installed_wheel_name = name;
    if (!remotely) {
        auto& store = engine().securePrefs();
        store.setString(keys::wheels(car_name), name);
        store.setInt(keys::wheelModelUsed(car_name, name), 1);
    }
}

void Upgradable::LoadWheels() {
    const KorCarDescription* desc = description();
    const std::string name =
        engine().securePrefs().getString(keys::wheels(car_name), desc ? desc->default_wheels : std::string());
    if (wheelsInstalled) return;
    InstallWheels(name, useSpacers, false);
}

void Upgradable::InstallWheelPart(GameObject& obj, bool bSetup) {
    const UpgradeWheels* part = obj.getComponent<UpgradeWheels>();
    if (!part) return;
    const KorCarDescription* desc = description();
    // Removal puts the factory wheels back.
    const std::string name = bSetup ? part->model_name : (desc ? desc->default_wheels : std::string());
    InstallWheels(name, useSpacers, remoteChange_);
    // The part's flag is already on disk; the wheel choice goes with it, or a process
    // killed now would bring back wheels the part no longer stands for.
    if (!remoteChange_) engine().securePrefs().save();
}

void Upgradable::LoadWheelsDefault() {
    const KorCarDescription* desc = description();
    const std::string name = desc ? desc->default_wheels : std::string();
    if (wheelsInstalled) return;
    InstallWheels(name, useSpacers, false);
}

} // namespace tuning
