/*
 * Shows engine speed as a bar of lit segments and a moving marker, and writes boost and revs as
 * text. Each update maps the rpm onto two separate ranges, one for the bar and one for the marker;
 * parts that are not set are skipped.
 */
#include "presentation/KorDashboard.h"

#include <algorithm>
#include <cstdio>

#include <glm/gtc/quaternion.hpp>

#include "presentation/DashBoard.h"
#include "vehicle/Drivetrain.h"

namespace presentation {

void KorDashboard::reflect(engine::Fields<KorDashboard>& f) {
    using K = KorDashboard;
    f("dt", &K::dt)("tacho", &K::tacho)("tacho_scale", &K::tacho_scale)("tacho_scale_x0", &K::tacho_scale_x0)(
        "tacho_scale_x1", &K::tacho_scale_x1)("min1", &K::min1)("max1", &K::max1)("min2", &K::min2)("max2", &K::max2)(
        "textMeshBoost", &K::textMeshBoost)("textMeshRPM", &K::textMeshRPM)("lerp1", &K::lerp1)("lerp2", &K::lerp2);
}

std::string KorDashboard::FormatBoost(float bar) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", double(bar));
    return buf;
}

void KorDashboard::update() {
    if (!dt) return;
    const float rpm = dt->rpm;
    lerp1 = (rpm - min1) / (max1 - min1);
    lerp2 = (rpm - min2) / (max2 - min2);

    const size_t n = tacho.size();
    // Of 10 segments over 0 to 8000 rpm, 4000 rpm gives 0.5 and lights numbers 0 to 4. At the
    // range's bottom none is lit, as 0 < 0 fails.
    for (size_t i = 0; i < n; ++i)
        if (engine::GameObject* segment = tacho[i].get()) segment->setActive(float(i) / float(n) < lerp1);

    if (tacho_scale && tacho_scale_x0 && tacho_scale_x1) {
        // Keeps the marker between its end poses when the rpm leaves the range; lerp2 itself stays
        // unclamped.
        const float t = std::clamp(lerp2, 0.f, 1.f);
        const engine::GameObject& a = *tacho_scale_x0;
        const engine::GameObject& b = *tacho_scale_x1;
        tacho_scale->setPosition(glm::mix(a.position(), b.position(), t));
        tacho_scale->transform.localScale = glm::mix(a.transform.localScale, b.transform.localScale, t);
        glm::quat qb = b.rotation();
        const glm::quat qa = a.rotation();
        if (glm::dot(qa, qb) < 0.f) qb = -qb; // blend the short way round
        // A weighted sum of two unit quaternions is generally shorter than one, so it is scaled
        // back to a valid rotation.
        tacho_scale->setRotation(glm::normalize(qa * (1.f - t) + qb * t));
    }

    if (textMeshBoost) textMeshBoost->text = FormatBoost(dt->boost);
    if (textMeshRPM) textMeshRPM->text = DashBoard::FormatSpeed(rpm);
}

} // namespace presentation
