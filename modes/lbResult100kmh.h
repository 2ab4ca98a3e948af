// The best-time label of the test ground: "My time: 07.45" when the saved best 0-100 time
// still matches its check copy, "My time: no result yet" when there is none or it was edited.
#pragma once
#include <string>

#include "engine/core/Component.h"
#include "engine/data/Reflect.h"

namespace modes {

class lbResult100kmh : public engine::Component {
public:
    float result_100m = 0.f;  // the saved best as read on creation
    float result_check = 0.f; // its saved check copy

    void awake() override; // reads the saved values
    void start() override; // writes the text in the saved language

    void SetText(const std::string& newText);

    static void reflect(engine::Fields<lbResult100kmh>&) {}
};

} // namespace modes
