// The shipped stages as they load: plants on the open road's verges, never on the
// asphalt of the two- or three-lane road, and the traffic heard through the stage's own
// listener as it passes the waiting player.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "catalogue/SavedKeys.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Ref.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/EncryptedStore.h"
#include "highway/Highway.h"
#include "highway/Vehicle.h"
#include "modes/GameControl.h"
#include "sound/AudioTrack.h"
#include "tests/sound/SoundAnalysis.h"
#include "tests/support/TestEngine.h"
#include "world/KorVegetable.h"
#include "world/Sky.h"

namespace {

TEST(HighwayStages, PlantsStandBesideTheRoadNeverOnIt) {
    for (int stage = 1; stage <= 8; ++stage) {
        SCOPED_TRACE("highway" + std::to_string(stage));
        t2test::TestEngine e;
        e->loadSceneNow("highway" + std::to_string(stage));
        e.frames(2);
        const auto* road = e->find("highway")->getComponent<highway::Highway>();
        // The median, the lanes and the hard shoulder: the asphalt's edge.
        const float asphalt = 1.f + 3.5f * float(road->rowNum) + 2.f;
        int plants = 0;
        float nearest = 1e9f;
        for (const auto& root : e->scene().roots())
            for (auto* plant : root->getComponentsInChildren<world::KorVegetable>(true)) {
                ++plants;
                nearest = std::min(nearest, std::abs(plant->gameObject().position().x));
            }
        EXPECT_GE(plants, 300) << "at least one planted segment on the road";
        EXPECT_GT(nearest, asphalt) << "a plant on the road";
    }
}

// What the tow truck and the way back to the start need on every stage: the lane marker,
// the start line, the ads and the panel's button.
TEST(HighwayStages, EveryStageHoldsWhatTheTowTruckAndTheRestartNeed) {
    for (int stage = 1; stage <= 8; ++stage) {
        SCOPED_TRACE("highway" + std::to_string(stage));
        t2test::TestEngine e;
        e->loadSceneNow("highway" + std::to_string(stage));
        for (const char* name : {"vp1", "CarStartPos", "KorAds", "Canvas/btnEvacuate"})
            EXPECT_TRUE(e->find(name)) << name;
    }
}

// The stage's own time of day replaces the saved one before the first frame, and the sky
// shows that time's looks: a night stage opens under a night sky, a day stage under a
// day sky, whatever time was saved.
TEST(HighwayStages, TheSkyOpensWithTheLooksOfTheStagesTimeOfDay) {
    for (const auto& [stage, night] : {std::pair{2, false}, std::pair{8, true}}) {
        SCOPED_TRACE("highway" + std::to_string(stage));
        t2test::TestEngine e;
        e->securePrefs().setFloat(keys::kDayTime, night ? 0.5f : 0.02f); // the opposite saved
        e->loadSceneNow("highway" + std::to_string(stage));
        e.frames(2);
        const auto* sky = e->find("Sky")->getComponent<world::Sky>();
        EXPECT_EQ(sky->isNight, night);
        std::set<std::string> looks;
        for (const auto& s : night ? sky->samples_night : sky->samples_day) looks.insert(s.TextureName);
        EXPECT_TRUE(looks.count(sky->sample1.TextureName)) << sky->sample1.TextureName;
    }
}

TEST(HighwayStages, OncomingLorryIsHeardLoudWhenItPassesAndFaintFarAway) {
    t2test::TestEngine e;
    engine::AudioMixer& mixer = engine::installAudio(*e, true);
    e->securePrefs().setInt(sound::kVolumeKey, 0); // the music off
    e->loadSceneNow("highway1");
    e.frames(2);
    // The stage's own traffic kept away, and the player's own car silent, so that only the
    // one lorry is heard.
    e->find("highway")->getComponent<highway::Highway>()->vehicles_gen_distance = 0.f;
    auto* car = e->find("GameControl")->getComponent<modes::GameControl>()->car.get();
    ASSERT_TRUE(car);
    e.frames(1); // the car's sounds have started
    for (auto* s : car->getComponentsInChildren<engine::AudioSource>(true)) s->setEnabled(false);

    const glm::vec3 lane = e->find("ovp1")->position();
    const float start = car->position().z;
    engine::Ref<engine::GameObject> lorry(e->instantiate("Traffic/Lorry"));
    ASSERT_TRUE(lorry);
    lorry->getComponent<engine::Rigidbody>()->moveTo({lane.x, 0.1f, start + 220.f},
                                                     glm::angleAxis(glm::radians(180.f), glm::vec3(0, 1, 0)));
    auto* vehicle = lorry->getComponent<highway::Vehicle>();
    vehicle->Init();

    double nearSum = 0, farSum = 0;
    int nearFrames = 0, farFrames = 0;
    for (int f = 0; f < 60 * 16; ++f) {
        e.frames(1);
        if (!lorry || lorry->destroyPending()) break; // gone behind the player
        const float dz = std::abs(lorry->position().z - start);
        const double level = soundtest::rms(mixer.lastOutput());
        if (dz < 12.f) nearSum += level, ++nearFrames;
        else if (dz > 160.f) farSum += level, ++farFrames;
    }
    ASSERT_GT(nearFrames, 5) << "the lorry came past";
    ASSERT_GT(farFrames, 5);
    const double nearLevel = nearSum / nearFrames, farLevel = farSum / farFrames;
    EXPECT_GT(nearLevel, 0.005) << "heard at all";
    EXPECT_GT(nearLevel, 6 * farLevel) << "near " << nearLevel << ", far " << farLevel;
}

} // namespace
