// The component on the root of every wheel model resource under "Wheels/". A tuned
// car mounts a model by creating one instance of the resource and calling SetWheels
// on it: every wheel of the car gets its own copy of the model, scaled to the car's
// wheel radius, with the model's tyres, grip and wheel parameters; then the instance
// goes away.
#pragma once
#include <limits>
#include <string>

#include "engine/core/Component.h"
#include "engine/data/Reflect.h"
#include "vehicle/Tyres.h"

namespace vehicle {
class Wheel;
}

namespace tuning {

class UpgradeWheels : public engine::Component {
public:
    float forwardGripFactor = 1.f;  // factor on the tyres' grip along the wheel
    float sidewaysGripFactor = 1.f; // factor on the tyres' grip across the wheel
    float radius = 0.3f;            // m, the model as built
    float rim_radius = 0.2f;        // m
    float wheel_width = 0.2f;       // m; also the width of a spacer
    // m, range the model may be scaled to; unbounded unless the model says so
    float min_radius = 0.f;
    float max_radius = std::numeric_limits<float>::infinity();
    float wheel_mass = 15.f;                                        // kg
    vehicle::TyreType tiresFront = vehicle::TyreType::TouringFront; // tyre model of the front axle
    vehicle::TyreType tiresRear = vehicle::TyreType::TouringRear;   // and of the rear axle
    float current_radius = 0.f; // set by mounting: the radius the model was scaled to
    bool hide_calipers = false; // the model covers the brake calipers: hide them
    // On a wheel part's object (not on a model resource): the model under "Wheels/" that
    // fitting the part mounts; removing the part mounts the car's factory wheels again.
    std::string model_name;

    static void reflect(engine::Fields<UpgradeWheels>& f);

    // Mounts this model on every wheel of the car whose tuned-car object holds this
    // instance, then destroys the instance.
    void SetWheels(const std::string& model_name, bool useSpacers);
    // Replaces one wheel's model with a new copy of "Wheels/<model_name>". Returns the
    // suspension travel the car needs on top for a model too big for it (0 with spacers).
    float LoadWheelModel(vehicle::Wheel& wheel, const std::string& model_name, bool useSpacers);
    // Lifts the car when the model's radius reaches below the car's origin under this wheel.
    void UpdateHeight(vehicle::Wheel& wheel, const UpgradeWheels& uw);

private:
    float lifted_ = 0.f; // how far this mount has lifted the car so far
};

} // namespace tuning
