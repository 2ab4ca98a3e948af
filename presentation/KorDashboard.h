// A digital tachometer of lit segments with a marker moving along its scale, and two
// read-outs for boost and engine speed. Some cars carry it beside their needles.
#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/data/Reflect.h"
#include "engine/widgets/TextMesh.h"

namespace vehicle {
class Drivetrain;
}

namespace presentation {

class KorDashboard : public engine::Component {
public:
    engine::Ref<vehicle::Drivetrain> dt;                            // the car's drivetrain, from the car's data
    std::vector<engine::Ref<engine::GameObject>> tacho;             // the bar's segments, lowest first
    engine::Ref<engine::GameObject> tacho_scale;                    // the marker
    engine::Ref<engine::GameObject> tacho_scale_x0, tacho_scale_x1; // its poses at the bottom and the top
    float min1 = 0.f, max1 = 8000.f;                                // rpm range of the segment bar
    float min2 = 0.f, max2 = 8000.f;                                // rpm range of the marker
    engine::Ref<engine::TextMesh> textMeshBoost, textMeshRPM;       // read-outs of boost (bar) and revs
    float lerp1 = 0.f, lerp2 = 0.f;                                 // positions within the two ranges

    static void reflect(engine::Fields<KorDashboard>& f);

    void update() override;

    // Boost with two decimals, as the read-out shows it.
    static std::string FormatBoost(float bar);
};

} // namespace presentation
