// The day clock and its sky: the blend of two looks over the day, the looks loaded at
// the boundaries, midnight, the night flag and what the sky hands to the renderer, on
// the shipped sky template.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "catalogue/SavedKeys.h"
#include "engine/prefs/EncryptedStore.h"
#include "tests/world/WorldFixture.h"
#include "world/Sky.h"

namespace {

using world::Sky;

// Brings up the shipped sky from a saved time and runs one frame, so each test begins with both
// looks chosen and the blend already applied. Slot 0 is sample1 with weight a1 and texture
// _MainTex; slot 1 is sample2 with a2 and _Tex. Tests then move the clock by running frames, where
// dayLength sets how much of a day one frame is worth, and read the result from the sky, its
// materials or the renderer settings. The default length is so great that the clock practically
// stands still.
struct SkyRig : t2test::WorldRig {
    Sky& sky;
    explicit SkyRig(float savedTime, float dayLength = 1e9f) : sky(make(savedTime)) {
        sky.DayLength = dayLength;
        e.frames(1);
    }
    Sky& make(float savedTime) {
        // The time is saved before the template is instantiated, because the sky takes its start
        // from the store. This also runs while the sky reference is being initialised, so it may
        // use only what the base class has set up.
        e->securePrefs().setFloat(keys::kDayTime, savedTime);
        return *e->instantiate("World/Sky")->getComponent<Sky>();
    }
    engine::Material& dome() { return *sky.gameObject().getComponent<engine::MeshRenderer>()->shared; }
};

// Each part of the day has a list of looks. Tests ask only whether the held one is on the right
// list, whichever was picked.
std::set<std::string> names(const std::vector<world::SkySample>& list) {
    std::set<std::string> out;
    for (auto& s : list) out.insert(s.TextureName);
    return out;
}

TEST(Sky, StartingAt1648ShowsADayAndAnEveningLookBlendedByTheClock) {
    SkyRig rig(0.7f);
    Sky& sky = rig.sky;
    EXPECT_TRUE(names(sky.samples_day).count(sky.sample1.TextureName)) << sky.sample1.TextureName;
    EXPECT_TRUE(names(sky.samples_evening).count(sky.sample2.TextureName)) << sky.sample2.TextureName;
    // That the weight equals the time is a coincidence: it peaks at 0.625 and falls by 4 per day,
    // so 1 - 4 x 0.075 = 0.7.
    EXPECT_NEAR(sky.a1, 0.7f, 1e-4f);
    EXPECT_NEAR(sky.a2, 0.3f, 1e-4f);
    EXPECT_EQ(rig.dome().getTexture("_MainTex"), "Textures/Sky/" + sky.sample1.TextureName);
    EXPECT_EQ(rig.dome().getTexture("_Tex"), "Textures/Sky/" + sky.sample2.TextureName);
    EXPECT_NEAR(rig.dome().getFloat("_a1"), 0.7f, 1e-4f);

    // The renderer gets the blend of the two looks; the fog ends at the dome.
    const engine::RenderSettings& s = rig.renderer.settings();
    const glm::vec3 ambient = glm::mix(sky.sample1.Ambient, sky.sample2.Ambient, 0.3f);
    EXPECT_NEAR(glm::distance(s.ambientColor, ambient), 0.f, 1e-4f);
    const glm::vec3 fog = glm::mix(sky.sample1.FogColor, sky.sample2.FogColor, 0.3f);
    EXPECT_NEAR(glm::distance(s.fogColor, fog), 0.f, 1e-4f);
    EXPECT_TRUE(s.fog);
    EXPECT_FLOAT_EQ(s.fogEnd, sky.sky_size);
    // The denser the fog, the nearer it starts: a fogDensity of 0.2 would give 0.8 x 0.25 = 0.2,
    // so fog from 80% of sky_size outwards.
    EXPECT_NEAR(s.fogStart, sky.sky_size - 0.8f * (sky.fogDensity + 0.05f) * sky.sky_size, 1e-3f);
    const glm::vec4 horizon = glm::mix(sky.sample1.DownHorisontColor, sky.sample2.DownHorisontColor, 0.3f);
    EXPECT_NEAR(glm::distance(rig.material(sky.down).color, horizon), 0.f, 1e-4f);
}

TEST(Sky, TheSlotWeightIsATriangleWaveOverHalfADay) {
    // Slot 0 is invisible at 0.375 and 0.875 and slot 1 at 0.125 and 0.625, the moments when a
    // look can be exchanged without a jump. The ends 0 and 1 agree, so midnight shows no step
    // either.
    const std::pair<float, float> cases[] = {{0.f, 0.5f},      {0.125f, 1.f}, {0.25f, 0.5f}, {0.375f, 0.f},
                                             {0.5f, 0.5f},     {0.625f, 1.f}, {0.75f, 0.5f}, {0.875f, 0.f},
                                             {0.9375f, 0.25f}, {1.f, 0.5f}};
    for (auto [t, a1] : cases) EXPECT_NEAR(Sky::slot0Weight(t), a1, 1e-5f) << "t=" << t;
}

TEST(Sky, PassingMidnightStartsTheDayAtExactlyZeroWithoutANewLook) {
    SkyRig rig(0.9996f, 60.f); // a frame of 1/60 s is 1/3600 of a day
    const std::string slot0 = rig.sky.sample1.TextureName, slot1 = rig.sky.sample2.TextureName;
    const std::string tex0 = rig.dome().getTexture("_MainTex"), tex1 = rig.dome().getTexture("_Tex");
    ASSERT_GT(rig.sky.DayTime, 0.9998f); // one frame short of midnight
    rig.e.frames(1);
    // The step would have led to about 1.00016; the excess is dropped, not carried into the new
    // day.
    EXPECT_EQ(rig.sky.DayTime, 0.f);
    rig.e.frames(2);
    EXPECT_EQ(rig.sky.sample1.TextureName, slot0);
    EXPECT_EQ(rig.sky.sample2.TextureName, slot1);
    EXPECT_EQ(rig.dome().getTexture("_MainTex"), tex0);
    EXPECT_EQ(rig.dome().getTexture("_Tex"), tex1);
}

TEST(Sky, ADayOfSixtySecondsPassesEveryLookInTurn) {
    SkyRig rig(0.01f, 60.f);
    Sky& sky = rig.sky;
    // Just past each boundary the slot whose weight was 0 holds a look of the next part.
    struct Step {
        float until;
        const std::vector<world::SkySample>* list;
        bool slot0;
    };
    // The rows must stay in clock order, because the loop below only runs time forward. Each limit
    // lies 0.005 past a boundary, about 18 frames.
    const Step steps[] = {{0.13f, &sky.samples_morning, false},
                          {0.38f, &sky.samples_day, true},
                          {0.63f, &sky.samples_evening, false},
                          {0.88f, &sky.samples_night, true}};
    for (const Step& s : steps) {
        while (sky.DayTime < s.until) rig.e.frames(1);
        const world::SkySample& held = s.slot0 ? sky.sample1 : sky.sample2;
        EXPECT_TRUE(names(*s.list).count(held.TextureName)) << held.TextureName << " at " << sky.DayTime;
        EXPECT_EQ(rig.dome().getTexture(s.slot0 ? "_MainTex" : "_Tex"), "Textures/Sky/" + held.TextureName);
    }
    // From 0.88 to midnight is about 432 frames, under the 468 allowed. The exact comparison with
    // zero works because midnight sets precisely that, and the cap of 3600 ends the loop if it
    // does not.
    int frames = 0;
    while (sky.DayTime != 0.f && frames < 3600) rig.e.frames(1), ++frames;
    EXPECT_EQ(sky.DayTime, 0.f);
    EXPECT_LT(frames, 3600 * 0.13); // the rest of the day, in frames of 1/60 s
}

TEST(Sky, NightIsBeforeDayBeginAndAfterDayEndNotAtThem) {
    // Both limits belong to the day, so each is tested on the value and just beside it. A moving
    // clock would carry the time off the limit in the rig's first frame.
    const std::pair<float, bool> cases[] = {{0.f, true},   {0.2499f, true}, {0.25f, false},
                                            {0.5f, false}, {0.85f, false},  {0.8501f, true}};
    for (auto [t, night] : cases) {
        SkyRig rig(t, 0.f); // the clock stands still
        EXPECT_EQ(rig.sky.isNight, night) << "t=" << t;
    }
}

TEST(Sky, NightMaterialsGlowOnlyAtNightAndTheSunTakesTheLookColour) {
    SkyRig rig(0.8499f, 600.f); // 1/36000 of a day a frame
    rig.sky.night_illum = {"Test/Windows"};
    engine::Material& windows = rig.material("Test/Windows");
    rig.e.frames(1);
    EXPECT_FALSE(rig.sky.isNight);
    EXPECT_EQ(windows.emission, 0.f);
    // Two frames so far have brought the clock to about 0.84996; three more take it to about
    // 0.85004, just past the end of day.
    rig.e.frames(3);
    EXPECT_TRUE(rig.sky.isNight);
    EXPECT_EQ(windows.emission, 2.f);

    auto* sun = rig.sky.l.get();
    ASSERT_NE(sun, nullptr);
    const glm::vec3 want = glm::mix(rig.sky.sample1.Light, rig.sky.sample2.Light, rig.sky.a2);
    EXPECT_NEAR(glm::distance(sun->color, want), 0.f, 1e-4f);
}

TEST(Sky, TheDomeFollowsTheCameraAndReflectionsGetBothLooks) {
    SkyRig rig(0.5f);
    rig.sky.m_reflections = {"Test/Paint"};
    // The rig's first frame had already filled both slots before m_reflections was set, so both
    // are selected again with the list in place. Day and morning are also the parts the clock
    // gives slots 0 and 1 at noon.
    rig.sky.SelectMaterialToSlot(0, Sky::ltDay);
    rig.sky.SelectMaterialToSlot(1, Sky::ltMorning);
    rig.cam.transform.localPosition = {12.f, 3.f, 480.f};
    rig.e.frames(1);
    EXPECT_EQ(rig.sky.gameObject().position(), glm::vec3(12.f, 3.f, 480.f));
    engine::Material& paint = rig.material("Test/Paint");
    EXPECT_EQ(paint.getTexture("_Sky1"), "Cubemaps/Sky/" + rig.sky.sample1.TextureName);
    EXPECT_EQ(paint.getTexture("_Sky2"), "Cubemaps/Sky/" + rig.sky.sample2.TextureName);
    EXPECT_NEAR(paint.getFloat("_a1") + paint.getFloat("_a2"), 1.f, 1e-5f);
    EXPECT_NEAR(paint.getFloat("_a1"), rig.sky.a1, 1e-5f);
}

TEST(Sky, ABrokenSavedTimeStartsAtTheDefault) {
    SkyRig rig(7.5f, 0.f);
    // 7.5 lies outside the day's range of 0 to 1. It is replaced as a whole, neither clamped to 1
    // nor wrapped to 0.5.
    EXPECT_FLOAT_EQ(rig.sky.DayTime, 0.4f);
}

} // namespace
