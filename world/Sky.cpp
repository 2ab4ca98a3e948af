/*
 * Runs a looping day clock and turns its position into a cross-fade between two looks, sample1 and
 * sample2. awake() restores the time, sets the night flag and fills the slots; start() finds the
 * camera and sizes the fog. Each update() then advances the clock, reloads a slot when a boundary
 * is passed and applies the blend last, so it uses that frame's looks and weights. One triangle
 * wave gives both weights, which therefore sum to 1.
 */
#include "world/Sky.h"

#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "catalogue/SavedKeys.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/prefs/EncryptedStore.h"
#include "engine/render/Renderer.h"
#include "world/DrawnMaterial.h"
#include "world/MainCamera.h"

namespace world {

namespace {

// The slot and look loaded when the clock passes each boundary, in increasing order.
struct Boundary {
    float at;
    int slot, type;
};
constexpr Boundary kBoundaries[] = {
    {0.125f, 1, Sky::ltMorning}, {0.375f, 0, Sky::ltDay}, {0.625f, 1, Sky::ltEvening}, {0.875f, 0, Sky::ltNight}};

glm::quat quatOf(const glm::vec4& v) { return glm::quat(v.w, v.x, v.y, v.z); }

} // namespace

float Sky::slot0Weight(float t) {
    // A triangle wave of period 0.5: 1 at 0.125 and 0.625, 0 at 0.375 and 0.875.
    const float phase = t - 0.125f - 0.5f * std::floor((t - 0.125f) / 0.5f); // 0..0.5 from the last peak
    return std::abs(1.f - 4.f * phase);
}

void Sky::awake() {
    DayTime = engine().securePrefs().getFloat(keys::kDayTime, 0.4f);
    // The negated form also catches NaN, which fails both comparisons.
    if (!(DayTime >= 0.f && DayTime <= 1.f)) DayTime = 0.4f; // a tampered or broken value
    isNight = nightAt(DayTime);
    FirstInit();
}

// Between boundaries two of the four ranges hold, one for each slot: at 0.4 morning goes to slot 1
// and day to slot 0.
void Sky::FirstInit() {
    const float t = DayTime;
    engine::log("FirstInit.Begin.Daytime=" + std::to_string(t));
    if (t > 0.125f && t < 0.625f) SelectMaterialToSlot(1, ltMorning);
    if (t > 0.375f && t < 0.875f) SelectMaterialToSlot(0, ltDay);
    if (t > 0.625f || t < 0.125f) SelectMaterialToSlot(1, ltEvening);
    if (t > 0.875f || t < 0.375f) SelectMaterialToSlot(0, ltNight);
    engine::log("FirstInit.End");
}

void Sky::start() {
    // Looked up only here; with no camera the dome stays where it was placed.
    if (!cam_tr) cam_tr = mainCamera(engine());
    sky_size = gameObject().transform.localScale.z * 900.f;
    if (auto* renderer = engine().service<engine::Renderer>()) renderer->settings().fog = true; // linear fog
}

// Returns null without a renderer or a name, so callers test the result before using it.
std::shared_ptr<engine::Material> Sky::material(const std::string& name) const {
    auto* renderer = engine().service<engine::Renderer>();
    if (!renderer || name.empty()) return nullptr;
    return renderer->materials().get(name);
}

std::shared_ptr<engine::Material> Sky::dome() const {
    if (!up.empty()) return material(up);
    auto* r = gameObject().getComponent<engine::MeshRenderer>();
    return r ? drawnMaterial(engine(), *r) : nullptr;
}

// `type` decides which sample is overwritten while `slot` decides which texture is set, so callers
// must pair day and night with slot 0, and morning and evening with slot 1.
void Sky::SelectMaterialToSlot(int slot, int type) {
    if (slot < 0 || slot > 1) return;
    const std::vector<SkySample>* list = nullptr;
    SkySample* target = nullptr;
    switch (type) {
    case ltNight: list = &samples_night, target = &sample1; break;
    case ltMorning: list = &samples_morning, target = &sample2; break;
    case ltDay: list = &samples_day, target = &sample1; break;
    case ltEvening: list = &samples_evening, target = &sample2; break;
    default: break;
    }
    if (list && !list->empty()) {
        *target = (*list)[size_t(engine().random().range(0, int(list->size())))];
        tn = target->TextureName;
    }
    if (tn.empty()) return; // no look authored: leave the materials alone
    if (auto m = dome(); m && size_t(slot) < texNames.size())
        m->setTexture(texNames[size_t(slot)], "Textures/Sky/" + tn);
    const std::string cube = "Cubemaps/Sky/" + tn;
    // Shader names count from 1: slot 0 sets _Sky1 and slot 1 sets _Sky2.
    const std::string property = "_Sky" + std::to_string(slot + 1);
    for (const std::string& name : m_reflections)
        if (auto m = material(name)) m->setTexture(property, cube);
}

void Sky::lightNightMaterials(bool night) {
    for (const std::string& name : night_illum)
        if (auto m = material(name)) m->setFloat("_EmissionLM", night ? 2.f : 0.f);
    SetNight = night;
}

void Sky::update() {
    // A DayLength of 0 or less stops the clock. At 60, a frame of 0.6 seconds adds 0.01 of a day.
    float t = DayTime + (DayLength > 0.f ? time().deltaTime / DayLength : 0.f);
    if (t > 1.f) t = 0.f; // midnight starts the next day at exactly 0
    DayTime = t;
    isNight = nightAt(t);
    // SetNight starts true, so a scene opening by day turns these materials off on its first
    // update.
    if (isNight != SetNight) lightNightMaterials(isNight);

    // Keeps the dome centred on the camera, so driving never brings its edge closer.
    if (cam_tr) gameObject().setPosition(cam_tr->position());

    a1 = slot0Weight(t);
    a2 = 1.f - a1;
    // DayTimeLast is 0 on the first frame, so each boundary already behind t fires in turn. At 0.7
    // morning, day and evening load, and evening ends up in slot 1 only because the table is in
    // increasing order.
    for (const Boundary& b : kBoundaries)
        if (t > b.at && DayTimeLast < b.at) SelectMaterialToSlot(b.slot, b.type);
    DayTimeLast = t;
    applyBlend();
}

void Sky::applyBlend() {
    if (auto m = dome()) {
        m->setFloat("_a1", a1);
        m->setFloat("_a2", a2);
    }
    const float w = a2;
    if (light) {
        // A weighted sum of two quaternions is generally not of unit length, so it must be
        // normalized to be a rotation.
        const glm::quat q =
            glm::normalize(glm::quat(quatOf(sample1.LightRotation) * (1.f - w) + quatOf(sample2.LightRotation) * w));
        light->transform.localRotation = q;
    }
    if (l) l->color = glm::vec3(glm::mix(sample1.Light, sample2.Light, w));

    fogDensity = glm::mix(sample1.fogginess, sample2.fogginess, w);
    shadowColor = glm::mix(sample1.Shadow, sample2.Shadow, w);
    if (l) {
        // The renderer darkens shadows by a strength: what the shadow colour keeps out.
        const float kept = (shadowColor.r + shadowColor.g + shadowColor.b) / 3.f;
        // A shadow colour of 0.4 in each channel keeps 0.4 of the light, giving a strength of 0.6.
        l->shadowStrength = glm::clamp(1.f - kept, 0.f, 1.f);
    }
    if (auto* renderer = engine().service<engine::Renderer>()) {
        engine::RenderSettings& s = renderer->settings();
        s.ambientColor = glm::vec3(glm::mix(sample1.Ambient, sample2.Ambient, w));
        s.fog = true;
        // More fogginess brings the start nearer while the end stays at the dome: with sky_size
        // 900, fogDensity 0 starts at 900 - 36 = 864 and 1 starts at 900 - 756 = 144.
        s.fogStart = sky_size - 0.8f * (fogDensity + 0.05f) * sky_size;
        s.fogEnd = sky_size;
        s.fogColor = glm::vec3(glm::mix(sample1.FogColor, sample2.FogColor, w));
    }
    if (auto m = material(down)) m->color = glm::mix(sample1.DownHorisontColor, sample2.DownHorisontColor, w);
    for (const std::string& name : m_reflections)
        if (auto m = material(name)) {
            m->setFloat("_a1", a1);
            m->setFloat("_a2", a2);
        }
}

// Uses the key awake() reads, so the next Sky resumes from this time.
void Sky::SaveDayTime() {
    engine::EncryptedStore& store = engine().securePrefs();
    store.setFloat(keys::kDayTime, DayTime);
    store.save();
}

} // namespace world
