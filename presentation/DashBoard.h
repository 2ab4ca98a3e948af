// The car's own instruments in the 3D cabin: speedometer and tachometer needles, the
// second tachometer and boost needles fitted by tuning parts, and the digital speed and
// gear read-outs. Sits on the car's "DashBoard" child and turns the needles on every
// immediate-mode drawing pass.
#pragma once
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/data/Reflect.h"
#include "engine/widgets/TextMesh.h"

namespace vehicle {
class Drivetrain;
}

namespace presentation {

class DashBoard : public engine::Component {
public:
    enum class SpeedoMeterType { RigidBody = 0, Wheel = 1 }; // car body's speed, or at the driven tyres
    enum class Unit { Kmh = 0, Mph = 1 };
    enum class Docking { Left = 0, Right = 1 }; // screen side of the overlay gauges

    int depth = 2; // drawing depth of the instrument pass

    // Tachometer: needle degrees at 0 rpm and per 10 rpm.
    float tachoMeterNeedleAngle = 0.f;                       // degrees at 0 rpm
    float RPMFactor = 3.5714f;                               // degrees per 10 rpm
    float actualtachoMeterNeedleAngle = 0.f;                 // degrees shown now
    engine::Ref<engine::GameObject> tachoMeterNeedleOnBoard; // the needle object turned
    bool use_tacho_arrow_limit = false;                      // the needle stops at tachometer_arrow_speed_limit
    float tachometer_arrow_speed_limit = 0.f;                // largest needle angle while the limit is on

    // Second tachometer, fitted by a tuning part.
    float tachoMeterNeedleAngle2 = 0.f;
    float RPMFactor2 = 0.f;                   // degrees per 10 rpm
    float actualtachoMeterNeedleAngle2 = 0.f; // degrees shown now
    engine::Ref<engine::GameObject> tachoMeterNeedleOnBoard2;

    // Speedometer: needle degrees at standstill and per km/h (never below 0.5).
    float speedoMeterNeedleAngle = 0.f;
    float speedoMeterFactor = 1.f;            // degrees per km/h
    float actualspeedoMeterNeedleAngle = 0.f; // degrees shown now
    engine::Ref<engine::GameObject> speedoMeterNeedleOnBoard;
    SpeedoMeterType speedoMeterType = SpeedoMeterType::RigidBody; // where the speed is measured
    // A scale in two sections: below second_section_speed_start (km/h) the needle moves
    // by speedoMeterFactor_first_section per km/h, above it by speedoMeterFactor.
    bool use_double_section_speedometer = false;
    int second_section_speed_start = 0;
    float speedoMeterFactor_first_section = 1.f;
    bool use_speed_arrow_limit = false;        // the needle stops at speedometer_arrow_speed_limit
    float speedometer_arrow_speed_limit = 0.f; // km/h where the needle stops

    // Digital read-outs.
    Unit digitalSpeedoUnit = Unit::Kmh;
    float factor = 3.6f; // m/s to the read-out unit, set from digitalSpeedoUnit at start
    engine::Ref<engine::GameObject> digitalSpeedoOnBoard, digitalGearOnBoard;
    engine::Ref<engine::TextMesh> textMeshSpeed, textMeshGear;
    std::string GearBoxPrefix; // text before the gear on the read-out

    // Boost gauge, fitted by a tuning part: needle degrees at zero boost and per bar.
    engine::Ref<engine::GameObject> boost_gauge_arrow;
    float boost_gauge_arrow_start = 0.f;  // degrees at zero boost
    float boost_gauge_factor = 0.f;       // degrees per bar
    float boost_gauge_arrow_actual = 0.f; // degrees shown now

    // Working values of the last pass.
    float absVelo = 0.f;           // m/s
    float speedoMeterVelo = 0.f;   // km/h for the needle
    float digitalSpeedoVelo = 0.f; // in the read-out unit

    engine::Ref<vehicle::Drivetrain> drivetrain; // the car's, taken from the parent at start

    // Layout of an on-screen version of the gauges; kept with the car's data, not drawn.
    bool showGUIDashboard = false;
    Docking speedoDocking = Docking::Left, tachoDocking = Docking::Right;

    static void reflect(engine::Fields<DashBoard>& f);

    void start() override;
    void onGui() override;

    // One instrument pass: reads the car and sets the needles and read-outs.
    void UpdateInstruments();

    // The speed text of a read-out value: whole number, halves to the even neighbour.
    static std::string FormatSpeed(float value);
    static long long RoundSpeed(float value); // the whole number FormatSpeed writes
    // The gear text: prefix and "R", "H" (neutral) or the gear's number.
    static std::string FormatGear(std::string_view prefix, int gear, int neutral);

    static constexpr int kNeutralGear = 1; // the drivetrain's neutral slot

private:
    float readSpeed() const; // |speed| in m/s by speedoMeterType

    // A needle's turn about x and y, read once from its pose: the pass then only
    // sets the z angle, without taking the pose apart into angles every frame.
    struct NeedlePose {
        glm::quat written{0.f, 0.f, 0.f, 0.f}; // the rotation last set; another one is read again
        glm::quat turnYX{1.f, 0.f, 0.f, 0.f};
    };
    void setNeedle(engine::GameObject* needle, NeedlePose& pose, float degrees);
    NeedlePose tachoPose_, tacho2Pose_, speedoPose_, boostPose_;

    // What the read-outs show, so their texts are made only when it changes.
    const engine::TextMesh* speedShownOn_ = nullptr;
    long long shownSpeed_ = 0;
    const engine::TextMesh* gearShownOn_ = nullptr;
    int shownGear_ = 0;
    std::string shownGearPrefix_;
};

inline constexpr std::string_view kSpeedoMeterTypeNames[] = {"RigidBody", "Wheel"};
inline constexpr std::string_view kUnitNames[] = {"Kmh", "Mph"};
inline constexpr std::string_view kDockingNames[] = {"Left", "Right"};
inline const auto& enumNames(DashBoard::SpeedoMeterType) { return kSpeedoMeterTypeNames; }
inline const auto& enumNames(DashBoard::Unit) { return kUnitNames; }
inline const auto& enumNames(DashBoard::Docking) { return kDockingNames; }

} // namespace presentation
