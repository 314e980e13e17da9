#pragma once
// Inside the physics world: what it keeps per collider, body and wheel, and the Bullet objects.
// Only the physics sources include this.

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/physics/wheel_collider.h"

namespace citybus {

inline btVector3 to_bt(const Vec3& v) { return {v.x, v.y, v.z}; }
inline Vec3 to_vec(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion to_bt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
inline Quat to_quat(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }
inline btTransform to_bt(const Vec3& p, const Quat& q) { return btTransform(to_bt(q), to_bt(p)); }

// Collision groups. Triggers never meet body compounds: each collider of a body has a "shadow", a
// contact-free copy that follows the body, so a trigger event names the exact collider that entered.
enum : int {
    kGroupStatic = 1,         // static solid colliders
    kGroupBody = 2,           // rigid bodies (compound of their solid colliders)
    kGroupShadow = 4,         // a body's solid collider, for triggers and queries
    kGroupStaticTrigger = 8,  // trigger not on a body
    kGroupBodyTrigger = 16,   // trigger riding on a body
    kGroupQuery = 32,         // ray casts
};

// Tags in btCollisionObject::getUserIndex().
enum : int { kTagCollider = 1, kTagBody = 2 };

struct BodyProxy;

enum class ColliderRole { None, Static, StaticTrigger, BodyPart, BodyTrigger };

inline bool is_trigger(ColliderRole r) {
    return r == ColliderRole::StaticTrigger || r == ColliderRole::BodyTrigger;
}

struct ColliderProxy {
    Collider* collider = nullptr;
    uint64_t seq = 0;  // when it first entered the world: fixes the order of trigger events
    ColliderRole role = ColliderRole::None;
    BodyProxy* body = nullptr;
    bool has_shape = false;
    ColliderShape built;
    Vec3 built_scale{1};
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btTriangleIndexVertexArray> mesh;
    std::vector<float> mesh_vertices;
    std::vector<int> mesh_indices;
    // The static object, the trigger, or the shadow of a body part.
    std::unique_ptr<btCollisionObject> object;
    // A big mesh is cut into tiles, each with its own tree of triangles and its own object, so a wheel's
    // ray or a body meets only the few tiles round it. The first tile is `mesh`, `shape` and `object`.
    struct Tile {
        std::vector<int> indices;
        std::unique_ptr<btTriangleIndexVertexArray> mesh;
        std::unique_ptr<btCollisionShape> shape;
        std::unique_ptr<btCollisionObject> object;
    };
    std::vector<Tile> tiles;  // the others
    bool object_in_world = false;
    uint32_t pose_version = 0;
    bool logged_invalid = false;
    // The shape that could not be built, so a fix to it is noticed.
    bool failed = false;
    bool failed_listed = false;  // in the world's list of colliders left out
    ColliderShape failed_shape;
};

struct WheelProxy {
    WheelCollider* wheel = nullptr;
    BodyProxy* body = nullptr;
    int index = -1;  // in the body's vehicle
    uint32_t pose_version = 0;
    const btCollisionObject* ground = nullptr;
};

class VehicleRaycaster;

struct BodyProxy {
    Rigidbody* rb = nullptr;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> body;
    bool wanted = false;  // live: in the world or entering it at this step
    bool in_world = false;
    bool shape_changed = false;
    bool wheels_changed = false;
    std::vector<ColliderProxy*> parts;
    std::vector<ColliderProxy*> triggers;
    std::vector<WheelProxy*> wheels;
    std::unique_ptr<VehicleRaycaster> raycaster;
    std::unique_ptr<btRaycastVehicle> vehicle;
    // Settings as applied to Bullet.
    float mass = 1;
    bool kinematic = false;
    bool gravity = true;
    float drag = -1, angular_drag = -1;
    RigidbodyConstraints constraints = RigidbodyConstraints::None;
    Vec3 com{0};
    bool logged_mass = false;
    uint32_t pose_version = 0;
    btTransform held = btTransform::getIdentity();  // the pose a hold keeps
};

class VehicleRaycaster : public btVehicleRaycaster {
public:
    VehicleRaycaster(btDynamicsWorld& world, BodyProxy& self) : m_world(world), m_self(self) {}
    // Before the vehicle's step: what lies round its wheels' rays.
    void gather(const btRaycastVehicle& vehicle);
    // Whether a box meets the space its wheels' rays last looked through.
    bool reaches(const btVector3& lo, const btVector3& hi) const;
    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override;
    // What each wheel's ray hit in the last step, in wheel order.
    std::vector<const btCollisionObject*> hits;

private:
    btDynamicsWorld& m_world;
    BodyProxy& m_self;
    std::vector<const btCollisionObject*> m_nearby;
    btVector3 m_lo{0, 0, 0}, m_hi{0, 0, 0};
    bool m_has_nearby = false;
};

struct JointRecord {
    JointId id = 0;
    BodyProxy* a = nullptr;
    BodyProxy* b = nullptr;
    std::unique_ptr<btPoint2PointConstraint> constraint;
};

struct OverlapPair {
    ColliderProxy* trigger;
    ColliderProxy* other;
    bool operator<(const OverlapPair& o) const {
        if (trigger->seq != o.trigger->seq) return trigger->seq < o.trigger->seq;
        return other->seq < o.other->seq;
    }
    bool operator==(const OverlapPair& o) const { return trigger == o.trigger && other == o.other; }
};

struct RayResult {
    const btCollisionObject* object = nullptr;
    btVector3 point{0, 0, 0};
    btVector3 normal{0, 1, 0};
    float fraction = 1;  // of the way from `from` to `to`
};

// Nearest object along a segment that `accept` lets through. Boxes and spheres are hit exactly:
// Bullet's own convex ray casts drift on boxes far larger than the ray (a ground slab).
template <class Accept>
bool cast_ray(btCollisionWorld& world, const btVector3& from, const btVector3& to, const Accept& accept,
              RayResult& out);

struct FilterCallback : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
};

// Whether two colliders' solids overlap (overlap.cpp): how a trigger pair is told apart.
bool colliders_overlap(const btCollisionObject& a, const btCollisionObject& b);

// Bullet's dispatcher, except that a pair of a trigger and a collider is only tested for overlap and
// noted for the step's trigger events: no contact points are made for it.
struct Dispatcher : btCollisionDispatcher {
    Dispatcher(btCollisionConfiguration* config, PhysicsWorldImpl& world);
    PhysicsWorldImpl& world;
};

// Bullet's world, except that a sleeping body is not moved ahead every step: it stands still.
struct DynamicsWorld : btDiscreteDynamicsWorld {
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;

protected:
    void predictUnconstraintMotion(btScalar dt) override;
};

struct PhysicsWorldImpl {
    PhysicsWorldImpl();
    ~PhysicsWorldImpl();

    btDefaultCollisionConfiguration config;
    Dispatcher dispatcher{&config, *this};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    DynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    FilterCallback filter;
    Vec3 gravity{0, -9.81f, 0};

    std::vector<std::unique_ptr<ColliderProxy>> colliders;
    std::vector<std::unique_ptr<BodyProxy>> bodies;
    std::vector<std::unique_ptr<WheelProxy>> wheels;
    std::vector<ObjectId> dirty_colliders, dirty_bodies, dirty_wheels;
    // Known colliders switched on or off since the last step: only their own state is checked.
    std::vector<ObjectId> switched_colliders;
    // Colliders left out for a bad shape, looked at every step so a fix is taken at once.
    std::vector<ObjectId> failed_colliders;
    std::vector<SceneObject*> moved;  // objects moved by code, taken from the engine each step
    size_t sweep_next = 0;            // where the look over the static colliders goes on
    std::vector<OverlapPair> overlaps;
    std::vector<OverlapPair> touching;  // the trigger pairs that overlap in the step being simulated
    // While events go out, a collider freed by a handler (a scene loaded at once) is kept here, its
    // collider cleared, until the delivery is over.
    bool delivering = false;
    std::vector<std::unique_ptr<ColliderProxy>> graveyard;
    std::vector<OverlapPair> scratch;
    std::vector<JointRecord> joints;
    uint64_t next_seq = 1;
    JointId next_joint = 1;
    PhysicsStats stats;
    size_t bodies_in_world = 0;
    size_t colliders_in_world = 0;

    // The step.
    void step(float dt);
    void take_changes();
    void settle_bodies();
    void update_body_settings(BodyProxy& p, bool entering);
    void sync_body(BodyProxy& p, float dt);
    void follow_moved();
    void check_body_colliders();
    void sweep_statics();
    void recheck(ColliderProxy& p);
    void write_back(BodyProxy& p, float dt);
    void send_trigger_events();

    // Colliders.
    void update_collider(Collider& c);
    void list_failed(ColliderProxy& p);
    bool build_shape(ColliderProxy& p, const ColliderShape& s, const Vec3& scale);
    void attach(ColliderProxy& p, ColliderRole role, BodyProxy* owner);
    void detach(ColliderProxy& p);
    void place(ColliderProxy& p);
    btTransform part_local(const ColliderProxy& p) const;

    // Bodies and wheels.
    BodyProxy* find_owner(const SceneObject& o) const;
    void queue_subtree(SceneObject& root);
    void enter_world(BodyProxy& p);
    void leave_world(BodyProxy& p);
    void detach_all(BodyProxy& p);
    void refresh_mass(BodyProxy& p);
    void refresh_sleep(BodyProxy& p);
    void wake_near(const btCollisionObject& o);
    void sync_followers(BodyProxy& p);
    void teleport(BodyProxy& p, bool at_rest);
    void place_followers(BodyProxy& p);
    void update_wheel(WheelCollider& w);
    void rebuild_vehicle(BodyProxy& p);
    void apply_wheel(BodyProxy& p, WheelProxy& w, float dt);
    btTransform body_frame(const BodyProxy& p) const;
    void drop_joints(BodyProxy& p);

    void add_object(btCollisionObject& o, int group, int mask);  // one collider more in the world
    void remove_object(btCollisionObject& o);
    void add_proxy(btCollisionObject& o, int group, int mask);  // into the broadphase only
    void remove_proxy(btCollisionObject& o);
    void send(Collider& to, Collider& other, int kind);
};

}  // namespace citybus
