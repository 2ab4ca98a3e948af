// The world: Bullet's objects, the step the engine's frame loop drives, and the
// bookkeeping shared by bodies, colliders and contacts.
#include <algorithm>
#include <stdexcept>

#include "engine/core/Engine.h"
#include "engine/physics/PhysicsInternal.h"

namespace engine {

std::unique_ptr<btOverlapFilterCallback> makePairFilter(); // Contacts.cpp

namespace {

// Bullet's world, with one saving in the bounding-box pass of each step: a loose static
// object (scenery, a trigger) whose pose has not changed since its box was last worked
// out hands the broadphase that same box again instead of working it out afresh from
// its shape (a ground mesh's box costs as much as a car's). The broadphase gets the
// very calls it got before, in the same order, so pairs, contacts and ray tests see the
// same world; an object moved by code (or by a parent) has its box worked out anew.
class StepWorld : public btDiscreteDynamicsWorld {
public:
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

    void updateAabbs() override {
        for (int i = 0; i < m_collisionObjects.size(); ++i) {
            btCollisionObject* o = m_collisionObjects[i];
            if (!m_forceUpdateAllAabbs && !o->isActive()) continue;
            auto* tag = static_cast<ObjectTag*>(o->getUserPointer());
            const bool loose = o->getInternalType() == btCollisionObject::CO_COLLISION_OBJECT && o->isStaticObject();
            if (!loose || !tag) {
                updateSingleAabb(o);
                continue;
            }
            if (tag->boxRevision == o->getUpdateRevisionInternal()) {
                btBroadphaseProxy* proxy = o->getBroadphaseHandle();
                const btVector3 lo = proxy->m_aabbMin, hi = proxy->m_aabbMax;
                m_broadphasePairCache->setAabb(proxy, lo, hi, m_dispatcher1);
                continue;
            }
            updateSingleAabb(o);
            tag->boxRevision = o->getUpdateRevisionInternal();
        }
    }
};

} // namespace

PhysicsWorld::Impl::Impl(Engine& e, PhysicsWorld& s) : engine(e), self(s) {
    config = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
    broadphase = std::make_unique<btDbvtBroadphase>();
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    world = std::make_unique<StepWorld>(dispatcher.get(), broadphase.get(), solver.get(), config.get());
    world->setGravity(btVector3(0, -9.81f, 0));
    filter = makePairFilter();
    world->getPairCache()->setOverlapFilterCallback(filter.get());
    // Per-collider friction and restitution, also for the children of a compound.
    gContactAddedCallback = &combineMaterials;
}

PhysicsWorld::Impl::~Impl() { releaseAll(); }

void PhysicsWorld::Impl::releaseAll() {
    // Bodies first: their compounds point at the colliders' shapes.
    for (Rigidbody* rb : std::exchange(bodies, {})) {
        world->removeRigidBody(rb->handle->body.get());
        rb->handle.reset();
        rb->world = nullptr;
    }
    for (Collider* c : std::exchange(colliders, {})) {
        if (c->handle->object) world->removeCollisionObject(c->handle->object.get());
        c->handle.reset();
        c->world = nullptr;
    }
    touching.clear();
    pending.clear();
    retiredCompounds.clear();
    retiredShapes.clear();
    retiredMeshes.clear();
}

void PhysicsWorld::Impl::endBatch() {
    if (--batchDepth > 0) return;
    retiredCompounds.clear();
    retiredShapes.clear();
    retiredMeshes.clear();
    ++batchDepth; // changes made by handlers queue their events behind these
    while (!pending.empty()) {
        auto events = std::exchange(pending, {});
        for (auto& e : events) deliver(e);
    }
    --batchDepth;
    retiredCompounds.clear();
    retiredShapes.clear();
    retiredMeshes.clear();
}

void PoseRecord::record(const GameObject& o) {
    chain.clear();
    for (const GameObject* p = &o; p; p = p->parent()) chain.push_back(p->transform);
}

bool PoseRecord::same(const GameObject& o) const {
    size_t i = 0;
    for (const GameObject* p = &o; p; p = p->parent(), ++i)
        if (i == chain.size() || !(p->transform == chain[i])) return false;
    return i == chain.size();
}

glm::mat4 PoseRecord::matrix() const {
    if (chain.empty()) return glm::mat4(1.f);
    // Root first, each level's local matrix on the right, as localToWorld() multiplies.
    glm::mat4 m = chain.back().localMatrix();
    for (size_t i = chain.size() - 1; i-- > 0;) m = m * chain[i].localMatrix();
    return m;
}

bool alive(const GameObject& o) {
    for (const GameObject* p = &o; p; p = p->parent())
        if (p->destroyPending()) return false;
    return true;
}

bool simulates(const Rigidbody& rb) { return rb.isActiveAndEnabled() && alive(rb.gameObject()); }

bool live(const Collider& c) { return c.isActiveAndEnabled() && alive(c.gameObject()); }

Rigidbody* ownerBody(const Collider& c) {
    for (const GameObject* o = &c.gameObject(); o; o = o->parent())
        for (Rigidbody* rb : o->getComponents<Rigidbody>())
            if (simulates(*rb)) return rb;
    return nullptr;
}

Collider* colliderOf(const btCollisionObject* o, int index) {
    const auto* tag = static_cast<const ObjectTag*>(o->getUserPointer());
    if (!tag) return nullptr;
    if (tag->collider) return tag->collider;
    const btCollisionShape* shape = o->getCollisionShape();
    if (!shape || !shape->isCompound()) return nullptr;
    const auto* compound = static_cast<const btCompoundShape*>(shape);
    if (index < 0 || index >= compound->getNumChildShapes()) return nullptr;
    const auto* h = static_cast<const ShapeHandle*>(compound->getChildShape(index)->getUserPointer());
    return h ? h->collider : nullptr;
}

uint32_t layerMaskBit(int layer) {
    return layer >= 0 && layer < kLayerCount ? layerBit(layer) : layerBit(kDefaultLayer);
}

int layerGroup(const GameObject& o) { return int(layerMaskBit(o.layer)); }

PhysicsWorld::PhysicsWorld(Engine& engine) : engine_(engine) {
    if (engine.service<PhysicsWorld>()) throw std::logic_error("the engine already has a physics world");
    impl_ = std::make_unique<Impl>(engine, *this);
    engine.addSystem(this);
    engine.setService<PhysicsWorld>(this);
}

PhysicsWorld::~PhysicsWorld() {
    impl_->releaseAll();
    engine_.removeSystem(this);
    if (engine_.service<PhysicsWorld>() == this) engine_.setService<PhysicsWorld>(nullptr);
}

void PhysicsWorld::setGravity(const glm::vec3& g) {
    impl_->world->setGravity(toBt(g)); // bodies with useGravity off keep their own zero
    for (Rigidbody* rb : impl_->bodies) rb->handle->body->activate();
}

glm::vec3 PhysicsWorld::gravity() const { return toGlm(impl_->world->getGravity()); }

void PhysicsWorld::physicsStep(Engine&, float dt) {
    if (dt <= 0.f) return;
    Impl::Batch batch(*impl_);
    impl_->syncColliders();
    impl_->syncBodiesBeforeStep();
    // The frame loop already runs fixed steps: exactly one Bullet step of dt.
    impl_->world->stepSimulation(dt, 0);
    impl_->writeBackBodies();
    impl_->findContacts();
}

// Bodies and colliders follow their components' onEnable and onDisable, which a load
// runs for both scenes; nothing is left to do here.
void PhysicsWorld::sceneLoaded(Engine&) {}

PhysicsWorld& installPhysics(Engine& engine) {
    auto* world = new PhysicsWorld(engine);
    engine.atShutdown([world] { delete world; });
    return *world;
}

void registerPhysicsComponents(ComponentRegistry& registry) {
    registry.add<Rigidbody>("Rigidbody");
    registry.add<BoxCollider>("BoxCollider");
    registry.add<SphereCollider>("SphereCollider");
    registry.add<CapsuleCollider>("CapsuleCollider");
    registry.add<MeshCollider>("MeshCollider");
}

} // namespace engine
