// Rigid bodies: the compound of their colliders, mass and inertia, the poses going
// into Bullet before a step and coming back after it, and the component's methods.
#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/physics/PhysicsInternal.h"

namespace engine {

namespace {

// Drag in 1/s as Bullet's damping factor: exp(-drag t) after t seconds.
float dampingOf(float perSecond) { return 1.f - std::exp(-std::max(perSecond, 0.f)); }

btMatrix3x3 diagonal(const btVector3& d) { return btMatrix3x3(d.x(), 0, 0, 0, d.y(), 0, 0, 0, d.z()); }

// Inertia of a point mass at r about the origin (the parallel-axis term).
btMatrix3x3 offsetInertia(float m, const btVector3& r) {
    const float rr = r.dot(r);
    return btMatrix3x3(rr - r.x() * r.x(), -r.x() * r.y(), -r.x() * r.z(), //
                       -r.y() * r.x(), rr - r.y() * r.y(), -r.y() * r.z(), //
                       -r.z() * r.x(), -r.z() * r.y(), rr - r.z() * r.z()) *
           m;
}

} // namespace

void PhysicsWorld::Impl::addBody(Rigidbody& rb) {
    Batch batch(*this);
    auto h = std::make_unique<BodyHandle>();
    h->compound = std::make_unique<btCompoundShape>();
    btRigidBody::btRigidBodyConstructionInfo info(1.f, nullptr, h->compound.get(), btVector3(1, 1, 1));
    h->body = std::make_unique<btRigidBody>(info);
    h->tag = ObjectTag{&rb, nullptr, false};
    h->body->setUserPointer(&h->tag);
    h->body->setCollisionFlags(h->body->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    h->body->setSleepingThresholds(0.1f, 0.1f);
    rb.handle = std::move(h);
    rb.world = &self;
    bodies.push_back(&rb);
    // Take over the colliders this body now owns, from the scenery or from a body
    // further up the hierarchy.
    std::vector<Rigidbody*> list{&rb};
    for (Collider* c : rb.gameObject().getComponentsInChildren<Collider>()) {
        if (!c->handle || !live(*c) || ownerBody(*c) != &rb) continue;
        unplace(*c, list);
        place(*c, list);
    }
    rebuild(list);
}

void PhysicsWorld::Impl::removeBody(Rigidbody& rb) {
    Batch batch(*this);
    BodyHandle& h = *rb.handle;
    std::vector<Collider*> former = h.parts;
    former.insert(former.end(), h.riders.begin(), h.riders.end());
    std::vector<Rigidbody*> list;
    for (Collider* c : former) unplace(*c, list);
    world->removeRigidBody(h.body.get());
    std::erase(bodies, &rb);
    rb.handle.reset();
    rb.world = nullptr;
    std::erase(list, &rb);
    // Colliders that stay on go to the next body up, or become scenery.
    for (Collider* c : former)
        if (c->handle && live(*c)) place(*c, list);
    rebuild(list);
}

void PhysicsWorld::Impl::dropBody(Rigidbody& rb) {
    // From a destructor: the objects may be half gone, so nothing is read from them.
    BodyHandle& h = *rb.handle;
    for (auto it = touching.begin(); it != touching.end();) {
        const bool mine = std::find(h.parts.begin(), h.parts.end(), it->first.first) != h.parts.end() ||
                          std::find(h.parts.begin(), h.parts.end(), it->first.second) != h.parts.end();
        it = mine ? touching.erase(it) : std::next(it);
    }
    for (Collider* c : h.parts) c->handle->body = nullptr;
    for (Collider* c : h.riders) c->handle->body = c->handle->tag.body = nullptr;
    world->removeRigidBody(h.body.get());
    std::erase(bodies, &rb);
    rb.handle.reset();
    rb.world = nullptr;
}

void PhysicsWorld::Impl::rebuild(const std::vector<Rigidbody*>& list) {
    for (Rigidbody* rb : list)
        if (rb->handle) rebuildBody(*rb);
}

void PhysicsWorld::Impl::rebuildBody(Rigidbody& rb) {
    BodyHandle& h = *rb.handle;
    btRigidBody& body = *h.body;
    if (body.isInWorld()) world->removeRigidBody(&body);
    const GameObject& go = rb.gameObject();
    const btTransform toBody = poseOf(go).inverse();

    // Each part's pose in the body object's frame, and its share of the mass by volume.
    struct Part {
        ShapeHandle* shape;
        btTransform pose;
        float share;
    };
    std::vector<Part> parts;
    float totalVolume = 0.f;
    for (Collider* c : h.parts) {
        ShapeHandle* s = c->handle.get();
        if (!s || !s->shape) continue;
        parts.push_back({s, toBody * poseOf(c->gameObject()) * s->local, s->volume});
        totalVolume += s->volume;
    }
    for (auto& p : parts) p.share = totalVolume > 0.f ? p.share / totalVolume : 1.f / float(parts.size());

    const float mass = std::max(rb.mass, kMinMass);
    btVector3 com = toBt(rb.centerOfMass);
    if (rb.autoCenterOfMass && !parts.empty()) {
        com.setZero();
        for (auto& p : parts) com += p.pose.getOrigin() * p.share;
    }
    // Inertia about the centre of mass, then turned onto its principal axes, which
    // is the only form Bullet takes. A body without colliders gets a 1 m cube's.
    btMatrix3x3 tensor = diagonal(btVector3(1, 1, 1) * (mass / 6.f));
    if (!parts.empty()) {
        tensor = diagonal(btVector3(0, 0, 0));
        for (auto& p : parts) {
            const float m = mass * p.share;
            btVector3 own;
            p.shape->shape->calculateLocalInertia(m, own);
            const btMatrix3x3& r = p.pose.getBasis();
            tensor += r.scaled(own) * r.transpose() + offsetInertia(m, p.pose.getOrigin() - com);
        }
    }
    btMatrix3x3 axes;
    tensor.diagonalize(axes, 1e-5f, 20);
    const float floor = mass * 1e-6f;
    btVector3 inertia(std::max(tensor[0][0], floor), std::max(tensor[1][1], floor), std::max(tensor[2][2], floor));
    h.comFrame = btTransform(axes, com);
    h.unitInertia = inertia / mass;

    auto compound = std::make_unique<btCompoundShape>(true, int(parts.size()));
    const btTransform fromCom = h.comFrame.inverse();
    for (auto& p : parts) compound->addChildShape(fromCom * p.pose, p.shape->shape.get());
    body.setCollisionShape(compound.get());
    retiredCompounds.push_back(std::move(h.compound));
    h.compound = std::move(compound);

    const btTransform t = poseOf(go) * h.comFrame;
    body.setWorldTransform(t);
    body.setInterpolationWorldTransform(t);
    applyBodySettings(rb);
    world->addRigidBody(&body, layerGroup(go), -1);
    h.written.record(go);
    h.autoCom = rb.autoCenterOfMass;
    h.centerOfMass = rb.centerOfMass;
}

void PhysicsWorld::Impl::applyBodySettings(Rigidbody& rb) {
    BodyHandle& h = *rb.handle;
    btRigidBody& body = *h.body;
    const int flags =
        body.getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    if (rb.isKinematic) {
        body.setMassProps(0.f, btVector3(0, 0, 0));
        body.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        body.forceActivationState(DISABLE_DEACTIVATION);
    } else {
        const float mass = std::max(rb.mass, kMinMass);
        body.setMassProps(mass, h.unitInertia * mass);
        body.setCollisionFlags(flags);
        if (body.getActivationState() == DISABLE_DEACTIVATION) body.forceActivationState(ACTIVE_TAG);
        body.activate(true);
    }
    body.updateInertiaTensor();
    if (rb.useGravity) {
        body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(world->getGravity());
    } else {
        body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        body.setGravity(btVector3(0, 0, 0));
    }
    body.setDamping(dampingOf(rb.drag), dampingOf(rb.angularDrag));
    // Contacts take each collider's own material; this covers the rest.
    if (!h.parts.empty()) {
        body.setFriction(h.parts.front()->friction);
        body.setRestitution(h.parts.front()->restitution);
    }
    h.kinematic = rb.isKinematic;
    h.gravity = rb.useGravity;
    h.mass = rb.mass;
    h.drag = rb.drag;
    h.angularDrag = rb.angularDrag;
}

void PhysicsWorld::Impl::syncBodiesBeforeStep() {
    for (size_t i = 0; i < bodies.size(); ++i) {
        Rigidbody& rb = *bodies[i];
        BodyHandle& h = *rb.handle;
        btRigidBody& body = *h.body;
        // Fields set directly take effect here.
        if (rb.isKinematic != h.kinematic || rb.autoCenterOfMass != h.autoCom || rb.centerOfMass != h.centerOfMass)
            rebuildBody(rb);
        else if (rb.useGravity != h.gravity || rb.mass != h.mass || rb.drag != h.drag ||
                 rb.angularDrag != h.angularDrag)
            applyBodySettings(rb);
        const GameObject& go = rb.gameObject();
        if (rb.isKinematic) {
            // Bullet derives the kinematic body's velocity from this move.
            body.setWorldTransform(poseOf(go) * h.comFrame);
        } else if (!h.written.same(go) && go.localToWorld() != h.written.matrix()) {
            // Moved by code since the last step (or its parent was): a teleport.
            const btTransform t = poseOf(go) * h.comFrame;
            body.setWorldTransform(t);
            body.setInterpolationWorldTransform(t);
            body.updateInertiaTensor();
            body.activate(true);
            h.written.record(go);
        }
        h.preVelocity = body.getLinearVelocity();
        h.preAngular = body.getAngularVelocity();
        h.preCom = body.getCenterOfMassPosition();
    }
}

void PhysicsWorld::Impl::writeBackBodies() {
    // Parents before children, so that a body under a moving body lands where Bullet put it.
    std::vector<std::pair<int, Rigidbody*>>& order = writeOrder;
    order.clear();
    for (Rigidbody* rb : bodies) {
        if (rb->isKinematic) continue;
        int depth = 0;
        for (const GameObject* p = rb->gameObject().parent(); p; p = p->parent()) ++depth;
        // Kept in order of depth as it grows, the bodies' own order within one depth:
        // most bodies are roots, so this is one comparison each.
        order.emplace_back(depth, rb);
        for (size_t i = order.size() - 1; i > 0 && order[i - 1].first > depth; --i) std::swap(order[i - 1], order[i]);
    }
    for (auto& [depth, rb] : order) {
        BodyHandle& h = *rb->handle;
        const btTransform t = h.body->getWorldTransform() * h.comFrame.inverse();
        GameObject& go = rb->gameObject();
        go.setPosition(toGlm(t.getOrigin()));
        go.setRotation(glm::normalize(toGlm(t.getRotation())));
    }
    for (auto& [depth, rb] : order) rb->handle->written.record(rb->gameObject());
}

// --- the component ---

Rigidbody::Rigidbody() = default;

Rigidbody::~Rigidbody() {
    if (world) world->impl().dropBody(*this);
}

void Rigidbody::onEnable() {
    if (handle) return;
    if (PhysicsWorld* w = engine().service<PhysicsWorld>()) w->impl().addBody(*this);
}

void Rigidbody::onDisable() {
    if (world) world->impl().removeBody(*this);
}

glm::vec3 Rigidbody::velocity() const { return handle ? toGlm(handle->body->getLinearVelocity()) : glm::vec3(0.f); }

void Rigidbody::setVelocity(const glm::vec3& v) {
    if (!handle) return;
    handle->body->setLinearVelocity(toBt(v));
    handle->body->activate();
}

glm::vec3 Rigidbody::angularVelocity() const {
    return handle ? toGlm(handle->body->getAngularVelocity()) : glm::vec3(0.f);
}

void Rigidbody::setAngularVelocity(const glm::vec3& w) {
    if (!handle) return;
    handle->body->setAngularVelocity(toBt(w));
    handle->body->activate();
}

glm::vec3 Rigidbody::worldCenterOfMass() const {
    if (handle) return toGlm(handle->body->getCenterOfMassPosition());
    return gameObject().position() + gameObject().rotation() * centerOfMass;
}

glm::vec3 Rigidbody::pointVelocity(const glm::vec3& worldPoint) const {
    if (!handle) return glm::vec3(0.f);
    const btRigidBody& b = *handle->body;
    return toGlm(b.getVelocityInLocalPoint(toBt(worldPoint) - b.getCenterOfMassPosition()));
}

glm::vec3 Rigidbody::applyInverseInertia(const glm::vec3& torque) const {
    return handle ? toGlm(handle->body->getInvInertiaTensorWorld() * toBt(torque)) : glm::vec3(0.f);
}

// Every push wakes the body, so one driven each step never falls asleep.
void Rigidbody::addForce(const glm::vec3& force) {
    if (!handle) return;
    handle->body->applyCentralForce(toBt(force));
    handle->body->activate();
}

void Rigidbody::addForceAtPosition(const glm::vec3& force, const glm::vec3& worldPoint) {
    if (!handle) return;
    btRigidBody& b = *handle->body;
    b.applyForce(toBt(force), toBt(worldPoint) - b.getCenterOfMassPosition());
    b.activate();
}

void Rigidbody::addTorque(const glm::vec3& torque) {
    if (!handle) return;
    handle->body->applyTorque(toBt(torque));
    handle->body->activate();
}

void Rigidbody::addImpulseAtPosition(const glm::vec3& impulse, const glm::vec3& worldPoint) {
    if (!handle) return;
    btRigidBody& b = *handle->body;
    b.applyImpulse(toBt(impulse), toBt(worldPoint) - b.getCenterOfMassPosition());
    b.activate();
}

void Rigidbody::setMass(float kg) {
    mass = std::max(kg, kMinMass);
    if (handle) world->impl().applyBodySettings(*this);
}

void placeAt(GameObject& object, const glm::vec3& position, const glm::quat& rotation) {
    if (auto* body = object.getComponent<Rigidbody>()) {
        body->moveTo(position, rotation);
        body->setVelocity(glm::vec3(0.f));
        body->setAngularVelocity(glm::vec3(0.f));
    } else {
        object.setPosition(position);
        object.setRotation(rotation);
    }
}

void Rigidbody::moveTo(const glm::vec3& position, const glm::quat& rotation) {
    GameObject& go = gameObject();
    go.setPosition(position);
    go.setRotation(rotation);
    if (!handle) return;
    btRigidBody& b = *handle->body;
    const btTransform t = poseOf(go) * handle->comFrame;
    b.setWorldTransform(t);
    b.setInterpolationWorldTransform(t);
    b.updateInertiaTensor();
    world->impl().world->updateSingleAabb(&b);
    b.activate(true);
    handle->written.record(go);
}

void Rigidbody::wakeUp() {
    if (handle) handle->body->activate(true);
}

bool Rigidbody::isSleeping() const { return handle && handle->body->getActivationState() == ISLAND_SLEEPING; }

} // namespace engine
