/*
 * Hands each axle's settings down to its wheels and gathers axles and wheels into lists. The axle
 * is the source: start copies its values over the wheels' own, so a later change to an axle
 * reaches the wheels only through another apply call.
 */
#include "vehicle/Axles.h"

#include <string>

namespace vehicle {

void Axles::reflect(engine::Fields<Axles>& f) {
    f("frontAxle", &Axles::frontAxle)("rearAxle", &Axles::rearAxle)("otherAxles", &Axles::otherAxles);
    // More wheels than the wheel step holds is an error in the file, not wheels quietly
    // left out of the simulation.
    engine::FieldInfo& other = f.list.back();
    // The earlier reader is copied into the lambda before the assignment replaces it; calling
    // other.read inside would recurse. The limit is 16 / 2 - 2 = 6, so six further axles load and
    // a seventh throws. A value that is not an array goes straight to the earlier reader.
    other.read = [read = other.read](void* self, const nlohmann::json& j, engine::LoadContext& ctx) {
        if (j.is_array() && j.size() > kMaxOtherAxles)
            throw engine::FieldError("at most " + std::to_string(kMaxOtherAxles) + " further axles (" +
                                     std::to_string(kMaxWheels) + " wheels in all), not " + std::to_string(j.size()));
        read(self, j, ctx);
    };
}

std::vector<Wheel*> Axle::wheels() const {
    std::vector<Wheel*> out;
    for (Wheel* w : {leftWheel.get(), rightWheel.get()})
        if (w) out.push_back(w);
    return out;
}

std::vector<Axle*> Axles::all() {
    // The pointers refer to this component's own axles; resizing otherAxles invalidates those to
    // the further ones.
    std::vector<Axle*> out{&frontAxle, &rearAxle};
    for (auto& a : otherAxles) out.push_back(&a);
    return out;
}

std::vector<Wheel*> Axles::allWheels() const {
    std::vector<Wheel*> out;
    // The cast is needed because all() is not const; the axles are only read here.
    for (const Axle* a : const_cast<Axles*>(this)->all())
        for (Wheel* w : a->wheels()) out.push_back(w);
    return out;
}

void Axles::start() { applyAxleSettingsToWheels(); }

void Axles::applyAxleSettingsToWheels() {
    for (Axle* a : all())
        for (Wheel* w : a->wheels()) {
            w->tyreType = a->tyreType;
            w->forwardGripFactor = a->forwardGripFactor;
            w->sidewaysGripFactor = a->sidewaysGripFactor;
            w->suspensionTravel = a->suspensionTravel;
            // The axle's suspensionRate is the wheel's springRate; the other settings keep their
            // names.
            w->springRate = a->suspensionRate;
            w->bumpRate = a->bumpRate;
            w->reboundRate = a->reboundRate;
            w->fastBumpFactor = a->fastBumpFactor;
            w->fastReboundFactor = a->fastReboundFactor;
        }
}

void Axles::applyTyreTypes() {
    for (Axle* a : all())
        for (Wheel* w : a->wheels()) w->tyreType = a->tyreType;
}

void Axles::refreshWheels() {
    for (Wheel* w : allWheels()) w->refreshModel();
}

} // namespace vehicle
