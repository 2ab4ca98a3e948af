// A small car for tuning tests, built from a template file in a test assets folder:
// a root with its data sheet, drivetrain, axles and sound, four wheels, a dashboard,
// an intake and a snorkel mouth, and an "Upgradable" object with the given parts. The
// car's factory wheels are the model "Wheels/stock" (radius 0.30, range [0.28, 0.34]).
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/prefs/EncryptedStore.h"
#include "engine/prefs/PlainStore.h"
#include "tests/support/TestEngine.h"
#include "tuning/Upgradable.h"
#include "tuning/Upgrade.h"

namespace t2test {

struct PartSpec {
    std::string name;
    std::string kind;
    std::vector<std::string> deleteList = {};
    std::vector<std::string> linkedParts = {};
    bool set_from_stock = false;
    std::vector<std::string> effects = {}; // effect component types on the part object
    std::vector<std::string> requireList = {};
    std::vector<nlohmann::json> components = {}; // further components, with their fields
};

using Parts = std::vector<PartSpec>;

class CarFixture {
public:
    // upgradableType lets a test put a recording subclass on the car.
    explicit CarFixture(std::vector<PartSpec> parts, std::string upgradableType = "Upgradable",
                        std::string carName = "Car1");

    // Changes the car's template before it is spawned: the root object's JSON.
    void editCar(const std::function<void(nlohmann::json& root)>& edit);
    // Adds a component entry ({"type": ..., fields}) to the car's root, or changes the
    // fields of the one of that type.
    void setRootComponent(const nlohmann::json& component);
    // Writes a wheel model resource "Wheels/<name>" whose UpgradeWheels has these fields.
    void writeWheelModel(const std::string& name, const nlohmann::json& fields);

    // Builds the car in the current scene and runs one frame, so it starts and loads its parts.
    tuning::Upgradable& spawn();
    // Destroys the car and builds it anew, as the next scene would.
    tuning::Upgradable& respawn();

    engine::Engine& engine() { return eng_->get(); }
    TestEngine& testEngine() { return *eng_; }
    engine::EncryptedStore& store() { return eng_->get().securePrefs(); }
    engine::PlainStore& plain() { return eng_->get().prefs(); }
    tuning::Upgradable& car() { return *car_; }
    engine::GameObject& part(const std::string& name) { return *car_->gameObject().child(name); }
    tuning::Upgrade& record(const std::string& name) { return *part(name).getComponent<tuning::Upgrade>(); }
    int flag(const std::string& part) { return store().getInt(carName_ + "_" + part, 0); }
    std::vector<std::string> installedRecords();

    TestAssets assets;

private:
    std::string carName_;
    nlohmann::json template_;
    std::unique_ptr<TestEngine> eng_;
    engine::GameObject* root_ = nullptr;
    tuning::Upgradable* car_ = nullptr;
};

} // namespace t2test
