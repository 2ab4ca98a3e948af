// Ray casts: the nearest non-trigger collider on the asked layers, passing through
// the shapes of one body (a car's own, when its wheels look for the road).
#include <algorithm>
#include <cmath>
#include <optional>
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

std::optional<CastRay> castRay(const glm::vec3& origin, const glm::vec3& direction, float maxDistance) {
    const float length = glm::length(direction);
    if (!(maxDistance > 0.f) || !(length > 0.f) || !std::isfinite(length)) return std::nullopt;
    const glm::vec3 dir = direction / length;
    return CastRay{toBt(origin), toBt(origin + dir * std::min(maxDistance, 1e7f))};
}

// The nearest hit once the ray test is done: large boxes, then what was hit.
bool finish(NearestHit& cb, const CastRay& ray, RaycastHit& hit) {
    cb.testLargeBoxes(ray.from, ray.to);
    if (!cb.hasHit() || !cb.collider) return false;
    hit.point = toGlm(cb.m_hitPointWorld);
    hit.normal = glm::normalize(toGlm(cb.m_hitNormalWorld));
    hit.distance = float(cb.m_closestHitFraction) * glm::length(toGlm(ray.to - ray.from));
    hit.collider = cb.collider;
    hit.body = cb.collider->handle->body;
    hit.object = &cb.collider->gameObject();
    return true;
}

// The objects whose broadphase boxes meet the box, in the order Bullet's ray walk of
// the broadphase visits them: each tree from its root, depth first, the second child
// before the first. A ray inside the box meets no object left out, and the objects it
// meets come in the same order as in its own walk.
void objectsMeeting(const btDbvtBroadphase& broadphase, const btDbvtVolume& box, std::vector<const btDbvtNode*>& stack,
                    std::vector<btCollisionObject*>& out) {
    out.clear();
    for (const btDbvt& tree : broadphase.m_sets) {
        if (!tree.m_root) continue;
        stack.assign(1, tree.m_root);
        while (!stack.empty()) {
            const btDbvtNode* node = stack.back();
            stack.pop_back();
            if (!Intersect(node->volume, box)) continue;
            if (node->isinternal()) {
                stack.push_back(node->childs[0]);
                stack.push_back(node->childs[1]);
            } else {
                out.push_back(static_cast<btCollisionObject*>(static_cast<btDbvtProxy*>(node->data)->m_clientObject));
            }
        }
    }
}

} // namespace

bool PhysicsWorld::raycast(const glm::vec3& origin, const glm::vec3& direction, float maxDistance, RaycastHit& hit,
                           uint32_t mask, const Rigidbody* ignore) const {
    const std::optional<CastRay> ray = castRay(origin, direction, maxDistance);
    if (!ray) return false;
    NearestHit cb(ray->from, ray->to, mask, ignore && ignore->handle ? ignore->handle->body.get() : nullptr);
    impl_->world->rayTest(ray->from, ray->to, cb);
    return finish(cb, *ray, hit);
}

void PhysicsWorld::raycastAll(std::span<const Ray> rays, std::span<std::optional<RaycastHit>> hits, uint32_t mask,
                              const Rigidbody* ignore) const {
    const size_t n = std::min(rays.size(), hits.size());
    std::vector<std::optional<CastRay>>& casts = impl_->rayCasts;
    casts.resize(n);
    btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi = -lo;
    for (size_t i = 0; i < n; ++i) {
        hits[i].reset();
        const std::optional<CastRay>& ray = casts[i] = castRay(rays[i].origin, rays[i].direction, rays[i].maxDistance);
        if (!ray) continue;
        lo.setMin(ray->from);
        lo.setMin(ray->to);
        hi.setMax(ray->from);
        hi.setMax(ray->to);
    }
    if (!(lo.x() <= hi.x())) return; // nothing to cast
    std::vector<btCollisionObject*>& objects = impl_->rayObjects;
    objectsMeeting(*impl_->broadphase, btDbvtVolume::FromMM(lo, hi), impl_->rayStack, objects);
    const btCollisionObject* skip = ignore && ignore->handle ? ignore->handle->body.get() : nullptr;
    for (size_t i = 0; i < n; ++i) {
        if (!casts[i]) continue;
        const CastRay& ray = *casts[i];
        NearestHit cb(ray.from, ray.to, mask, skip);
        // What Bullet's ray test does with each object its walk meets.
        const btTransform from(btMatrix3x3::getIdentity(), ray.from), to(btMatrix3x3::getIdentity(), ray.to);
        for (btCollisionObject* o : objects) {
            if (cb.m_closestHitFraction == 0.f) break; // nothing comes nearer
            if (cb.needsCollision(o->getBroadphaseHandle()))
                btCollisionWorld::rayTestSingle(from, to, o, o->getCollisionShape(), o->getWorldTransform(), cb);
        }
        RaycastHit hit;
        if (finish(cb, ray, hit)) hits[i] = hit;
    }
}

} // namespace engine
