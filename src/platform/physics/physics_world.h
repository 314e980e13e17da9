#pragma once
// The physics world: Bullet stepped on the engine's fixed step, after the behaviours' FixedUpdate.
// Each step it
//   1. takes the active flags of colliders, bodies and wheels that changed since its last step (a
//      collider switched off and on again in between costs nothing), and poses set by game code
//      (the engine lists the objects code moved; colliders nobody moves cost nothing);
//   2. simulates one step;
//   3. writes the bodies' poses back into their objects (set_pose_from_simulation) and the wheels'
//      state into their WheelColliders;
//   4. sends the trigger events of the step: exits, then enters, then stays, each in the order the
//      colliders first entered the world. An event goes to the live components of the trigger's
//      object (carrying the other collider) and of the other collider's object (carrying the
//      trigger). Only trigger against non-trigger, and at least one of the two on a Rigidbody.
// A collider destroyed while inside a trigger gets its exit at once, when it is removed at the end of
// the frame, while both colliders still exist.
// A collider's shape (size, radius, mesh) or trigger flag edited in place is taken at the next step when the
// collider moves with a body, was left out for a bad shape, or is switched or moved by code; a static
// one otherwise within four seconds, as the world looks over its static colliders a slice per step.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/engine.h"
#include "platform/math.h"
#include "platform/ray.h"

namespace citybus {

class Collider;
class Rigidbody;
class WheelCollider;

struct RaycastHit {
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr;  // the body the collider moves with, if any
    Vec3 point{0};
    Vec3 normal{0};
    float distance = 0;
};

struct RaycastQuery {
    uint32_t layerMask = 0xffffffffu;  // bit n: colliders on objects of layer n
    bool hitTriggers = false;
    const SceneObject* ignore = nullptr;  // colliders on this object and below are not hit
};

// Counters of work done on the Bullet world, for tests and benchmarks.
struct PhysicsStats {
    uint64_t steps = 0;
    uint64_t bodies_added = 0;
    uint64_t bodies_removed = 0;
    uint64_t colliders_added = 0;  // collision objects put into the world (static, trigger, body part)
    uint64_t colliders_removed = 0;
    uint64_t body_shape_edits = 0;  // a collider joined or left a body's compound shape
    uint64_t vehicles_built = 0;
};

using JointId = uint32_t;

struct PhysicsWorldImpl;

class PhysicsWorld : public System {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;

    void fixed_step(float dt) override;
    int order() const override { return 50; }

    Vec3 gravity() const;
    void set_gravity(const Vec3& g);

    // Nearest collider along a ray (as of the last step), triggers only if asked.
    bool raycast(const Vec3& origin, const Vec3& direction, float max_distance, RaycastHit& hit,
                 const RaycastQuery& query = {}) const;
    bool raycast(const Ray& ray, float max_distance, RaycastHit& hit, const RaycastQuery& query = {}) const {
        return raycast(ray.origin, ray.direction, max_distance, hit, query);
    }

    // Ball joint between two bodies at points given in each object's local space (a trailer's hitch).
    // The joint holds while both bodies are in the world. 0 when either is not in the world yet.
    JointId connect(Rigidbody& a, const Vec3& local_a, Rigidbody& b, const Vec3& local_b);
    void disconnect(JointId id);
    bool connected(JointId id) const;

    const PhysicsStats& stats() const;
    size_t body_count() const;      // bodies in the world
    size_t collider_count() const;  // colliders in the world

    // Used by the components' hooks.
    void queue(Collider& c);
    void queue_switch(Collider& c);
    void queue(Rigidbody& rb);
    void queue(WheelCollider& w);
    void drop(Collider& c, bool send_exits);
    void drop(Rigidbody& rb);
    void drop(WheelCollider& w);
    PhysicsWorldImpl& impl() { return *m; }

private:
    std::unique_ptr<PhysicsWorldImpl> m;
};

// The running engine's physics world (made on first use).
inline PhysicsWorld& physics() { return engine().system<PhysicsWorld>(); }

}  // namespace citybus
