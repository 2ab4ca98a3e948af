// The physics world's private records and the Bullet side of them. Included only by
// the .cpp files of engine/physics: game code never sees Bullet.
#pragma once
#include <array>
#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <btBulletDynamicsCommon.h>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Events.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {

inline btVector3 toBt(const glm::vec3& v) { return {v.x, v.y, v.z}; }
inline glm::vec3 toGlm(const btVector3& v) { return {float(v.x()), float(v.y()), float(v.z())}; }
inline btQuaternion toBt(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }
inline glm::quat toGlm(const btQuaternion& q) { return {float(q.w()), float(q.x()), float(q.y()), float(q.z())}; }
// An object's world pose without its scale: the frame bodies and shapes live in.
inline btTransform poseOf(const GameObject& o) { return btTransform(toBt(o.rotation()), toBt(o.position())); }

// An object's world pose as last seen, kept as the local poses from the object up to
// its root. The world matrix is made of these alone, so an object whose poses all read
// the same has not moved, which is told without building the matrix every step.
struct PoseRecord {
    std::vector<Transform> chain; // the object's own first; empty until recorded

    void record(const GameObject& o);
    bool same(const GameObject& o) const;
    // The world matrix as localToWorld() made it from these poses.
    glm::mat4 matrix() const;
};

// What a Bullet collision object stands for; its user pointer.
struct ObjectTag {
    Rigidbody* body = nullptr;    // the body it is or rides on
    Collider* collider = nullptr; // set for a loose object: static scenery or a trigger
    bool trigger = false;
    // A loose object's pose revision (Bullet's count of changes to it) that its
    // broadphase box was last worked out for; -1 before the first.
    int boxRevision = -1;
};

// A ray as raycast() casts it: from its origin to its far end.
struct CastRay {
    btVector3 from, to;
};

// One collider's shape and where it is placed: a child of its body's compound, or a
// loose collision object of its own (static scenery, or a trigger, which never joins
// a compound so that it cannot push anything).
struct ShapeHandle {
    Collider* collider = nullptr;
    std::unique_ptr<btCollisionShape> shape;   // its user pointer is this record
    std::unique_ptr<btTriangleMesh> mesh;      // triangles of a concave mesh
    btTransform local;                         // shape pose in the collider object's unscaled frame
    float volume = 0.f;                        // shares out the body's mass
    std::unique_ptr<btCollisionObject> object; // when loose
    ObjectTag tag;
    Rigidbody* body = nullptr; // the body it belongs to, as compound child or riding trigger
    bool trigger = false;      // as placed
    PoseRecord placed;         // the object's pose when the loose object was last moved
    glm::vec3 placedScale{1.f};
    std::array<float, 9> key{}; // the fields the shape was built from, to notice changes
};

// One body: its Bullet rigid body, the compound of its colliders and the frame of its
// centre of mass. Bullet keeps a body's origin at its centre of mass, on its principal
// axes; comFrame is that frame in the body object's unscaled frame.
struct BodyHandle {
    std::unique_ptr<btRigidBody> body;
    std::unique_ptr<btCompoundShape> compound;
    std::vector<Collider*> parts;  // compound children, in order
    std::vector<Collider*> riders; // triggers moving with the body
    btTransform comFrame = btTransform::getIdentity();
    btVector3 unitInertia{1, 1, 1}; // principal inertia per kilogram
    ObjectTag tag;
    PoseRecord written; // the object's pose after the last write-back
    // Settings as applied, to notice fields changed directly.
    bool kinematic = false, gravity = true, autoCom = false;
    float mass = 1.f, drag = 0.f, angularDrag = 0.f;
    glm::vec3 centerOfMass{0.f};
    // State before the last step, for the impact speed of contacts.
    btVector3 preVelocity{0, 0, 0}, preAngular{0, 0, 0}, preCom{0, 0, 0};
};

// Closer than this (or once the solver pushes on it) a pair starts touching; it stays
// touching until Bullet drops the pair's last contact point (beyond its
// contact-breaking distance), so a resting body does not flicker.
constexpr float kTouchDistance = 0.001f;
constexpr float kMinMass = 1e-3f;

struct PhysicsWorld::Impl {
    Impl(Engine& engine, PhysicsWorld& self);
    ~Impl();

    Engine& engine;
    PhysicsWorld& self;
    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btOverlapFilterCallback> filter;
    std::unique_ptr<btDiscreteDynamicsWorld> world;

    std::vector<Rigidbody*> bodies;                     // every body with a handle
    std::vector<std::pair<int, Rigidbody*>> writeOrder; // scratch of writeBackBodies
    std::vector<Collider*> colliders;                   // every collider with a handle
    // Scratch of raycastAll, kept so that a car's step allocates nothing.
    std::vector<const btDbvtNode*> rayStack;
    std::vector<btCollisionObject*> rayObjects;
    std::vector<std::optional<CastRay>> rayCasts;

    // Touching collider pairs (lower address first) and whether they are trigger overlaps.
    using Pair = std::pair<Collider*, Collider*>;
    std::map<Pair, bool> touching;

    // Callbacks wait until the outermost change is done, so that a handler which
    // switches objects on or off never runs in the middle of one.
    struct Event {
        enum Kind { Enter, Exit, Collision } kind;
        Ref<GameObject> target, other;
        CollisionEvent contact;
    };
    std::vector<Event> pending;
    int batchDepth = 0;
    struct Batch {
        explicit Batch(Impl& i) : impl(i) { ++impl.batchDepth; }
        ~Batch() { impl.endBatch(); }
        Impl& impl;
    };
    void endBatch();

    // Shapes made unused during a change; freed once compounds no longer point at them.
    std::vector<std::unique_ptr<btCollisionShape>> retiredShapes;
    std::vector<std::unique_ptr<btTriangleMesh>> retiredMeshes;
    std::vector<std::unique_ptr<btCompoundShape>> retiredCompounds;

    // Bodies.cpp
    void addBody(Rigidbody& rb);
    void removeBody(Rigidbody& rb);
    void dropBody(Rigidbody& rb); // from a destructor: frees without touching objects
    void rebuildBody(Rigidbody& rb);
    void rebuild(const std::vector<Rigidbody*>& list);
    void applyBodySettings(Rigidbody& rb);
    void syncBodiesBeforeStep();
    void writeBackBodies();

    // Colliders.cpp
    void addCollider(Collider& c);
    void removeCollider(Collider& c);
    void dropCollider(Collider& c); // from a destructor
    void place(Collider& c, std::vector<Rigidbody*>& rebuildList);
    void unplace(Collider& c, std::vector<Rigidbody*>& rebuildList);
    bool buildShape(Collider& c, bool onBody);
    void syncColliders();

    // Contacts.cpp
    void findContacts();
    void forgetPairsOf(Collider& c); // trigger exits for the pairs it was in
    void queuePair(Event::Kind kind, Collider& self, Collider& other, const CollisionEvent* contact);
    void deliver(const Event& e);

    void releaseAll();
};

// Alive: neither it nor an ancestor is being destroyed.
bool alive(const GameObject& o);
// Bodies and colliders take part while active, enabled and alive.
bool simulates(const Rigidbody& rb);
bool live(const Collider& c);
// The nearest simulating body on the collider's object or an ancestor.
Rigidbody* ownerBody(const Collider& c);
// The collider behind a Bullet object (index: the compound child, from a contact or hit).
Collider* colliderOf(const btCollisionObject* o, int index);
// The collider fields its shape and placement are made from.
std::array<float, 9> shapeKey(const Collider& c);
// Bullet's collision group of an object's layer.
int layerGroup(const GameObject& o);
uint32_t layerMaskBit(int layer);
// Friction and restitution of a contact: the mean of the two colliders'.
bool combineMaterials(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                      const btCollisionObjectWrapper* w1, int, int);

} // namespace engine
