// Which pairs Bullet looks at, the material of a contact, and the trigger and
// collision callbacks found from the dispatcher's contact manifolds after each step.
#include <exception>
#include <functional>
#include <limits>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsInternal.h"

namespace engine {

namespace {

const ObjectTag* tagOf(const btBroadphaseProxy* p) {
    return static_cast<const ObjectTag*>(static_cast<const btCollisionObject*>(p->m_clientObject)->getUserPointer());
}

bool isDynamicBody(const btBroadphaseProxy* p, const ObjectTag& t) {
    return !t.collider && !static_cast<const btCollisionObject*>(p->m_clientObject)->isStaticOrKinematicObject();
}

// Layers first (for now every layer meets every other). Then: a trigger overlaps
// anything that has a body on one side; a contact needs a dynamic body on one side;
// nothing meets its own body.
struct PairFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
            !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        const ObjectTag* t0 = tagOf(p0);
        const ObjectTag* t1 = tagOf(p1);
        if (!t0 || !t1) return true;
        if (t0->body && t0->body == t1->body) return false;
        if (t0->trigger || t1->trigger) return t0->body || t1->body;
        return isDynamicBody(p0, *t0) || isDynamicBody(p1, *t1);
    }
};

// The collider record behind a contact's side: the shape of a compound child or of a
// loose object; for a triangle of a mesh, the mesh one level up.
const ShapeHandle* shapeOf(const btCollisionObjectWrapper* w) {
    for (; w; w = w->m_parent)
        if (auto* h = static_cast<const ShapeHandle*>(w->getCollisionShape()->getUserPointer())) return h;
    return nullptr;
}

btVector3 velocityAt(const Collider& c, const btVector3& point) {
    const Rigidbody* rb = c.handle ? c.handle->body : nullptr;
    if (!rb || !rb->handle) return btVector3(0, 0, 0);
    const BodyHandle& h = *rb->handle;
    return h.preVelocity + h.preAngular.cross(point - h.preCom);
}

} // namespace

std::unique_ptr<btOverlapFilterCallback> makePairFilter() { return std::make_unique<PairFilter>(); }

bool combineMaterials(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                      const btCollisionObjectWrapper* w1, int, int) {
    const ShapeHandle* s0 = shapeOf(w0);
    const ShapeHandle* s1 = shapeOf(w1);
    const btCollisionObject* o0 = w0->getCollisionObject();
    const btCollisionObject* o1 = w1->getCollisionObject();
    const float f0 = s0 ? s0->collider->friction : float(o0->getFriction());
    const float f1 = s1 ? s1->collider->friction : float(o1->getFriction());
    const float r0 = s0 ? s0->collider->restitution : float(o0->getRestitution());
    const float r1 = s1 ? s1->collider->restitution : float(o1->getRestitution());
    cp.m_combinedFriction = 0.5f * (f0 + f1);
    cp.m_combinedRestitution = 0.5f * (r0 + r1);
    return true;
}

void PhysicsWorld::Impl::findContacts() {
    // Every collider pair with contact points this step, and its deepest point seen
    // from the pair's first collider.
    struct Seen {
        bool touching = false;
        float depth = std::numeric_limits<float>::max();
        btVector3 onFirst, onSecond, normal; // normal points from the second into the first
    };
    std::map<Pair, Seen> seen;
    const int manifolds = dispatcher->getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        const btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        for (int j = 0; j < m->getNumContacts(); ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            Collider* a = colliderOf(m->getBody0(), pt.m_index0);
            Collider* b = colliderOf(m->getBody1(), pt.m_index1);
            if (!a || !b || a == b) continue;
            const bool swap = std::less<Collider*>{}(b, a);
            Seen& s = seen[swap ? Pair{b, a} : Pair{a, b}];
            const float d = pt.getDistance();
            // A point the solver pushed on counts even while still apart: Bullet stops
            // a fast body on a contact up to a couple of centimetres ahead.
            if (d <= kTouchDistance || pt.getAppliedImpulse() > 0.f) s.touching = true;
            if (d < s.depth) {
                s.depth = d;
                s.onFirst = swap ? pt.getPositionWorldOnB() : pt.getPositionWorldOnA();
                s.onSecond = swap ? pt.getPositionWorldOnA() : pt.getPositionWorldOnB();
                s.normal = swap ? -pt.m_normalWorldOnB : pt.m_normalWorldOnB;
            }
        }
    }
    // Pairs whose last point is gone have ended; only triggers report it.
    for (auto it = touching.begin(); it != touching.end();) {
        if (seen.contains(it->first)) {
            ++it;
            continue;
        }
        if (it->second) {
            queuePair(Event::Exit, *it->first.first, *it->first.second, nullptr);
            queuePair(Event::Exit, *it->first.second, *it->first.first, nullptr);
        }
        it = touching.erase(it);
    }
    for (auto& [pair, s] : seen) {
        if (!s.touching || touching.contains(pair)) continue;
        auto [a, b] = pair;
        const bool trigger = a->handle->trigger || b->handle->trigger;
        touching.emplace(pair, trigger);
        if (trigger) {
            queuePair(Event::Enter, *a, *b, nullptr);
            queuePair(Event::Enter, *b, *a, nullptr);
            continue;
        }
        const btVector3 point = (s.onFirst + s.onSecond) * 0.5f;
        const btVector3 va = velocityAt(*a, point), vb = velocityAt(*b, point);
        CollisionEvent ea{nullptr, toGlm(point), toGlm(s.normal.normalized()), toGlm(vb - va)};
        CollisionEvent eb{nullptr, toGlm(point), -ea.normal, -ea.relativeVelocity};
        queuePair(Event::Collision, *a, *b, &ea);
        queuePair(Event::Collision, *b, *a, &eb);
    }
}

void PhysicsWorld::Impl::forgetPairsOf(Collider& c) {
    for (auto it = touching.begin(); it != touching.end();) {
        auto [a, b] = it->first;
        if (a != &c && b != &c) {
            ++it;
            continue;
        }
        if (it->second) {
            queuePair(Event::Exit, *a, *b, nullptr);
            queuePair(Event::Exit, *b, *a, nullptr);
        }
        it = touching.erase(it);
    }
}

void PhysicsWorld::Impl::queuePair(Event::Kind kind, Collider& self, Collider& other, const CollisionEvent* contact) {
    // To the collider's object, and to its body's object when that is another one.
    Event e{kind, Ref<GameObject>(&self.gameObject()), Ref<GameObject>(&other.gameObject()),
            contact ? *contact : CollisionEvent{}};
    pending.push_back(e);
    const Rigidbody* rb = self.handle ? self.handle->body : nullptr;
    if (rb && &rb->gameObject() != &self.gameObject()) {
        e.target = &rb->gameObject();
        pending.push_back(e);
    }
}

void PhysicsWorld::Impl::deliver(const Event& e) {
    GameObject* target = e.target.get();
    if (!target || !alive(*target) || !target->activeInHierarchy()) return;
    std::vector<Ref<Component>> receivers;
    for (auto& c : target->components()) receivers.emplace_back(c.get());
    static const char* names[] = {"onTriggerEnter", "onTriggerExit", "onCollisionEnter"};
    for (auto& ref : receivers) {
        Component* c = ref.get();
        if (!c || !c->isActiveAndEnabled()) continue;
        try {
            if (e.kind == Event::Collision) {
                CollisionEvent ev = e.contact;
                ev.other = e.other.get();
                c->onCollisionEnter(ev);
            } else {
                const TriggerEvent ev{e.other.get()};
                if (e.kind == Event::Enter) c->onTriggerEnter(ev);
                else c->onTriggerExit(ev);
            }
        } catch (const std::exception& ex) {
            logError(std::string(names[e.kind]) + " of " + engine.registry().nameOf(*c) + " on '" + target->name +
                     "': " + ex.what());
        } catch (...) {
            logError(std::string(names[e.kind]) + " of " + engine.registry().nameOf(*c) + " on '" + target->name +
                     "': unknown exception");
        }
    }
}

} // namespace engine
