// A highway stage, on the scene object "highway": a few 100 m road segments kept
// moving ahead of the player's car, now and then a special one, traffic spawned in the
// lanes of both directions ahead of the car, the distance and clock labels, and the
// stage's end: the stage counter goes up and the menu is loaded through the fader.
// Everything runs along +z; distances are z coordinates.
#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/data/Reflect.h"

namespace engine {
class Text;
}
namespace world {
class Sky;
}

namespace highway {

class Highway : public engine::Component {
public:
    int road_length = 3;                                 // road segments alive at once
    std::vector<std::string> pattern;                    // segment templates; entry 0 also replaces a special one
    std::string pattern_so;                              // the special segment's template
    std::vector<engine::Ref<engine::GameObject>> sector; // live segments, index 0 nearest the start
    int cc = 0;                                          // the segment examined this frame
    int SO_distance = 1000;                              // m: the next special segment goes in beyond this z; doubles
    int wayLength = 3000;                                // m: the stage is done when the car's z exceeds this
    bool finished = false;                               // the stage's end has been handled
    std::vector<std::string> vehicle_sample;             // traffic car templates
    bool UseSpecialVehicle = false;                      // the last of vehicle_sample is a rare special vehicle
    float vehicle_density = 60.f;                        // m of the player's travel between two spawn attempts
    float vehicles_gen_distance = 5500.f;                // m: no traffic spawns at or beyond this z
    int rowNum = 2;                                      // lanes each way
    float vc = 0.f;                                      // m travelled since the last spawn attempt
    // The stage's own time of day (fraction of a day) set on the clock when it starts;
    // below 0 the clock keeps the saved time.
    float startDayTime = -1.f;

    engine::Ref<engine::GameObject> car; // the player's car, set by the game control
    engine::Ref<world::Sky> sky;
    engine::Ref<engine::Text> ld, lt; // "lbDistance" and "lbTime"

    // Finds the labels and the clock, builds the first segments, sets the time of day.
    void start() override;
    void update() override;
    void fixedUpdate() override;

    // One spawn attempt ahead of the player.
    void AddVehicle();
    // Index into vehicle_sample for the next traffic car.
    int newVehNumber();
    // Puts the car back on "CarStartPos", at rest.
    void RestorePlayer();

    // The distance label's text for a car at z: "1234 m / 3 km".
    static std::string distanceText(float z, int wayLength);

    static void reflect(engine::Fields<Highway>& f) {
        f("road_length", &Highway::road_length)("pattern", &Highway::pattern)("pattern_so", &Highway::pattern_so)(
            "SO_distance", &Highway::SO_distance)("wayLength", &Highway::wayLength)(
            "vehicle_sample", &Highway::vehicle_sample)("UseSpecialVehicle", &Highway::UseSpecialVehicle)(
            "vehicle_density", &Highway::vehicle_density)("vehicles_gen_distance", &Highway::vehicles_gen_distance)(
            "rowNum", &Highway::rowNum)("startDayTime", &Highway::startDayTime)("car", &Highway::car);
    }

private:
    void recycle();
    void updateLabels();
    void checkEnd();
    // A new segment from a template at z, or nullptr (logged) when it cannot be made.
    engine::GameObject* makeSegment(const std::string& resource, float z);
};

} // namespace highway
