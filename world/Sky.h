// The day clock of a driving scene, on the scene object "Sky" (the sky dome): it
// advances the time of day, publishes whether it is night, saves the time between
// stages, and blends two sky looks at a time into the dome, the sun, the ambient light,
// the fog, the horizon and the surfaces that reflect the sky.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/data/Reflect.h"
#include "engine/render/Material.h"
#include "engine/render/RenderComponents.h"

namespace world {

// One hand-made look of the sky. TextureName names its dome picture under
// "Textures/Sky/" and its reflection picture under "Cubemaps/Sky/".
struct SkySample {
    std::string TextureName;
    glm::vec4 Light{1.f}; // sun light colour
    glm::vec4 Ambient{0.2f, 0.2f, 0.2f, 1.f};
    glm::vec4 Shadow{0.4f, 0.4f, 0.4f, 1.f}; // what light is left in the sun's shadow
    glm::vec4 FogColor{0.5f, 0.5f, 0.5f, 1.f};
    glm::vec4 DownHorisontColor{0.5f, 0.5f, 0.5f, 1.f};
    glm::vec4 LightRotation{0.f, 0.f, 0.f, 1.f}; // sun direction as a quaternion x, y, z, w
    float fogginess = 0.f;                       // 0 for clear

    static void reflect(engine::Fields<SkySample>& f) {
        f("TextureName", &SkySample::TextureName)("Light", &SkySample::Light)("Ambient", &SkySample::Ambient)(
            "Shadow", &SkySample::Shadow)("FogColor", &SkySample::FogColor)("DownHorisontColor",
                                                                            &SkySample::DownHorisontColor)(
            "LightRotation", &SkySample::LightRotation)("fogginess", &SkySample::fogginess);
    }
};

class Sky : public engine::Component {
public:
    // Parts of the day, as SelectMaterialToSlot's `type` names them.
    enum LookType { ltNight = 0, ltMorning = 1, ltDay = 2, ltEvening = 3 };

    float DayTime = 0.4f;    // fraction of a day since midnight (0.5 is noon)
    float DayTimeLast = 0.f; // the previous frame's DayTime
    float DayLength = 60.f;  // real seconds per day
    float DayBegin = 0.25f;  // night is before DayBegin
    float DayEnd = 0.85f;    // and after DayEnd
    bool isNight = false;    // published for the lights and the traffic

    std::vector<SkySample> samples_morning, samples_day, samples_evening, samples_night;
    SkySample sample1, sample2; // the looks in blend slots 0 and 1
    float a1 = 1.f, a2 = 0.f;   // their weights
    std::string tn;             // texture name of the look applied last
    std::vector<std::string> texNames{"_MainTex", "_Tex"};

    // Materials by their shared name (MeshRenderer::sharedMaterial): the dome, the lower
    // horizon, the surfaces reflecting the sky, and those lit at night. An empty `up`
    // takes the dome's own renderer.
    std::string up, down;
    std::vector<std::string> m_reflections, night_illum;
    bool SetNight = true; // night_illum is lit

    engine::Ref<engine::GameObject> light; // the sun
    engine::Ref<engine::Light> l;
    engine::Ref<engine::GameObject> cam_tr;       // empty: the main camera
    float sky_size = 900.f;                       // the dome's z scale times 900; the fog ends there
    float fogDensity = 0.f;                       // blended fog amount of this frame
    glm::vec4 shadowColor{0.4f, 0.4f, 0.4f, 1.f}; // blended shadow colour of this frame

    void awake() override; // reads the saved time of day and picks the first looks
    void start() override;
    void update() override;

    // Writes DayTime to the saved state.
    void SaveDayTime();
    // Night at time t (the edges themselves are day).
    bool nightAt(float t) const { return t < DayBegin || t > DayEnd; }

    // Loads a random look of one part of the day (`type`, LookType) into a blend slot
    // (0 or 1). Another type keeps the slot's look and only applies `tn` again.
    void SelectMaterialToSlot(int slot, int type);
    void FirstInit();

    // The weight of slot 0 at time t: 1 at 3:00 and 15:00, 0 at 9:00 and 21:00.
    static float slot0Weight(float t);

    static void reflect(engine::Fields<Sky>& f) {
        f("DayTime", &Sky::DayTime)("DayLength", &Sky::DayLength)("DayBegin", &Sky::DayBegin)("DayEnd", &Sky::DayEnd)(
            "samples_morning", &Sky::samples_morning)("samples_day", &Sky::samples_day)(
            "samples_evening", &Sky::samples_evening)("samples_night", &Sky::samples_night)("texNames", &Sky::texNames)(
            "up", &Sky::up)("down", &Sky::down)("m_reflections", &Sky::m_reflections)("night_illum", &Sky::night_illum)(
            "light", &Sky::light)("l", &Sky::l)("cam_tr", &Sky::cam_tr);
    }

private:
    std::shared_ptr<engine::Material> material(const std::string& name) const;
    std::shared_ptr<engine::Material> dome() const;
    void applyBlend();
    void lightNightMaterials(bool night);
};

} // namespace world
