// Ray casts: the nearest non-trigger collider on the asked layers, passing through
// the shapes of one body (a car's own, when its wheels look for the road).
#include <cmath>

#include "engine/physics/PhysicsInternal.h"

namespace engine {

namespace {

struct NearestHit : btCollisionWorld::ClosestRayResultCallback {
    NearestHit(const btVector3& from, const btVector3& to, uint32_t mask, const btCollisionObject* ignore)
        : ClosestRayResultCallback(from, to), mask(mask), ignore(ignore) {}

    bool accepts(const Collider& c) const {
        return !c.isTrigger && (mask & layerMaskBit(c.gameObject().layer)) != 0;
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o == ignore) return false;
        const auto* tag = static_cast<const ObjectTag*>(o->getUserPointer());
        if (!tag) return false;
        return !tag->collider || accepts(*tag->collider); // a body's parts are checked one by one
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // For a compound the child's index comes as the triangle index.
        const int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        Collider* c = colliderOf(r.m_collisionObject, index);
        if (!c || !accepts(*c)) return m_closestHitFraction;
        collider = c;
        return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
    }

    uint32_t mask;
    const btCollisionObject* ignore;
    Collider* collider = nullptr;
};

} // namespace

bool PhysicsWorld::raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, RaycastHit& hit,
                           uint32_t mask, const Rigidbody* ignore) const {
    const float length = glm::length(direction);
    if (!(maxDistance > 0.f) || !(length > 0.f) || !std::isfinite(length)) return false;
    const glm::vec3 dir = direction / length;
    const btVector3 from = toBt(origin), to = toBt(origin + dir * std::min(maxDistance, 1e7f));
    NearestHit cb(from, to, mask, ignore && ignore->handle ? ignore->handle->body.get() : nullptr);
    impl_->world->rayTest(from, to, cb);
    if (!cb.hasHit() || !cb.collider) return false;
    hit.point = toGlm(cb.m_hitPointWorld);
    hit.normal = glm::normalize(toGlm(cb.m_hitNormalWorld));
    hit.distance = float(cb.m_closestHitFraction) * glm::length(toGlm(to - from));
    hit.collider = cb.collider;
    hit.body = cb.collider->handle->body;
    hit.object = &cb.collider->gameObject();
    return true;
}

} // namespace engine
