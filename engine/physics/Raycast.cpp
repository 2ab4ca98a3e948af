// Ray casts: the nearest non-trigger collider on the asked layers, passing through
// the shapes of one body (a car's own, when its wheels look for the road).
#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "engine/physics/PhysicsInternal.h"

namespace engine {

namespace {

// Boxes whose half-extent vector is longer than this (m) get the exact ray test.
constexpr float kExactBoxSize = 20.f;

struct NearestHit : btCollisionWorld::ClosestRayResultCallback {
    NearestHit(const btVector3& from, const btVector3& to, uint32_t mask, const btCollisionObject* ignore)
        : ClosestRayResultCallback(from, to), mask(mask), ignore(ignore) {}

    bool accepts(const Collider& c) const { return !c.isTrigger && (mask & layerMaskBit(c.gameObject().layer)) != 0; }

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (o == ignore) return false;
        const auto* tag = static_cast<const ObjectTag*>(o->getUserPointer());
        if (!tag) return false;
        if (!tag->collider) {
            // A body's parts are checked one by one; none of them on the asked layers
            // (a car's own body under its shadow's ray) spares testing its shapes.
            if (!tag->body || !tag->body->handle) return true;
            const auto& parts = tag->body->handle->parts;
            return std::any_of(parts.begin(), parts.end(), [this](const Collider* c) { return c && accepts(*c); });
        }
        if (!accepts(*tag->collider)) return false;
        // Bullet's ray test loses precision on very large boxes (a long straight's
        // ground), and wheels ride on ray tests: those are tested exactly below.
        const btCollisionShape* shape = o->getCollisionShape();
        if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE &&
            static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin().length() > kExactBoxSize) {
            largeBoxes.push_back({o, tag->collider});
            return false;
        }
        return true;
    }

    // The exact ray test against a box: the slabs of its three axes.
    void testLargeBoxes(const btVector3& from, const btVector3& to) {
        for (auto& [o, c] : largeBoxes) {
            const btTransform& t = o->getWorldTransform();
            const btVector3 half = static_cast<const btBoxShape*>(o->getCollisionShape())->getHalfExtentsWithMargin();
            const btVector3 a = t.invXform(from), b = t.invXform(to), d = b - a;
            float enter = 0.f, leave = 1.f;
            int axis = -1;
            float sign = 0.f;
            bool miss = false;
            for (int i = 0; i < 3 && !miss; ++i) {
                if (std::abs(d[i]) < 1e-12f) {
                    miss = a[i] < -half[i] || a[i] > half[i];
                    continue;
                }
                float t0 = (-half[i] - a[i]) / d[i], t1 = (half[i] - a[i]) / d[i];
                float s = -1.f;
                if (t0 > t1) std::swap(t0, t1), s = 1.f;
                if (t0 > enter) enter = t0, axis = i, sign = s;
                leave = std::min(leave, t1);
                miss = enter > leave;
            }
            if (miss || axis < 0 || enter >= m_closestHitFraction) continue; // a ray from inside has no entry
            btVector3 normal(0, 0, 0);
            normal[axis] = sign;
            m_closestHitFraction = enter;
            m_collisionObject = o;
            m_hitNormalWorld = t.getBasis() * normal;
            m_hitPointWorld = from.lerp(to, enter);
            collider = c;
        }
    }

    mutable std::vector<std::pair<const btCollisionObject*, Collider*>> largeBoxes;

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
    cb.testLargeBoxes(from, to);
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
