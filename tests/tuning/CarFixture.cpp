/*
 * Turns a list of part specs into a complete car template in JSON, writes it with a stock wheel
 * model into the test's assets, and starts an engine on that folder. The template is also kept in
 * memory: edits change that copy and rewrite the whole file, so they add up and take effect at the
 * next build. Spawning sets the car pointers that the accessors dereference, so it has to come
 * before any use of the car or its parts.
 */
#include "tests/tuning/CarFixture.h"

#include "engine/core/Engine.h"

namespace t2test {

CarFixture::CarFixture(std::vector<PartSpec> parts, std::string upgradableType, std::string carName)
    : carName_(std::move(carName)) {
    // An explicit array, so that a car without parts gets an empty children list instead of null.
    nlohmann::json partObjects = nlohmann::json::array();
    for (auto& p : parts) {
        nlohmann::json comps = nlohmann::json::array();
        // The Upgrade entry goes in first; the requireList line below and the tests that patch a
        // template reach it by index 0.
        comps.push_back({{"type", "Upgrade"},
                         {"kind", p.kind},
                         {"deleteList", p.deleteList},
                         {"linkedParts", p.linkedParts},
                         {"set_from_stock", p.set_from_stock}});
        comps[0]["requireList"] = p.requireList;
        for (auto& e : p.effects) comps.push_back({{"type", e}});
        for (auto& c : p.components) comps.push_back(c);
        partObjects.push_back({{"name", p.name}, {"components", comps}});
    }
    auto axle = [](const char* l, const char* r, float travel) {
        return nlohmann::json{{"leftWheel", l},          {"rightWheel", r},         {"suspensionTravel", travel},
                              {"suspensionRate", 25000}, {"bumpRate", 2000},        {"reboundRate", 2500},
                              {"fastBumpFactor", 0.4},   {"fastReboundFactor", 0.5}};
    };
    // The JSON library reads a braced list of pairs that start with a string as an object, so an
    // extra pair of braces is what makes a one-element array: {{{"type", "Wheel"}}} is an array
    // holding one object. The torque curve's pairs start with numbers and stay arrays.
    nlohmann::json car = {
        {"object",
         {{"name", carName_},
          {"components",
           {{{"type", "KorCarDescription"}, {"car_name", carName_}, {"mass", 1000}, {"default_wheels", "stock"}},
            {{"type", "Drivetrain"},
             {"finalDriveRatio", 4.1},
             {"shiftTime", 0.3},
             {"torqueCurve", {{1000, 80}, {4000, 120}, {6200, 90}}}},
            {{"type", "CarSound"}},
            {{"type", "Axles"},
             {"frontAxle", axle("WheelFL", "WheelFR", 0.2f)},
             {"rearAxle", axle("WheelRL", "WheelRR", 0.22f)}}}},
          {"children",
           {{{"name", "WheelFL"}, {"position", {-0.7, 0.0, 1.2}}, {"components", {{{"type", "Wheel"}}}}},
            {{"name", "WheelFR"}, {"position", {0.7, 0.0, 1.2}}, {"components", {{{"type", "Wheel"}}}}},
            {{"name", "WheelRL"}, {"position", {-0.7, 0.0, -1.2}}, {"components", {{{"type", "Wheel"}}}}},
            {{"name", "WheelRR"}, {"position", {0.7, 0.0, -1.2}}, {"components", {{{"type", "Wheel"}}}}},
            {{"name", "DashBoard"}},
            {{"name", "Intake"}, {"position", {0.2, 0.3, 1.4}}},
            {{"name", "SnorkelIntake"}, {"position", {0.8, 1.2, 1.0}}},
            {{"name", "Upgradable"},
             {"components", {{{"type", upgradableType}, {"car_name", carName_}}}},
             {"children", partObjects}}}}}}};
    template_ = car;
    assets.writeResource("TestCar", template_);
    writeWheelModel("stock", {{"radius", 0.3}, {"min_radius", 0.28}, {"max_radius", 0.34}});
    eng_ = std::make_unique<TestEngine>(assets.path());
}

void CarFixture::editCar(const std::function<void(nlohmann::json& root)>& edit) {
    edit(template_["object"]);
    assets.writeResource("TestCar", template_);
}

void CarFixture::setRootComponent(const nlohmann::json& component) {
    editCar([&](nlohmann::json& root) {
        for (auto& c : root["components"])
            if (c["type"] == component["type"]) {
                // Fields the caller does not name keep their values, but a nested object such as
                // frontAxle is replaced whole. The return leaves just the lambda, so editCar still
                // writes the file.
                c.update(component);
                return;
            }
        root["components"].push_back(component);
    });
}

void CarFixture::writeWheelModel(const std::string& name, const nlohmann::json& fields) {
    nlohmann::json wheels = fields;
    wheels["type"] = "UpgradeWheels";
    nlohmann::json model = {{"name", name},
                            {"components", nlohmann::json::array({wheels})},
                            {"children", nlohmann::json::array({{{"name", "rim"}}})}};
    assets.writeResource("Wheels/" + name, {{"object", model}});
}

tuning::Upgradable& CarFixture::spawn() {
    root_ = eng_->get().instantiate("TestCar");
    if (!root_) throw std::runtime_error("test car did not build");
    eng_->frames(1);
    car_ = root_->find("Upgradable")->getComponent<tuning::Upgradable>();
    return *car_;
}

tuning::Upgradable& CarFixture::respawn() {
    // The frame after this gives the destroyed car time to leave the scene before its successor is
    // built.
    if (root_) eng_->get().destroy(root_);
    eng_->frames(1);
    return spawn();
}

// Reads the live records, not the saved flags, which can differ after a remote change. Names come
// in the order of the car's children, not in the order of installation.
std::vector<std::string> CarFixture::installedRecords() {
    std::vector<std::string> out;
    for (auto& c : car_->gameObject().children())
        if (auto* r = c->getComponent<tuning::Upgrade>(); r && r->installed) out.push_back(c->name);
    return out;
}

} // namespace t2test
