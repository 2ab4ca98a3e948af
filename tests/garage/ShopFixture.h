// The test ground with the player's car, and the shop opened the way a player opens it:
// the car driven (here: put) into the paddock's zone.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/EncryptedStore.h"
#include "engine/prefs/PlainStore.h"
#include "engine/widgets/Button.h"
#include "garage/UpgradeButton.h"
#include "tests/support/TestEngine.h"
#include "tuning/Upgradable.h"

class ShopFixture : public ::testing::Test {
protected:
    t2test::TestEngine e;

    void open(const std::string& lang = "") {
        if (!lang.empty()) e->prefs().setString("Lang", lang);
        e->securePrefs().setInt("car", 8); // the Vaz2107, as the menu's car choice saves it
        engine::installAudio(*e, true);
        e->loadSceneNow("polygon");
        e.frames(10);
    }
    tuning::Upgradable& car() {
        engine::GameObject* o = e->find("Upgradable");
        if (!o || !o->getComponent<tuning::Upgradable>()) throw std::runtime_error("no car");
        return *o->getComponent<tuning::Upgradable>();
    }
    // Puts the car in the paddock's zone (or back on the start line) and lets physics see it.
    void driveInto(bool shop) {
        engine::GameObject& root = car().carRoot();
        auto* body = root.getComponent<engine::Rigidbody>();
        ASSERT_TRUE(body);
        const engine::GameObject* zone = e->find("ShopZone");
        ASSERT_TRUE(zone);
        body->moveTo(shop ? zone->position() + glm::vec3(0, 0.3f, 0) : glm::vec3(0, 0.3f, 0), root.rotation());
        body->setVelocity(glm::vec3(0.f));
        e.frames(5);
    }
    engine::GameObject* window() { return e->find("wndUpgrades"); }
    garage::UpgradeButton& button(const std::string& part) {
        engine::GameObject* o = e->find("Upgrade_" + part);
        if (!o || !o->getComponent<garage::UpgradeButton>()) throw std::runtime_error("no button for " + part);
        return *o->getComponent<garage::UpgradeButton>();
    }
    std::string state(const std::string& part) { return button(part).labelState->text; }
    std::string caption(const std::string& part) { return button(part).labelCaption->text; }
    // A tap on the button, as the pointer router hands it over.
    void click(const std::string& part) {
        button(part).gameObject().getComponent<engine::Button>()->press();
        e.frames(1);
    }
    // The sounds the button is playing now.
    std::vector<std::string> sounds(const std::string& part) {
        std::vector<std::string> out;
        for (auto& c : button(part).gameObject().children())
            if (auto* s = c->getComponent<engine::AudioSource>(); s && c->name == "audio" && !c->destroyPending())
                out.push_back(s->clip);
        return out;
    }
};
