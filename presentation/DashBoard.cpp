/*
 * Turns the car's engine speed, road speed, gear and boost into needle angles and read-out texts.
 * At start the drivetrain is looked up on the parent object and the text meshes on the read-out
 * objects; after that each drawing pass measures the speed, derives the angles from it and from
 * the rpm, and turns the needles. Without a drivetrain a pass ends at once and the instruments
 * keep their last state. Needle poses and shown values are remembered between passes, so angles
 * are taken apart and texts built only after a change.
 */
#include "presentation/DashBoard.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/Rigidbody.h"
#include "vehicle/Axles.h"
#include "vehicle/Drivetrain.h"

namespace presentation {

using engine::GameObject;

void DashBoard::reflect(engine::Fields<DashBoard>& f) {
    using D = DashBoard;
    f("depth", &D::depth)("tachoMeterNeedleAngle", &D::tachoMeterNeedleAngle)("RPMFactor", &D::RPMFactor)(
        "actualtachoMeterNeedleAngle", &D::actualtachoMeterNeedleAngle)(
        "tachoMeterNeedleOnBoard", &D::tachoMeterNeedleOnBoard)("use_tacho_arrow_limit", &D::use_tacho_arrow_limit)(
        "tachometer_arrow_speed_limit", &D::tachometer_arrow_speed_limit)("tachoMeterNeedleAngle2",
                                                                          &D::tachoMeterNeedleAngle2)(
        "RPMFactor2", &D::RPMFactor2)("actualtachoMeterNeedleAngle2", &D::actualtachoMeterNeedleAngle2)(
        "tachoMeterNeedleOnBoard2", &D::tachoMeterNeedleOnBoard2)("speedoMeterNeedleAngle", &D::speedoMeterNeedleAngle)(
        "speedoMeterFactor", &D::speedoMeterFactor)("actualspeedoMeterNeedleAngle", &D::actualspeedoMeterNeedleAngle)(
        "speedoMeterNeedleOnBoard", &D::speedoMeterNeedleOnBoard)("speedoMeterType", &D::speedoMeterType)(
        "use_double_section_speedometer", &D::use_double_section_speedometer)("second_section_speed_start",
                                                                              &D::second_section_speed_start)(
        "speedoMeterFactor_first_section", &D::speedoMeterFactor_first_section)("use_speed_arrow_limit",
                                                                                &D::use_speed_arrow_limit)(
        "speedometer_arrow_speed_limit", &D::speedometer_arrow_speed_limit)("digitalSpeedoUnit", &D::digitalSpeedoUnit)(
        "factor", &D::factor)("digitalSpeedoOnBoard", &D::digitalSpeedoOnBoard)("digitalGearOnBoard",
                                                                                &D::digitalGearOnBoard)(
        "textMeshSpeed", &D::textMeshSpeed)("textMeshGear", &D::textMeshGear)("GearBoxPrefix", &D::GearBoxPrefix)(
        "boost_gauge_arrow", &D::boost_gauge_arrow)("boost_gauge_arrow_start", &D::boost_gauge_arrow_start)(
        "boost_gauge_factor", &D::boost_gauge_factor)("boost_gauge_arrow_actual", &D::boost_gauge_arrow_actual)(
        "absVelo", &D::absVelo)("speedoMeterVelo", &D::speedoMeterVelo)("digitalSpeedoVelo", &D::digitalSpeedoVelo)(
        "drivetrain", &D::drivetrain)("showGUIDashboard", &D::showGUIDashboard)("speedoDocking", &D::speedoDocking)(
        "tachoDocking", &D::tachoDocking);
}

void DashBoard::start() {
    GameObject* car = gameObject().parent();
    // With a parent, this lookup replaces whatever drivetrain was set before; without one, the
    // earlier value stays.
    if (car) drivetrain = car->getComponent<vehicle::Drivetrain>();
    if (!drivetrain)
        engine::logWarning("DashBoard: '" + (car ? car->name : gameObject().name) +
                           "' has no drivetrain; the instruments stay still");
    if (digitalSpeedoOnBoard) textMeshSpeed = digitalSpeedoOnBoard->getComponent<engine::TextMesh>();
    if (digitalGearOnBoard) textMeshGear = digitalGearOnBoard->getComponent<engine::TextMesh>();
    // Overwrites any factor loaded with the data, and a later change of unit has no effect until
    // start() runs again. 25 m/s reads as 90 km/h or, rounded, 56 mph.
    factor = digitalSpeedoUnit == Unit::Mph ? 2.237f : 3.6f;
}

void DashBoard::onGui() { UpdateInstruments(); }

// Turns a needle about its own z axis to the angle, keeping its turn about x and y.
void DashBoard::setNeedle(GameObject* needle, NeedlePose& pose, float degrees) {
    if (!needle) return;
    glm::quat& r = needle->transform.localRotation;
    // The stored pose starts as all zeros, which no rotation equals, so the first pass reads the
    // needle. Later the test fails only if something else has turned it, and x and y are then read
    // afresh.
    if (r != pose.written) {
        const glm::vec3 e = engine::eulerDegreesFromQuat(r);
        pose.turnYX = engine::quatFromEulerDegrees({e.x, e.y, 0.f});
    }
    // The z turn stands on the right, so it is applied first, in the needle's own frame, and the
    // fixed tilt about x and y then carries it.
    r = pose.turnYX * glm::angleAxis(glm::radians(degrees), glm::vec3(0, 0, 1));
    pose.written = r;
}

float DashBoard::readSpeed() const {
    GameObject* car = gameObject().parent();
    if (!car) return 0.f;
    if (speedoMeterType == SpeedoMeterType::RigidBody) {
        const engine::Rigidbody* body = car->getComponent<engine::Rigidbody>();
        return body ? glm::length(body->velocity()) : 0.f;
    }
    // At the driven tyres: their mean rim speed.
    const vehicle::Axles* axles = car->getComponent<vehicle::Axles>();
    if (!axles) return 0.f;
    // Needs a drivetrain; UpdateInstruments() has checked for one before it calls here.
    const vehicle::DriveLayout layout = drivetrain->drive;
    float sum = 0.f;
    int n = 0;
    auto add = [&](const vehicle::Axle& axle) {
        for (const vehicle::Wheel* w : axle.wheels()) {
            sum += w->angularVelocity * w->radius;
            ++n;
        }
    };
    // Each test leaves out one axle, so a layout that is neither front nor rear averages the
    // wheels of both.
    if (layout != vehicle::DriveLayout::Rear) add(axles->frontAxle);
    if (layout != vehicle::DriveLayout::Front) add(axles->rearAxle);
    // The sign is dropped after averaging: reversing reads as positive, while wheels turning
    // opposite ways cancel out. Rim speeds of 9 and 10 m/s give 9.5; with no wheels the result is
    // 0 instead of a division by zero.
    return n ? std::abs(sum / float(n)) : 0.f;
}

void DashBoard::UpdateInstruments() {
    if (!drivetrain) return;
    const vehicle::Drivetrain& d = *drivetrain;

    absVelo = readSpeed();
    speedoMeterVelo = absVelo * 3.6f;
    // Only the needle is held back. With a limit of 200, a car at 250 km/h keeps the needle at 200
    // while the digital read-out shows 250.
    if (use_speed_arrow_limit) speedoMeterVelo = std::min(speedoMeterVelo, speedometer_arrow_speed_limit);
    digitalSpeedoVelo = absVelo * factor;
    // depth would order this pass among other screen drawing; the needles are scene objects, so it changes nothing.

    const float rpm = d.rpm;
    if (RPMFactor < 0.f) RPMFactor = 0.f;
    // With a rest angle of 20 and a factor of 0.3, 6000 rpm gives 20 + 6000 * 0.3 / 10 = 200
    // degrees.
    actualtachoMeterNeedleAngle = tachoMeterNeedleAngle + rpm * RPMFactor / 10.f;
    // This limit is an angle in degrees with the rest angle included, unlike the speedometer's,
    // which is in km/h.
    if (use_tacho_arrow_limit)
        actualtachoMeterNeedleAngle = std::min(actualtachoMeterNeedleAngle, tachometer_arrow_speed_limit);
    if (RPMFactor2 < 0.f) RPMFactor2 = 0.f;
    actualtachoMeterNeedleAngle2 = tachoMeterNeedleAngle2 + rpm * RPMFactor2 / 10.f;

    // The minimum is written back to the field and also governs the upper section of a double
    // scale; the first section's factor is used as set.
    if (speedoMeterFactor < 0.5f) speedoMeterFactor = 0.5f;
    const float v = speedoMeterVelo;
    if (!use_double_section_speedometer) {
        actualspeedoMeterNeedleAngle = v * speedoMeterFactor + speedoMeterNeedleAngle;
    } else {
        const float s = float(second_section_speed_start);
        // The upper branch adds the whole first section's sweep, so the needle does not jump at
        // the boundary. With the boundary at 60, factors 2 then 1 and a rest angle of 0, 60 km/h
        // gives 120 degrees by either formula and 100 km/h gives 40 + 120 = 160.
        actualspeedoMeterNeedleAngle =
            v < s ? v * speedoMeterFactor_first_section + speedoMeterNeedleAngle
                  : (v - s) * speedoMeterFactor + speedoMeterNeedleAngle + speedoMeterFactor_first_section * s;
    }

    if (textMeshSpeed) {
        const long long shown = RoundSpeed(digitalSpeedoVelo);
        // The remembered mesh starts as null, so the first pass writes the text even at speed 0; a
        // read-out swapped for another is also written at once.
        if (speedShownOn_ != textMeshSpeed.get() || shown != shownSpeed_) {
            textMeshSpeed->text = std::to_string(shown);
            speedShownOn_ = textMeshSpeed.get();
            shownSpeed_ = shown;
        }
    }

    // A NaN angle passes through std::min unchanged, so it is caught here, before it can enter the
    // needle's rotation.
    if (std::isnan(actualtachoMeterNeedleAngle)) actualtachoMeterNeedleAngle = 0.f;
    setNeedle(tachoMeterNeedleOnBoard.get(), tachoPose_, actualtachoMeterNeedleAngle);
    setNeedle(tachoMeterNeedleOnBoard2.get(), tacho2Pose_, actualtachoMeterNeedleAngle2);
    setNeedle(speedoMeterNeedleOnBoard.get(), speedoPose_, actualspeedoMeterNeedleAngle);

    if (textMeshGear &&
        (gearShownOn_ != textMeshGear.get() || d.gear != shownGear_ || GearBoxPrefix != shownGearPrefix_)) {
        textMeshGear->text = FormatGear(GearBoxPrefix, d.gear, kNeutralGear);
        gearShownOn_ = textMeshGear.get();
        shownGear_ = d.gear;
        shownGearPrefix_ = GearBoxPrefix;
    }

    if (boost_gauge_arrow) {
        // With 90 degrees per bar and a start of -45, 0.5 bar puts the needle at 0 degrees.
        boost_gauge_arrow_actual = d.boost * boost_gauge_factor + boost_gauge_arrow_start;
        setNeedle(boost_gauge_arrow.get(), boostPose_, boost_gauge_arrow_actual);
    }
}

std::string DashBoard::FormatSpeed(float value) { return std::to_string(RoundSpeed(value)); }

long long DashBoard::RoundSpeed(float value) {
    // Nearest whole number, a half going to the even neighbour (56.5 -> 56, 57.5 -> 58).
    double whole = std::floor(double(value));
    const double rest = double(value) - whole;
    // Comparing with 0 also covers negative odd numbers, where fmod gives -1: -0.5 floors to -1
    // with a rest of 0.5, counts as odd and goes up to 0.
    if (rest > 0.5 || (rest == 0.5 && std::fmod(whole, 2.0) != 0.0)) whole += 1.0;
    return static_cast<long long>(whole); // an integer, so never "-0"
}

std::string DashBoard::FormatGear(std::string_view prefix, int gear, int neutral) {
    std::string out(prefix);
    // With neutral at 1, gear 0 reads "R", 1 reads "H" and 2 reads "1"; the prefix goes before all
    // three, so "D" and gear 4 give "D3".
    if (gear < neutral) out += "R";
    else if (gear == neutral) out += "H";
    else out += std::to_string(gear - neutral);
    return out;
}

} // namespace presentation
