// Collision shapes. A collider belongs to the nearest Rigidbody on its object or an
// ancestor; without one it is static scenery. A trigger reports overlaps
// (onTriggerEnter / onTriggerExit) instead of colliding. Fields changed while enabled
// take effect at the next physics step (a mesh's points when their count changes);
// friction and restitution combine as the mean of the two sides.
#pragma once
#include <array>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Component.h"
#include "engine/data/Reflect.h"

namespace engine {

class PhysicsWorld;
struct ShapeHandle;

class Collider : public Component {
public:
    bool isTrigger = false;
    float friction = 0.6f;
    float restitution = 0.f;
    glm::vec3 center{0.f}; // offset in the object's local space

    // Both out of line: the handle's type is complete only inside the physics library.
    Collider();
    ~Collider() override;
    void onEnable() override;
    void onDisable() override;

    // Internal: the world keeps the shape's record here.
    std::unique_ptr<ShapeHandle> handle;
    PhysicsWorld* world = nullptr;
    // Internal: the fields of the shape's own kind its shape is made from, which the
    // world compares every step to notice changes.
    virtual std::array<float, 3> shapeFields() const { return {}; }

protected:
    template <class T>
    static void reflectCommon(Fields<T>& f) {
        f("isTrigger", &Collider::isTrigger)("friction", &Collider::friction)("restitution", &Collider::restitution)(
            "center", &Collider::center);
    }
};

class BoxCollider : public Collider {
public:
    glm::vec3 size{1.f}; // full extents
    std::array<float, 3> shapeFields() const override { return {size.x, size.y, size.z}; }
    static void reflect(Fields<BoxCollider>& f) {
        reflectCommon(f);
        f("size", &BoxCollider::size);
    }
};

class SphereCollider : public Collider {
public:
    float radius = 0.5f;
    std::array<float, 3> shapeFields() const override { return {radius, 0.f, 0.f}; }
    static void reflect(Fields<SphereCollider>& f) {
        reflectCommon(f);
        f("radius", &SphereCollider::radius);
    }
};

class CapsuleCollider : public Collider {
public:
    float radius = 0.5f;
    float height = 2.f; // end to end, caps included
    int direction = 1;  // axis: 0 x, 1 y, 2 z
    std::array<float, 3> shapeFields() const override { return {radius, height, float(direction)}; }
    static void reflect(Fields<CapsuleCollider>& f) {
        reflectCommon(f);
        f("radius", &CapsuleCollider::radius)("height", &CapsuleCollider::height)("direction",
                                                                                  &CapsuleCollider::direction);
    }
};

// Triangle mesh: convex (the hull of the points, may move with a body) or concave
// (static scenery only, such as a road or terrain).
class MeshCollider : public Collider {
public:
    bool convex = false;
    std::vector<glm::vec3> vertices;
    std::vector<int> triangles; // three vertex indices per triangle
    // Vertices are not compared one by one: a new mesh is noticed by its counts.
    std::array<float, 3> shapeFields() const override {
        return {float(convex), float(vertices.size()), float(triangles.size())};
    }
    static void reflect(Fields<MeshCollider>& f) {
        reflectCommon(f);
        f("convex", &MeshCollider::convex)("vertices", &MeshCollider::vertices)("triangles", &MeshCollider::triangles);
    }
};

} // namespace engine
