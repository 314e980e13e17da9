#pragma once
// A collision volume hung on a scene object. Under an object with a Rigidbody (on itself or a parent)
// it moves with that body; otherwise it is static. A trigger volume has no contact response and tells
// the components of both objects when a collider enters, stays in or leaves it.

#include "platform/engine.h"
#include "platform/math.h"

namespace citybus {

class Rigidbody;
struct ColliderProxy;

// What the physics world builds for a collider; compared each step so a change rebuilds the shape.
struct ColliderShape {
    enum class Kind { Box, Sphere, Capsule, Mesh };
    Kind kind = Kind::Box;
    Vec3 size{1};         // box, local units
    float radius = 0.5f;  // sphere, capsule
    float height = 2;     // capsule, end to end
    int direction = 1;    // capsule axis: 0 x, 1 y, 2 z
    uint64_t mesh_version = 0;
    bool operator==(const ColliderShape&) const = default;
};

class Collider : public AbstractBehaviour<Collider> {
public:
    bool isTrigger = false;
    Vec3 center{0};  // offset of the volume from the object's origin, local units

    static void describe(Describe<Collider>& d);

    Collider() = default;
    Collider(const Collider& other);
    ~Collider() override;

    virtual ColliderShape shape() const = 0;
    // The body it moves with, as the physics world attached it at its last step; null while static or
    // not in the world.
    Rigidbody* attached_rigidbody() const;
    // Whether the physics world has it in the simulation (as of its last step).
    bool in_world() const;

    // The world takes the change at its next step.
    void OnEnable() final;
    void OnDisable() final;
    void OnDestroy() final;

private:
    friend class PhysicsWorld;
    friend struct PhysicsWorldImpl;
    ColliderProxy* m_proxy = nullptr;
    bool m_queued = false;         // for a full look (a newcomer, or its body changed)
    bool m_switch_queued = false;  // switched on or off since the last step
};

}  // namespace citybus
