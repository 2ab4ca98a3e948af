// The data sheet on a car template's root object.
#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/data/Reflect.h"

namespace tuning {

class KorCarDescription : public engine::Component {
public:
    std::string car_name;              // builds the wheel offset and ride-height keys
    float mass = 1000.f;               // kg; weight parts lower and raise it
    std::string default_wheels;        // factory wheel model under "Wheels/"
    float default_wheel_radius = 0.3f; // metres

    static void reflect(engine::Fields<KorCarDescription>& f) {
        f("car_name", &KorCarDescription::car_name)("mass", &KorCarDescription::mass)(
            "default_wheels", &KorCarDescription::default_wheels)("default_wheel_radius",
                                                                  &KorCarDescription::default_wheel_radius);
    }
};

} // namespace tuning
