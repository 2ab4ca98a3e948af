#include "tuning/UpgradeWheels.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/Rigidbody.h"
#include "tuning/KorCarDescription.h"
#include "tuning/Upgradable.h"
#include "vehicle/Axles.h"
#include "vehicle/Wheel.h"

namespace tuning {

using engine::GameObject;

void UpgradeWheels::reflect(engine::Fields<UpgradeWheels>& f) {
    using W = UpgradeWheels;
    f("forwardGripFactor", &W::forwardGripFactor)("sidewaysGripFactor", &W::sidewaysGripFactor)("radius", &W::radius)(
        "rim_radius", &W::rim_radius)("wheel_width", &W::wheel_width)("min_radius", &W::min_radius)(
        "max_radius", &W::max_radius)("wheel_mass", &W::wheel_mass)("tiresFront", &W::tiresFront)("tiresRear",
                                                                                                  &W::tiresRear)(
        "current_radius", &W::current_radius)("hide_calipers", &W::hide_calipers)("model_name", &W::model_name);
}

namespace {

// The root of the car a wheel belongs to: the object with the car's data sheet.
GameObject& carRootOf(GameObject& o) {
    GameObject* top = &o;
    for (GameObject* p = &o; p; p = p->parent()) {
        if (p->getComponent<KorCarDescription>()) return *p;
        top = p;
    }
    return *top;
}

bool holds(const GameObject& o, const char* name) {
    for (const auto& ch : o.children())
        if (ch->name == name || holds(*ch, name)) return true;
    return false;
}

// On the dyno only the rollers' supports stay visible under a wheel.
void hideAllButDynoSupport(GameObject& o) {
    for (const auto& ch : o.children()) {
        if (ch->name == "dyno_support") continue;
        if (holds(*ch, "dyno_support")) hideAllButDynoSupport(*ch);
        else ch->setActive(false);
    }
}

} // namespace

void UpgradeWheels::SetWheels(const std::string& model_name, bool useSpacers) {
    GameObject* holder = gameObject().parent();
    Upgradable* car = holder ? holder->getComponent<Upgradable>() : nullptr;
    vehicle::Axles* axles = car ? car->axles() : nullptr;
    if (!axles) {
        engine::logWarning("UpgradeWheels '" + model_name + "': not under a tuned car with axles");
        engine().destroy(&gameObject());
        return;
    }
    lifted_ = 0.f;
    // The same resource as every model mounted below, so the same radius.
    const KorCarDescription* desc = car->description();
    current_radius = std::min(std::max(desc ? desc->default_wheel_radius : radius, min_radius), max_radius);
    axles->frontAxle.tyreType = tiresFront;
    axles->rearAxle.tyreType = tiresRear;

    float extraTravel = 0.f; // the last wheel's answer counts; all wheels take the same model
    for (vehicle::Wheel* wheel : axles->allWheels()) {
        extraTravel = LoadWheelModel(*wheel, model_name, useSpacers);
        wheel->rimRadius = rim_radius;
        wheel->radius = current_radius;
        wheel->mass = wheel_mass;
        wheel->width = wheel_width;
    }
    axles->refreshWheels();
    for (vehicle::Axle* a : axles->all()) a->suspensionTravel += extraTravel;

    for (vehicle::Axle* a : {&axles->frontAxle, &axles->rearAxle}) {
        a->tyreType = a == &axles->frontAxle ? tiresFront : tiresRear;
        a->forwardGripFactor = forwardGripFactor;
        a->sidewaysGripFactor = sidewaysGripFactor;
        for (vehicle::Wheel* w : a->wheels()) {
            w->forwardGripFactor = forwardGripFactor;
            w->sidewaysGripFactor = sidewaysGripFactor;
            w->suspensionTravel = a->suspensionTravel;
        }
    }
    axles->applyTyreTypes();
    engine().destroy(&gameObject());
}

float UpgradeWheels::LoadWheelModel(vehicle::Wheel& wheel, const std::string& model_name, bool useSpacers) {
    GameObject& wheelObject = wheel.gameObject();
    GameObject* model = engine().instantiate("Wheels/" + model_name, &wheelObject);
    if (!model) return 0.f; // the old model stays rather than leaving the wheel bare
    UpgradeWheels* uw = model->getComponent<UpgradeWheels>();
    if (!uw) {
        engine::logError("wheel model 'Wheels/" + model_name + "' has no UpgradeWheels");
        engine().destroy(model);
        return 0.f;
    }
    if (GameObject* old = wheel.model.get(); old && old != model) engine().destroy(old);

    UpdateHeight(wheel, *uw);

    // Named so that the wheel takes this one, not the old model that goes at the end of the frame.
    model->name = "model";
    model->transform.localPosition = glm::vec3(0.f);
    wheel.model = model;
    wheel.refreshModel();
    if (uw->hide_calipers) wheel.hideCalipers();

    const KorCarDescription* desc = carRootOf(wheelObject).getComponent<KorCarDescription>();
    const float stockRadius = desc ? desc->default_wheel_radius : uw->radius;
    const float r = std::min(std::max(stockRadius, uw->min_radius), uw->max_radius);
    if (uw->radius > 0.f) model->transform.localScale = glm::vec3(r / uw->radius);
    uw->current_radius = r;
    current_radius = r;

    float extraTravel = 0.f;
    if (uw->min_radius > 1.05f * stockRadius) {
        if (useSpacers) {
            glm::vec3& p = wheelObject.transform.localPosition;
            p.x += (p.x >= 0.f ? 1.f : -1.f) * uw->wheel_width;
        } else {
            extraTravel = uw->min_radius + 0.05f - 1.05f * stockRadius;
        }
    }
    if (wheel.onDyno) hideAllButDynoSupport(wheelObject);
    return extraTravel;
}

void UpgradeWheels::UpdateHeight(vehicle::Wheel& wheel, const UpgradeWheels& uw) {
    GameObject& root = carRootOf(wheel.gameObject());
    const float clearance = uw.radius - (wheel.gameObject().position().y - root.position().y);
    // Lifting moves the wheels with the car, so every wheel of one mount would ask for
    // the same lift again: lift only by what this mount has not lifted yet.
    const float lift = clearance - lifted_;
    if (lift <= 0.f) return;
    lifted_ = clearance;
    const glm::vec3 target = root.position() + glm::vec3(0.f, lift, 0.f);
    // A simulated car is teleported with its body, or the next physics step would put it back.
    if (engine::Rigidbody* body = root.getComponent<engine::Rigidbody>()) body->moveTo(target, root.rotation());
    else root.setPosition(target);
}

} // namespace tuning
