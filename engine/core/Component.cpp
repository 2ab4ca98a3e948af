/*
 * Reaches the engine and its clock through the owner, and turns changes of the enabled flag into
 * activation refreshes; engine() and time() need an owner, while the other two methods accept
 * none.
 */
#include "engine/core/Component.h"

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"

namespace engine {

Engine& Component::engine() const { return owner_->engine(); }

const Time& Component::time() const { return owner_->engine().time(); }

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyPending_ && owner_ && owner_->activeInHierarchy();
}

void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    if (owner_) owner_->refreshActivationKeepingShape();
}

} // namespace engine
