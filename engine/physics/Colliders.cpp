// Colliders: their Bullet shapes, and where each is placed: in its body's compound,
// or as a loose object of its own (static scenery, or a trigger).
#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsInternal.h"

namespace engine {

Collider::Collider() = default;

Collider::~Collider() {
    if (world) world->impl().dropCollider(*this);
}

void Collider::onEnable() {
    if (handle) return;
    if (PhysicsWorld* w = engine().service<PhysicsWorld>()) w->impl().addCollider(*this);
}

void Collider::onDisable() {
    if (world) world->impl().removeCollider(*this);
}

namespace {

constexpr float kMinSize = 1e-4f;
constexpr float kHullMargin = 0.01f; // Bullet grows a hull by its margin; keep it thin

float maxOf(const glm::vec3& v) { return std::max({v.x, v.y, v.z}); }

std::string where(const Collider& c) { return "'" + c.gameObject().name + "'"; }

// Convex hull of the scaled points, centred on their bounds so that Bullet's inertia
// estimate (a box about the shape's origin) fits; the centre goes into `local`.
std::unique_ptr<btCollisionShape> hullOf(const std::vector<glm::vec3>& points, const glm::vec3& scale,
                                         btTransform& local, float& volume) {
    glm::vec3 lo(INFINITY), hi(-INFINITY);
    for (auto& p : points) {
        lo = glm::min(lo, p * scale);
        hi = glm::max(hi, p * scale);
    }
    const glm::vec3 mid = (lo + hi) * 0.5f;
    auto hull = std::make_unique<btConvexHullShape>();
    for (auto& p : points) hull->addPoint(toBt(p * scale - mid), false);
    hull->recalcLocalAabb();
    hull->optimizeConvexHull();
    hull->setMargin(kHullMargin);
    local.setOrigin(local.getOrigin() + toBt(mid));
    const glm::vec3 ext = glm::max(hi - lo, glm::vec3(kMinSize));
    volume = ext.x * ext.y * ext.z;
    return hull;
}

} // namespace

bool PhysicsWorld::Impl::buildShape(Collider& c, bool onBody) {
    ShapeHandle& h = *c.handle;
    const glm::vec3 signedScale = c.gameObject().lossyScale();
    const glm::vec3 s = glm::abs(signedScale);
    h.local = btTransform(btQuaternion::getIdentity(), toBt(c.center * signedScale));
    if (h.shape) retiredShapes.push_back(std::move(h.shape));
    if (h.mesh) retiredMeshes.push_back(std::move(h.mesh));
    constexpr float pi = std::numbers::pi_v<float>;

    if (auto* box = dynamic_cast<BoxCollider*>(&c)) {
        const glm::vec3 half = glm::max(glm::abs(box->size) * s * 0.5f, glm::vec3(kMinSize));
        auto shape = std::make_unique<btBoxShape>(toBt(half));
        // The margin sits inside the box; a thin box needs a thinner one.
        shape->setMargin(std::min(0.04f, 0.2f * std::min({half.x, half.y, half.z})));
        h.volume = 8.f * half.x * half.y * half.z;
        h.shape = std::move(shape);
    } else if (auto* sphere = dynamic_cast<SphereCollider*>(&c)) {
        const float r = std::max(std::abs(sphere->radius) * maxOf(s), kMinSize);
        h.shape = std::make_unique<btSphereShape>(r);
        h.volume = 4.f / 3.f * pi * r * r * r;
    } else if (auto* capsule = dynamic_cast<CapsuleCollider*>(&c)) {
        const int axis = std::clamp(capsule->direction, 0, 2);
        const float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
        const float r = std::max(std::abs(capsule->radius) * across, kMinSize);
        const float cylinder = std::max(std::abs(capsule->height) * s[axis] - 2.f * r, 0.f);
        if (axis == 0) h.shape = std::make_unique<btCapsuleShapeX>(r, cylinder);
        else if (axis == 1) h.shape = std::make_unique<btCapsuleShape>(r, cylinder);
        else h.shape = std::make_unique<btCapsuleShapeZ>(r, cylinder);
        h.volume = pi * r * r * cylinder + 4.f / 3.f * pi * r * r * r;
    } else if (auto* mesh = dynamic_cast<MeshCollider*>(&c)) {
        if (mesh->vertices.empty()) {
            logError("MeshCollider on " + where(c) + " has no vertices; it collides with nothing");
            return false;
        }
        if (mesh->convex || onBody) {
            if (!mesh->convex)
                logWarning("MeshCollider on " + where(c) +
                           ": a concave mesh cannot move with a body; its convex hull is used");
            h.shape = hullOf(mesh->vertices, signedScale, h.local, h.volume);
        } else {
            const int n = int(mesh->vertices.size());
            const auto& tri = mesh->triangles;
            const bool valid = !tri.empty() && tri.size() % 3 == 0 &&
                               std::all_of(tri.begin(), tri.end(), [n](int i) { return i >= 0 && i < n; });
            if (!valid) {
                logError("MeshCollider on " + where(c) +
                         ": triangles must be three vertex indices each, within the vertex list");
                return false;
            }
            h.mesh = std::make_unique<btTriangleMesh>();
            for (auto& v : mesh->vertices) h.mesh->findOrAddVertex(toBt(v * signedScale), false);
            for (size_t i = 0; i < tri.size(); i += 3) h.mesh->addTriangleIndices(tri[i], tri[i + 1], tri[i + 2]);
            h.shape = std::make_unique<btBvhTriangleMeshShape>(h.mesh.get(), true);
            h.volume = 0.f;
        }
    } else {
        logError("unknown collider type on " + where(c));
        return false;
    }
    h.shape->setUserPointer(&h);
    return true;
}

void PhysicsWorld::Impl::addCollider(Collider& c) {
    Batch batch(*this);
    c.handle = std::make_unique<ShapeHandle>();
    c.handle->collider = &c;
    c.world = &self;
    colliders.push_back(&c);
    std::vector<Rigidbody*> list;
    place(c, list);
    rebuild(list);
}

void PhysicsWorld::Impl::removeCollider(Collider& c) {
    Batch batch(*this);
    std::vector<Rigidbody*> list;
    unplace(c, list);
    std::erase(colliders, &c);
    c.handle.reset();
    c.world = nullptr;
    rebuild(list);
}

void PhysicsWorld::Impl::dropCollider(Collider& c) {
    // The object may be half gone: no events, no pose reads. A compound child is taken
    // out of the compound directly; the body keeps its mass until it is rebuilt.
    ShapeHandle& h = *c.handle;
    for (auto it = touching.begin(); it != touching.end();)
        it = (it->first.first == &c || it->first.second == &c) ? touching.erase(it) : std::next(it);
    if (h.object) world->removeCollisionObject(h.object.get());
    if (h.body && h.body->handle) {
        BodyHandle& b = *h.body->handle;
        std::erase(b.riders, &c);
        if (std::find(b.parts.begin(), b.parts.end(), &c) != b.parts.end()) {
            std::erase(b.parts, &c);
            b.compound->removeChildShape(h.shape.get());
        }
    }
    std::erase(colliders, &c);
    c.handle.reset();
    c.world = nullptr;
}

void PhysicsWorld::Impl::place(Collider& c, std::vector<Rigidbody*>& list) {
    ShapeHandle& h = *c.handle;
    Rigidbody* owner = ownerBody(c);
    // A body that is switching on in this same pass takes its colliders itself.
    if (owner && !owner->handle) return;
    h.key = shapeKey(c);
    if (!buildShape(c, owner && !c.isTrigger)) return;
    h.trigger = c.isTrigger;
    h.body = owner;
    if (owner && !c.isTrigger) {
        owner->handle->parts.push_back(&c);
        if (std::find(list.begin(), list.end(), owner) == list.end()) list.push_back(owner);
        return;
    }
    auto obj = std::make_unique<btCollisionObject>();
    obj->setCollisionShape(h.shape.get());
    obj->setWorldTransform(poseOf(c.gameObject()) * h.local);
    obj->setFriction(c.friction);
    obj->setRestitution(c.restitution);
    int flags =
        obj->getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    if (c.isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    obj->setCollisionFlags(flags);
    h.tag = ObjectTag{owner, &c, c.isTrigger};
    obj->setUserPointer(&h.tag);
    world->addCollisionObject(obj.get(), layerGroup(c.gameObject()), -1);
    h.object = std::move(obj);
    h.placed.record(c.gameObject());
    h.placedScale = c.gameObject().lossyScale();
    if (owner) owner->handle->riders.push_back(&c);
}

void PhysicsWorld::Impl::unplace(Collider& c, std::vector<Rigidbody*>& list) {
    ShapeHandle& h = *c.handle;
    forgetPairsOf(c);
    if (h.object) {
        world->removeCollisionObject(h.object.get());
        h.object.reset();
    }
    if (h.body && h.body->handle) {
        BodyHandle& b = *h.body->handle;
        std::erase(b.riders, &c);
        if (std::find(b.parts.begin(), b.parts.end(), &c) != b.parts.end()) {
            std::erase(b.parts, &c);
            if (std::find(list.begin(), list.end(), h.body) == list.end()) list.push_back(h.body);
        }
    }
    h.body = nullptr;
    // The old compound may still point at the shape until its body is rebuilt.
    if (h.shape) retiredShapes.push_back(std::move(h.shape));
    if (h.mesh) retiredMeshes.push_back(std::move(h.mesh));
}

std::array<float, 9> shapeKey(const Collider& c) {
    const std::array<float, 3> own = c.shapeFields();
    // k[8] is never equal to an empty key's.
    return {c.center.x, c.center.y, c.center.z, float(c.isTrigger), float(c.gameObject().layer), own[0],
            own[1],     own[2],     1.f};
}

void PhysicsWorld::Impl::syncColliders() {
    for (size_t i = 0; i < colliders.size(); ++i) {
        Collider& c = *colliders[i];
        ShapeHandle& h = *c.handle;
        // Fields changed since the shape was made (sizes, trigger, layer): make it again.
        if (shapeKey(c) != h.key) {
            std::vector<Rigidbody*> list;
            unplace(c, list);
            place(c, list);
            rebuild(list);
            continue;
        }
        // Loose objects follow their game objects when these moved (scenery moved by
        // code, triggers riding on a body). A change of scale rebuilds the shape.
        if (!h.object || h.placed.same(c.gameObject())) continue;
        if (c.gameObject().localToWorld() == h.placed.matrix()) {
            h.placed.record(c.gameObject()); // moved back, or only a zero's sign changed
            continue;
        }
        if (c.gameObject().lossyScale() != h.placedScale) {
            std::vector<Rigidbody*> list;
            unplace(c, list);
            place(c, list);
            rebuild(list);
            continue;
        }
        h.object->setWorldTransform(poseOf(c.gameObject()) * h.local);
        h.placed.record(c.gameObject());
    }
}

} // namespace engine
