/*
 * Keeps a Bullet world in line with the scene: live colliders, rigid bodies and wheels become
 * Bullet objects, and poses, wheel contacts and trigger events come back. Components that change
 * only queue their ids; a step takes the queues, lets bodies enter, pushes scene state into
 * Bullet, simulates, writes poses back and then sends the events. The state lives in proxies owned
 * by PhysicsWorldImpl, while components and Bullet objects point to them, so whoever frees a proxy
 * must first take its objects out of the world and clear those pointers.
 */
#include "platform/physics/physics_world.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>

#include "platform/log.h"
#include "platform/physics/mesh_collider.h"
#include "platform/physics/physics_internal.h"

namespace citybus {

namespace {

// Two objects pair up when each one's group is in the other's mask, so a change here has to be
// made on both sides. No trigger mask lists a trigger group, so two triggers cause no events.
constexpr int kStaticMask = kGroupBody | kGroupBodyTrigger | kGroupQuery;
constexpr int kBodyMask = kGroupStatic | kGroupBody;
constexpr int kShadowMask = kGroupStaticTrigger | kGroupBodyTrigger | kGroupQuery;
constexpr int kStaticTriggerMask = kGroupShadow | kGroupQuery;
constexpr int kBodyTriggerMask = kGroupShadow | kGroupStatic | kGroupQuery;

enum : int { kEnter = 0, kStay = 1, kExit = 2 };

bool finite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
float finite_or(float v, float fallback) { return std::isfinite(v) ? v : fallback; }

// Multiplies the scales up the parent chain axis by axis, without regard to rotations between the
// levels, and drops the sign: (2, 1, 1) under a parent of (-3, 1, 1) gives (6, 1, 1). build_shape
// can therefore count on factors that are not negative.
Vec3 lossy_scale(const SceneObject& o) {
    Vec3 s = o.local_scale();
    for (const SceneObject* p = o.parent(); p; p = p->parent()) s *= p->local_scale();
    return glm::abs(s);
}

// Triangles of a mesh in tiles across its x-z plane, by where their centres fall: thirty-two to a
// few hundred metres a side, by the size of its triangles. A small mesh stays whole.
std::vector<std::vector<int>> tile_triangles(const std::vector<float>& v, const std::vector<int>& indices) {
    const size_t n = indices.size() / 3;
    // build_shape has already checked the indices and that they divide by three; at() below relies
    // on it. The result holds at least one list, which build_shape needs when it takes parts[0].
    if (n <= 256) return {indices};
    auto at = [&](int i) { return Vec3(v[3 * i], v[3 * i + 1], v[3 * i + 2]); };
    double edges = 0;
    for (size_t t = 0; t < n; ++t) {
        Vec3 a = at(indices[3 * t]), b = at(indices[3 * t + 1]), c = at(indices[3 * t + 2]);
        edges += std::max({distance(a, b), distance(b, c), distance(c, a)});
    }
    // A triangle of mean size is half a cell across. A mean longest edge of 10 gives 20, raised to
    // 32; a mean of 150 gives 300.
    const float cell = std::max(32.0f, 2 * static_cast<float>(edges / n));
    std::map<std::pair<int, int>, std::vector<int>> cells;
    for (size_t t = 0; t < n; ++t) {
        // A triangle goes whole into the cell of its centre, so none is split or stored twice, and
        // tiles may overlap a little at their borders. With cells of 32, x = -5 falls in cell -1
        // and x = 5 in cell 0; a cast without floor would put both in 0.
        Vec3 mid = (at(indices[3 * t]) + at(indices[3 * t + 1]) + at(indices[3 * t + 2])) / 3.0f;
        auto& list =
            cells[{static_cast<int>(std::floor(mid.x / cell)), static_cast<int>(std::floor(mid.z / cell))}];
        list.insert(list.end(), indices.begin() + 3 * t, indices.begin() + 3 * t + 3);
    }
    std::vector<std::vector<int>> out;
    out.reserve(cells.size());
    for (auto& [key, list] : cells) out.push_back(std::move(list));
    return out;
}

// World pose of a collider's volume: its object's pose moved by the scaled center.
btTransform collider_world(const Collider& c) {
    const SceneObject& o = c.object();
    Quat r = o.rotation();
    // The center is scaled first, then turned with the object. With the object unrotated at (10,
    // 0, 0), a scale of 2 and a center of (0, 1, 0), the volume sits at (10, 2, 0).
    Vec3 p = o.position() + r * (c.center * lossy_scale(o));
    return to_bt(p, r);
}

// The tag says what the user pointer points to, so the two must be set together. A collider's
// object gives the body it rides on; null stands for a static collider or an untagged object.
BodyProxy* owner_of(const btCollisionObject* o) {
    if (!o) return nullptr;
    if (o->getUserIndex() == kTagBody) return static_cast<BodyProxy*>(o->getUserPointer());
    if (o->getUserIndex() == kTagCollider) return static_cast<ColliderProxy*>(o->getUserPointer())->body;
    return nullptr;
}

// The queues hold ids rather than pointers, so an entry may outlive its component; take_changes
// tests the result for null before use.
template <class T>
T* resolve(ObjectId id) {
    return Ref<T>::from_id(id).get();
}

// Keeps the order of the rest and does nothing for a pointer that is not in the list. For wheels
// the order counts: a wheel's index in the vehicle is its place in the list.
template <class P>
void erase_one(std::vector<P*>& v, P* p) {
    auto it = std::find(v.begin(), v.end(), p);
    if (it != v.end()) v.erase(it);
}

std::string where(const Component& c) { return c.type().name + " on \"" + c.object().name() + "\""; }

}  // namespace

// Once this callback is set, Bullet leaves the whole decision to it, so the usual group and mask
// test has to be made here as well. A refused pair is not stored in the pair cache and does not
// reach near_callback.
bool FilterCallback::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
        !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
        return false;
    // A body's own colliders never meet each other.
    BodyProxy* a = owner_of(static_cast<const btCollisionObject*>(p0->m_clientObject));
    // A trigger riding on a bus and the bus's own shadows have the same owner, so the bus does not
    // set off its own trigger.
    BodyProxy* b = owner_of(static_cast<const btCollisionObject*>(p1->m_clientObject));
    return !(a && a == b);
}

namespace {
// Runs inside stepSimulation for the cached pairs. Two tagged colliders get an overlap test alone,
// with the result left in touching for send_trigger_events; pairs that involve a body's compound
// go on to Bullet's contact code.
void near_callback(btBroadphasePair& pair, btCollisionDispatcher& d, const btDispatcherInfo& info) {
    auto* a = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
    auto* b = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
    if (a->getUserIndex() == kTagCollider && b->getUserIndex() == kTagCollider) {
        auto* pa = static_cast<ColliderProxy*>(a->getUserPointer());
        auto* pb = static_cast<ColliderProxy*>(b->getUserPointer());
        bool ta = is_trigger(pa->role), tb = is_trigger(pb->role);
        // Past this line exactly one of the two is a trigger, which the ordering of the pair below
        // depends on.
        if (ta == tb) return;
        PhysicsWorldImpl& w = static_cast<Dispatcher&>(d).world;
        // The trigger goes first whichever side Bullet put it on, so one overlap has one form. The
        // search in overlaps needs that, and needs the list sorted, as send_trigger_events leaves
        // it and drop() keeps it.
        OverlapPair pair{ta ? pa : pb, ta ? pb : pa};
        // Both asleep (a static trigger and a sleeping body's collider): nothing moved since the last
        // step, and the pair keeps what it found then.
        bool overlap = d.needsCollision(a, b)
                           ? colliders_overlap(*a, *b)
                           : std::binary_search(w.overlaps.begin(), w.overlaps.end(), pair);
        if (overlap) w.touching.push_back(pair);
        return;
    }
    btCollisionDispatcher::defaultNearCallback(pair, d, info);
}
}  // namespace

Dispatcher::Dispatcher(btCollisionConfiguration* config, PhysicsWorldImpl& w)
    : btCollisionDispatcher(config), world(w) {
    setNearCallback(near_callback);
}

// --- rays ----------------------------------------------------------------------------------------

namespace {

// Collects the objects whose broadphase bounds the ray may meet. Bullet's tree walk reads the
// three fields set here: the inverse direction, with a huge value where it would divide by zero,
// its signs, and the length of the ray. From x = 2 to x = 6 the direction is (1, 0, 0) and the
// length 4. The two ends must differ, or there is no direction to normalize.
struct Candidates : btBroadphaseRayCallback {
    Candidates(const btVector3& from, const btVector3& to, std::vector<const btCollisionObject*>& out)
        : m_out(out) {
        btVector3 dir = (to - from).normalized();
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0;
        }
        m_lambda_max = dir.dot(to - from);
    }
    bool process(const btBroadphaseProxy* proxy) override {
        m_out.push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return true;
    }
    std::vector<const btCollisionObject*>& m_out;
};

// Segment against a box centred at the origin (slabs); fraction and normal in box space.
bool ray_box(const btVector3& from, const btVector3& to, const btVector3& half, float& t_hit,
             btVector3& normal) {
    // Each axis narrows the span [t0, t1] in which the segment lies between its two faces; the
    // last axis to raise t0 owns the face that is hit. From x = -3 to x = 5 against a half extent
    // of 1: a = 2/8 and b = 4/8, so the hit is at 0.25 with the normal towards -x.
    btVector3 d = to - from;
    float t0 = 0, t1 = 1;
    int axis = -1;
    float sign = 1;
    for (int i = 0; i < 3; ++i) {
        // Parallel to this pair of faces: the axis sets no limit while the start lies between
        // them, and the division below would overflow.
        if (std::abs(d[i]) < 1e-12f) {
            if (from[i] < -half[i] || from[i] > half[i]) return false;
            continue;
        }
        float inv = 1 / d[i];
        float a = (-half[i] - from[i]) * inv, b = (half[i] - from[i]) * inv;
        float s = -1;
        // Travelling towards minus, the segment meets the plus face first, so the swap also turns
        // the normal to plus.
        if (a > b) {
            std::swap(a, b);
            s = 1;
        }
        if (a > t0) {
            t0 = a;
            axis = i;
            sign = s;
        }
        t1 = std::min(t1, b);
        if (t0 > t1) return false;
    }
    if (axis < 0) return false;  // starts inside: no surface crossed
    t_hit = t0;
    normal = btVector3(0, 0, 0);
    normal[axis] = sign;
    return true;
}

// Takes the smaller root of the quadratic, the point of entry. A start inside the sphere (c < 0)
// is no hit, as in ray_box. From x = -4 to x = 4 with r = 1: a = 64, b = -64, c = 15, disc = 256,
// t = (64 - 16) / 128 = 0.375, which is x = -1.
bool ray_sphere(const btVector3& from, const btVector3& to, float r, float& t_hit) {
    btVector3 d = to - from;
    float a = d.length2(), b = 2 * from.dot(d), c = from.length2() - r * r;
    if (c < 0) return false;
    float disc = b * b - 4 * a * c;
    if (disc < 0 || a < 1e-12f) return false;
    float t = (-b - std::sqrt(disc)) / (2 * a);
    if (t < 0 || t > 1) return false;
    t_hit = t;
    return true;
}

struct BoxCandidates : btBroadphaseAabbCallback {
    explicit BoxCandidates(std::vector<const btCollisionObject*>& out) : m_out(out) {}
    bool process(const btBroadphaseProxy* proxy) override {
        m_out.push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return true;
    }
    std::vector<const btCollisionObject*>& m_out;
};

// Where a segment enters an axis-aligned box, as a share of the segment (0 when it starts inside).
bool segment_enters(const btVector3& from, const btVector3& to, const btVector3& lo, const btVector3& hi,
                    float& t_enter) {
    // The slab test of ray_box without the normal. The bounds enclose the solid, so the result is
    // a lower limit for where the solid itself can be hit; nearest_hit relies on that to stop
    // early.
    btVector3 d = to - from;
    float t0 = 0, t1 = 1;
    for (int i = 0; i < 3; ++i) {
        if (std::abs(d[i]) < 1e-12f) {
            if (from[i] < lo[i] || from[i] > hi[i]) return false;
            continue;
        }
        float inv = 1 / d[i];
        float a = (lo[i] - from[i]) * inv, b = (hi[i] - from[i]) * inv;
        if (a > b) std::swap(a, b);
        t0 = std::max(t0, a);
        t1 = std::min(t1, b);
        if (t0 > t1) return false;
    }
    t_enter = t0;
    return true;
}

// The segment against one object's solid: the share of the segment where it hits, and the normal.
bool ray_object(const btCollisionObject* o, const btVector3& from, const btVector3& to, float& t,
                btVector3& normal) {
    // Boxes and spheres are worked out in the object's own space, where they sit unrotated at the
    // origin. The share along the segment is the same in both spaces because the transform carries
    // no scale. Other shapes go to Bullet's test of a single object.
    const btCollisionShape* shape = o->getCollisionShape();
    const btTransform& tr = o->getWorldTransform();
    if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
        btTransform inv = tr.inverse();
        btVector3 n_local;
        auto* box = static_cast<const btBoxShape*>(shape);
        if (!ray_box(inv * from, inv * to, box->getHalfExtentsWithMargin(), t, n_local)) return false;
        normal = tr.getBasis() * n_local;
        return true;
    }
    if (shape->getShapeType() == SPHERE_SHAPE_PROXYTYPE) {
        btTransform inv = tr.inverse();
        auto* sphere = static_cast<const btSphereShape*>(shape);
        if (!ray_sphere(inv * from, inv * to, sphere->getRadius(), t)) return false;
        normal = (from + (to - from) * t - tr.getOrigin()).normalized();
        return true;
    }
    btCollisionWorld::ClosestRayResultCallback single(from, to);
    btTransform a = btTransform::getIdentity(), b = btTransform::getIdentity();
    a.setOrigin(from);
    b.setOrigin(to);
    btCollisionWorld::rayTestSingle(a, b, const_cast<btCollisionObject*>(o), shape, tr, single);
    if (!single.hasHit()) return false;
    t = single.m_closestHitFraction;
    normal = single.m_hitNormalWorld.normalized();
    return true;
}

// The nearest hit among candidates that `accept` lets through. They are tried in the order the
// segment enters their bounds, and the search stops where no nearer hit can lie.
template <class Accept>
bool nearest_hit(const std::vector<const btCollisionObject*>& candidates, const btVector3& from,
                 const btVector3& to, const Accept& accept, RayResult& out) {
    // Keeps its room between calls, so a ray allocates nothing once the list has grown. accept
    // runs while the list is being filled and must not start another ray.
    thread_local std::vector<std::pair<float, const btCollisionObject*>> order;
    order.clear();
    for (const btCollisionObject* o : candidates) {
        if (!accept(o)) continue;
        const btBroadphaseProxy* bp = o->getBroadphaseHandle();
        float t_enter = 0;
        if (bp && !segment_enters(from, to, bp->m_aabbMin, bp->m_aabbMax, t_enter)) continue;
        order.push_back({t_enter, o});
    }
    // Stable, so objects entered at the same share keep the broadphase's order; of two equal hits
    // the first one tried stays.
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    bool hit = false;
    out.fraction = 1;
    for (const auto& [t_enter, o] : order) {
        // A solid cannot be hit before its bounds are entered. With the best hit at 0.6, a
        // candidate entered at 0.5 is still tried, while one entered at 0.7 ends the search for
        // itself and all behind it.
        if (hit && t_enter > out.fraction) break;
        float t = 2;
        btVector3 normal;
        if (!ray_object(o, from, to, t, normal)) continue;
        if (t >= out.fraction && hit) continue;
        hit = true;
        out.object = o;
        out.fraction = t;
        out.normal = normal;
        out.point = from + (to - from) * t;
    }
    return hit;
}

}  // namespace

template <class Accept>
bool cast_ray(btCollisionWorld& world, const btVector3& from, const btVector3& to, const Accept& accept,
              RayResult& out) {
    // The broadphase answers by bounds alone; nearest_hit does the exact tests and applies accept.
    // This list is separate from the one in there because both are in use at once.
    thread_local std::vector<const btCollisionObject*> candidates;
    candidates.clear();
    Candidates cb(from, to, candidates);
    world.getBroadphase()->rayTest(from, to, cb);
    return nearest_hit(candidates, from, to, accept, out);
}

// One look into the broadphase per vehicle and step, round all its wheels' rays, instead of one per
// wheel.
void VehicleRaycaster::gather(const btRaycastVehicle& vehicle) {
    // The box spans the rays Bullet is about to cast, each from the wheel's connection point for
    // rest length plus radius: a wheel hung at y = 1 with 0.3 of rest length and a radius of 0.5
    // reaches down to y = 0.2. Call it right before updateVehicle, since m_nearby holds plain
    // pointers to objects that later changes may remove.
    m_nearby.clear();
    m_has_nearby = false;
    if (vehicle.getNumWheels() == 0) return;
    const btTransform chassis = vehicle.getChassisWorldTransform();
    btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi = -lo;
    for (int i = 0; i < vehicle.getNumWheels(); ++i) {
        const btWheelInfo& w = vehicle.getWheelInfo(i);
        btVector3 top = chassis(w.m_chassisConnectionPointCS);
        btVector3 end = top + chassis.getBasis() * w.m_wheelDirectionCS *
                                  (w.getSuspensionRestLength() + w.m_wheelsRadius);
        lo.setMin(top);
        lo.setMin(end);
        hi.setMax(top);
        hi.setMax(end);
    }
    // Takes up rounding, so that the rays Bullet works out for itself still lie inside the box.
    const btVector3 pad(0.01f, 0.01f, 0.01f);
    m_lo = lo - pad;
    m_hi = hi + pad;
    BoxCandidates cb(m_nearby);
    m_world.getBroadphase()->aabbTest(m_lo, m_hi, cb);
    m_has_nearby = true;
}

// False until the first gather. The box is not refreshed while the vehicle sleeps, and need not
// be, as the vehicle stands still.
bool VehicleRaycaster::reaches(const btVector3& lo, const btVector3& hi) const {
    return m_has_nearby && lo.x() <= m_hi.x() && hi.x() >= m_lo.x() && lo.y() <= m_hi.y() &&
           hi.y() >= m_lo.y() && lo.z() <= m_hi.z() && hi.z() >= m_lo.z();
}

void* VehicleRaycaster::castRay(const btVector3& from, const btVector3& to,
                                btVehicleRaycasterResult& result) {
    RayResult ray;
    // Wheels stand on solids: static colliders and other bodies' colliders, never triggers.
    auto solid = [this](const btCollisionObject* o) {
        // Other bodies are met through their shadows rather than their compounds, so what is hit
        // is a tagged collider that write_back can name.
        int group = o->getBroadphaseHandle()->m_collisionFilterGroup;
        return (group & (kGroupStatic | kGroupShadow)) && owner_of(o) != &m_self;
    };
    btVector3 lo = from, hi = from;
    lo.setMin(to);
    hi.setMax(to);
    // The gathered list is complete only for rays inside its box; one that leaves it asks the
    // broadphase itself.
    bool gathered = m_has_nearby && lo.x() >= m_lo.x() && lo.y() >= m_lo.y() && lo.z() >= m_lo.z() &&
                    hi.x() <= m_hi.x() && hi.y() <= m_hi.y() && hi.z() <= m_hi.z();
    bool found =
        gathered ? nearest_hit(m_nearby, from, to, solid, ray) : cast_ray(m_world, from, to, solid, ray);
    // A miss is recorded too, as null, so that a place in hits is the wheel's index. step() clears
    // the list before each updateVehicle.
    hits.push_back(found ? ray.object : nullptr);
    if (!found) return nullptr;
    result.m_hitPointInWorld = ray.point;
    result.m_hitNormalInWorld = ray.normal;
    result.m_distFraction = ray.fraction;
    return const_cast<btCollisionObject*>(ray.object);
}

// Damping goes first, so the pose predicted from the velocity already includes it. Kinematic
// bodies are passed over because code moves them.
void DynamicsWorld::predictUnconstraintMotion(btScalar dt) {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        if (body->isStaticOrKinematicObject() || !body->isActive()) continue;
        body->applyDamping(dt);
        body->predictIntegratedTransform(dt, body->getInterpolationWorldTransform());
    }
}

// --- setup ---------------------------------------------------------------------------------------

PhysicsWorldImpl::PhysicsWorldImpl() {
    world.setGravity(to_bt(gravity));
    // Static objects never move by themselves; those moved by game code get their bounds updated here.
    world.setForceUpdateAllAabbs(false);
    // A moving object's bounds in the broadphase reach half its size ahead, so a bus at speed is
    // re-sorted into the tree every few steps rather than every step.
    broadphase.m_prediction = 0.5f;
    // The tree of static objects stays as they were put in: re-sorting a part of it whenever objects
    // settle into it cost more than its queries won back.
    broadphase.m_fupdates = 0;
    world.getPairCache()->setOverlapFilterCallback(&filter);
}

// Constraints go before the bodies they tie, and bodies and colliders leave the world before their
// memory is freed. Components may outlive this world, so their m_proxy is cleared; a Collider
// destroyed later then finds null and does nothing.
PhysicsWorldImpl::~PhysicsWorldImpl() {
    for (auto& j : joints)
        if (j.constraint) world.removeConstraint(j.constraint.get());
    joints.clear();
    for (auto& b : bodies) {
        if (b->in_world) world.removeRigidBody(b->body.get());
        b->rb->m_proxy = nullptr;
    }
    for (auto& c : colliders) {
        if (c->object_in_world) {
            remove_object(*c->object);
            for (auto& t : c->tiles) remove_proxy(*t.object);
        }
        c->collider->m_proxy = nullptr;
    }
    for (auto& w : wheels) w->wheel->m_proxy = nullptr;
    // Shapes go before the compounds that list them; nothing in the world refers to either any more.
    bodies.clear();
    colliders.clear();
    wheels.clear();
}

// Colliders go into the broadphase only, not into Bullet's list of collision objects: the world
// moves them itself, and Bullet's passes over that list every step (bounds, islands, sleep) would
// otherwise visit every static object of the city.
void PhysicsWorldImpl::add_proxy(btCollisionObject& o, int group, int mask) {
    // The bounds come from the current shape and transform, so both must be set before the call.
    // The broadphase does not follow the object afterwards: whoever moves it must call
    // updateSingleAabb, as place() and place_followers() do.
    btVector3 lo, hi;
    o.getCollisionShape()->getAabb(o.getWorldTransform(), lo, hi);
    o.setBroadphaseHandle(
        broadphase.createProxy(lo, hi, o.getCollisionShape()->getShapeType(), &o, group, mask, &dispatcher));
}

// The handle doubles as the mark of being in the broadphase, so a second call does nothing. Cached
// pairs go first because they refer to the proxy about to be destroyed.
void PhysicsWorldImpl::remove_proxy(btCollisionObject& o) {
    if (btBroadphaseProxy* bp = o.getBroadphaseHandle()) {
        broadphase.getOverlappingPairCache()->cleanProxyFromPairs(bp, &dispatcher);
        broadphase.destroyProxy(bp, &dispatcher);
        o.setBroadphaseHandle(nullptr);
    }
}

void PhysicsWorldImpl::add_object(btCollisionObject& o, int group, int mask) {
    add_proxy(o, group, mask);
    ++stats.colliders_added;
    ++colliders_in_world;
}

// The counterpart of add_object. What came in through add_proxy alone, such as the extra tiles of
// a mesh, must leave through remove_proxy, or colliders_in_world drifts.
void PhysicsWorldImpl::remove_object(btCollisionObject& o) {
    remove_proxy(o);
    ++stats.colliders_removed;
    --colliders_in_world;
}

// --- the step ------------------------------------------------------------------------------------

void PhysicsWorldImpl::step(float dt) {
    // Scene changes are taken before anything moves, and settle_bodies comes after the collider
    // passes because it works out mass and vehicle once from their result. A bus enabled since the
    // last step gets its proxy, colliders and wheels in take_changes, enters the world in
    // settle_bodies and is simulated in this same step.
    take_changes();
    follow_moved();
    check_body_colliders();
    sweep_statics();
    settle_bodies();
    for (auto& b : bodies)
        if (b->in_world) sync_body(*b, dt);
    // Wheels push before the world integrates, so the velocity read after the step is the body's
    // own (as an action after integration, Bullet's vehicle leaves one step of suspension impulse in
    // it: a bus at rest would read 0.2 m/s upwards).
    for (auto& b : bodies) {
        if (!b->in_world || !b->vehicle || !b->body->isActive()) continue;
        b->raycaster->hits.clear();
        b->raycaster->gather(*b->vehicle);
        b->vehicle->updateVehicle(dt);
    }
    // The last thing before the step, when it is settled which bodies are awake; near_callback
    // reads the sleep state set here.
    for (auto& b : bodies)
        if (b->in_world) sync_followers(*b);

    // near_callback fills this list during the step. Zero substeps make Bullet advance once by
    // exactly dt, with no remainder carried between calls.
    touching.clear();
    world.stepSimulation(dt, 0, dt);
    ++stats.steps;

    // Poses go back before the events, so handlers find the objects where this step put them.
    for (auto& b : bodies)
        if (b->in_world) write_back(*b, dt);
    send_trigger_events();
}

// Bodies, wheels and newcomers among the colliders that were switched since the last step.
void PhysicsWorldImpl::take_changes() {
    // Bodies first, so colliders and wheels know which bodies they may join.
    std::vector<ObjectId> list;
    // The swap empties the queue before the work starts, so whatever is queued meanwhile lands in
    // the live list. The collider and wheel queues are taken further down, which is how those
    // queued here by queue_subtree are still handled in this call.
    list.swap(dirty_bodies);
    for (ObjectId id : list) {
        Rigidbody* rb = resolve<Rigidbody>(id);
        if (!rb) continue;
        rb->m_queued = false;
        BodyProxy* p = rb->m_proxy;
        if (rb->live()) {
            if (!p) {
                auto owned = std::make_unique<BodyProxy>();
                p = owned.get();
                p->rb = rb;
                p->compound = std::make_unique<btCompoundShape>();
                btRigidBody::btRigidBodyConstructionInfo ci(1, nullptr, p->compound.get(),
                                                            btVector3(1, 1, 1));
                p->body = std::make_unique<btRigidBody>(ci);
                p->body->setUserIndex(kTagBody);
                p->body->setUserPointer(p);
                // At rest below 0.1 m/s and 0.1 rad/s for two seconds, a body sleeps until touched.
                p->body->setSleepingThresholds(0.1f, 0.1f);
                p->body->setActivationState(DISABLE_DEACTIVATION);
                rb->m_proxy = p;
                bodies.push_back(std::move(owned));
            }
            // Colliders under the object may so far have been static or part of a body further up;
            // queueing them makes each look for its owner again.
            if (!p->wanted) {
                p->wanted = true;
                queue_subtree(rb->object());
            }
        } else if (p && p->wanted) {
            // Cleared first, so that find_owner passes over this body when its requeued colliders
            // look for another: a parent's body, or none, which makes them static.
            p->wanted = false;
            detach_all(*p);
            leave_world(*p);
        }
    }
    list.clear();
    list.swap(dirty_colliders);
    for (ObjectId id : list) {
        Collider* c = resolve<Collider>(id);
        if (!c) continue;
        c->m_queued = false;
        update_collider(*c);
    }
    list.clear();
    list.swap(switched_colliders);
    for (ObjectId id : list) {
        Collider* c = resolve<Collider>(id);
        if (!c) continue;
        c->m_switch_queued = false;
        if (c->m_proxy) recheck(*c->m_proxy);
    }
    // Left out for a bad shape: a fix joins the world at once.
    list.clear();
    list.swap(failed_colliders);
    for (ObjectId id : list) {
        Collider* c = resolve<Collider>(id);
        if (!c || !c->m_proxy) continue;
        // failed_listed stays true while recheck runs, so failing again does not append a second
        // entry; the id is put back below instead.
        ColliderProxy& p = *c->m_proxy;
        if (p.failed) recheck(p);
        p.failed_listed = p.failed;
        if (p.failed) failed_colliders.push_back(id);
    }
    list.clear();
    list.swap(dirty_wheels);
    for (ObjectId id : list) {
        WheelCollider* w = resolve<WheelCollider>(id);
        if (!w) continue;
        w->m_queued = false;
        update_wheel(*w);
    }
}

// Bodies whose colliders or wheels changed take the change before they step.
void PhysicsWorldImpl::settle_bodies() {
    for (auto& b : bodies) {
        BodyProxy& p = *b;
        // enter_world sets wheels_changed, so a newcomer's vehicle is built a few lines on. A body
        // that stays out of the world keeps its flags for later.
        if (p.wanted && !p.in_world) enter_world(p);
        if (!p.in_world) continue;
        if (p.shape_changed) refresh_mass(p);
        if (p.wheels_changed) {
            rebuild_vehicle(p);
            refresh_sleep(p);
        }
        p.shape_changed = p.wheels_changed = false;
    }
}

void PhysicsWorldImpl::queue_subtree(SceneObject& root) {
    Engine& e = engine();
    PhysicsWorld* w = e.find_system<PhysicsWorld>();
    if (!w) return;
    std::vector<Collider*> cs;
    root.get_components_in_children(cs, false);
    for (Collider* c : cs)
        if (c->live()) w->queue(*c);
    std::vector<WheelCollider*> ws;
    root.get_components_in_children(ws, false);
    for (WheelCollider* wc : ws)
        if (wc->live()) w->queue(*wc);
}

// Walks from the object up to the root, so the nearest of nested bodies wins. It asks for wanted
// and not in_world because colliders are attached before settle_bodies lets the body enter; that
// way the compound is complete when it does.
BodyProxy* PhysicsWorldImpl::find_owner(const SceneObject& o) const {
    for (const SceneObject* s = &o; s; s = s->parent()) {
        for (const auto& c : s->components()) {
            if (c->destroying() || !c->type().is_a(Rigidbody::static_type())) continue;
            auto* rb = static_cast<Rigidbody*>(c.get());
            if (rb->live() && rb->m_proxy && rb->m_proxy->wanted) return rb->m_proxy;
        }
    }
    return nullptr;
}

// --- colliders -----------------------------------------------------------------------------------

void PhysicsWorldImpl::update_collider(Collider& c) {
    // Works out owner, role, shape and scale afresh, then only moves the collider if nothing but
    // its pose differs; otherwise it detaches, rebuilds if needed and attaches again. A collider
    // that is not live loses its place in the world but keeps its proxy.
    ColliderProxy* p = c.m_proxy;
    if (!c.live()) {
        if (p && p->role != ColliderRole::None) detach(*p);
        return;
    }
    if (!p) {
        auto owned = std::make_unique<ColliderProxy>();
        p = owned.get();
        p->collider = &c;
        c.m_proxy = p;
        colliders.push_back(std::move(owned));
    }
    BodyProxy* owner = find_owner(c.object());
    ColliderShape s = c.shape();
    Vec3 scale = lossy_scale(c.object());
    ColliderRole role = c.isTrigger ? (owner ? ColliderRole::BodyTrigger : ColliderRole::StaticTrigger)
                                    : (owner ? ColliderRole::BodyPart : ColliderRole::Static);
    // Marked as failed although the mesh itself may be fine, so that recheck does not come back
    // here every step with the same shape.
    if (s.kind == ColliderShape::Kind::Mesh && owner) {
        if (!p->logged_invalid)
            log_line("Physics: " + where(c) +
                     " moves with a Rigidbody; mesh colliders are static only, left out");
        p->logged_invalid = true;
        p->failed = true;
        p->failed_shape = s;
        list_failed(*p);
        role = ColliderRole::None;
    }
    // Compared apart from role and owner, so a box that becomes a trigger or changes body keeps
    // its built shape and is only attached again.
    bool same_shape = p->has_shape && p->built == s && p->built_scale == scale;
    if (p->role == role && p->body == owner && same_shape) {
        place(*p);
        return;
    }
    // The old objects must leave before build_shape runs, because it frees the shape that they and
    // the body's compound point to.
    if (p->role != ColliderRole::None) detach(*p);
    if (role == ColliderRole::None) return;
    if (!same_shape && !build_shape(*p, s, scale)) return;
    attach(*p, role, owner);
}

void PhysicsWorldImpl::list_failed(ColliderProxy& p) {
    if (p.failed_listed) return;
    p.failed_listed = true;
    failed_colliders.push_back(p.collider->id());
}

bool PhysicsWorldImpl::build_shape(ColliderProxy& p, const ColliderShape& s, const Vec3& scale) {
    // Goes false first and true again at the very end, so a failure on the way leaves a proxy that
    // update_collider does not take for built.
    p.has_shape = false;
    p.shape.reset();
    p.mesh.reset();
    p.tiles.clear();
    // Logs once for a run of failures; the next successful build clears the flag. failed_shape
    // keeps the values that failed, and recheck tries again when shape() gives others.
    auto fail = [&](const std::string& why) {
        if (!p.logged_invalid) log_line("Physics: " + where(*p.collider) + " " + why + "; left out");
        p.logged_invalid = true;
        p.failed = true;
        p.failed_shape = s;
        list_failed(p);
        return false;
    };
    if (!finite(scale)) return fail("has a broken scale");
    switch (s.kind) {
        case ColliderShape::Kind::Box: {
            // Bullet wants half extents: a size of (2, 1, 4) at scale 1 gives (1, 0.5, 2). A zero
            // size passes and is thickened to 0.01 in full.
            Vec3 half = s.size * scale * 0.5f;
            if (!finite(half) || half.x < 0 || half.y < 0 || half.z < 0) return fail("has a bad size");
            half = glm::max(half, Vec3(0.005f));
            // setMargin keeps the outer size of the box. With half extents of 1 the margin is
            // 0.04; a plate of the least thickness, 0.005, gets 0.0025.
            auto* box = new btBoxShape(to_bt(half));
            // Bullet's margin lies inside a box; keep it small next to thin boxes.
            box->setMargin(std::min(0.04f, std::min({half.x, half.y, half.z}) * 0.5f));
            p.shape.reset(box);
            break;
        }
        case ColliderShape::Kind::Sphere: {
            // A sphere cannot be stretched, so it follows the largest factor: a radius of 0.5 at
            // scale (1, 3, 2) becomes 1.5.
            float r = s.radius * std::max({scale.x, scale.y, scale.z});
            if (!std::isfinite(r) || r <= 0) return fail("has a bad radius");
            p.shape = std::make_unique<btSphereShape>(r);
            break;
        }
        case ColliderShape::Kind::Capsule: {
            int axis = s.direction;
            if (axis < 0 || axis > 2) return fail("has direction " + std::to_string(axis) + " (0, 1 or 2)");
            // The radius grows with the larger of the two factors across the axis, the height with
            // the one along it.
            float across = axis == 0   ? std::max(scale.y, scale.z)
                           : axis == 1 ? std::max(scale.x, scale.z)
                                       : std::max(scale.x, scale.y);
            float r = s.radius * across;
            float h = s.height * scale[axis];
            if (!std::isfinite(r) || !std::isfinite(h) || r <= 0) return fail("has a bad radius");
            // Bullet's length runs between the centres of the round ends. Height 2 with radius 0.5
            // leaves 1; a height of 0.8 is less than the two ends together, so 0 remains and the
            // shape is a ball 1 across.
            float cylinder = std::max(0.0f, h - 2 * r);
            if (axis == 0)
                p.shape = std::make_unique<btCapsuleShapeX>(r, cylinder);
            else if (axis == 1)
                p.shape = std::make_unique<btCapsuleShape>(r, cylinder);
            else
                p.shape = std::make_unique<btCapsuleShapeZ>(r, cylinder);
            break;
        }
        case ColliderShape::Kind::Mesh: {
            auto& m = static_cast<MeshCollider&>(*p.collider);
            // Checked in full before use, as tile_triangles and Bullet's tree read vertices by
            // index without looking. An empty mesh ends here as well.
            if (m.indices.size() < 3 || m.indices.size() % 3 != 0)
                return fail("needs three indices per triangle");
            for (int i : m.indices)
                if (i < 0 || static_cast<size_t>(i) >= m.vertices.size())
                    return fail("has an index out of range");
            // The scale is baked into a copy of the vertices, so a change of scale needs a
            // rebuild; built_scale is there to notice it. Game code can edit the component's own
            // vectors without disturbing the tree.
            p.mesh_vertices.clear();
            p.mesh_vertices.reserve(m.vertices.size() * 3);
            for (const Vec3& v : m.vertices) {
                if (!finite(v)) return fail("has a broken vertex");
                Vec3 w = v * scale;
                p.mesh_vertices.insert(p.mesh_vertices.end(), {w.x, w.y, w.z});
            }
            std::vector<std::vector<int>> parts = tile_triangles(p.mesh_vertices, m.indices);
            const int vertex_count = static_cast<int>(m.vertices.size());
            // Bullet's mesh array keeps pointers to the index and vertex buffers and copies
            // nothing. The buffers must therefore be in their final place in the proxy before this
            // runs and stay untouched while the shape lives. The tiles share the one vertex
            // buffer.
            auto tree = [&](std::vector<int>& indices, std::unique_ptr<btTriangleIndexVertexArray>& mesh,
                            std::unique_ptr<btCollisionShape>& shape) {
                mesh = std::make_unique<btTriangleIndexVertexArray>(
                    static_cast<int>(indices.size() / 3), indices.data(), 3 * static_cast<int>(sizeof(int)),
                    vertex_count, p.mesh_vertices.data(), 3 * static_cast<int>(sizeof(float)));
                shape = std::make_unique<btBvhTriangleMeshShape>(mesh.get(), true);
            };
            p.mesh_indices = std::move(parts[0]);
            tree(p.mesh_indices, p.mesh, p.shape);
            p.tiles.resize(parts.size() - 1);
            for (size_t i = 1; i < parts.size(); ++i) {
                ColliderProxy::Tile& t = p.tiles[i - 1];
                t.indices = std::move(parts[i]);
                tree(t.indices, t.mesh, t.shape);
            }
            break;
        }
    }
    p.built = s;
    p.built_scale = scale;
    p.has_shape = true;
    p.logged_invalid = false;
    p.failed = false;
    return true;
}

// Bullet puts a body's origin at its centre of mass. An unrotated object at y = 3 with com (0, -1,
// 0) has its body at y = 2, and write_back takes the same offset off again.
btTransform PhysicsWorldImpl::body_frame(const BodyProxy& p) const {
    const SceneObject& o = p.rb->object();
    Quat r = o.rotation();
    return to_bt(o.position() + r * p.com, r);
}

// Measured from the centre of mass, so it is out of date once p.com changes; update_body_settings
// then sets the parts again. p.body must not be null.
btTransform PhysicsWorldImpl::part_local(const ColliderProxy& p) const {
    return body_frame(*p.body).inverse() * collider_world(*p.collider);
}

// Expects a detached collider with a built shape. A body part goes in twice: its shape joins the
// owner's compound, which does the colliding, and an object of its own becomes the shadow that
// triggers and rays meet. Both use p.shape, so it must stay alive until detach.
void PhysicsWorldImpl::attach(ColliderProxy& p, ColliderRole role, BodyProxy* owner) {
    // Given once and kept through detaching, so a collider switched off and on keeps its place in
    // the order of events.
    if (p.seq == 0) p.seq = next_seq++;
    p.role = role;
    p.body = owner;
    if (!p.object) p.object = std::make_unique<btCollisionObject>();
    btCollisionObject& o = *p.object;
    // Set on each attach although the object is reused, since build_shape may have replaced the
    // shape it pointed to.
    o.setCollisionShape(p.shape.get());
    o.setUserIndex(kTagCollider);
    o.setUserPointer(&p);
    o.setWorldTransform(collider_world(*p.collider));
    // Static to Bullet even when it rides on a body: place() and place_followers() move it, not
    // the simulation.
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (role != ColliderRole::Static) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    o.setCollisionFlags(flags);
    // Resting static objects are left alone by the broadphase; moving ones are kept awake.
    o.forceActivationState(role == ColliderRole::Static || role == ColliderRole::StaticTrigger
                               ? ISLAND_SLEEPING
                               : DISABLE_DEACTIVATION);
    // Tiles of a mesh (static only) go in alongside, counted as the one collider they are.
    for (ColliderProxy::Tile& t : p.tiles) {
        if (!t.object) t.object = std::make_unique<btCollisionObject>();
        btCollisionObject& to = *t.object;
        to.setCollisionShape(t.shape.get());
        to.setUserIndex(kTagCollider);
        to.setUserPointer(&p);
        to.setWorldTransform(o.getWorldTransform());
        to.setCollisionFlags(flags);
        to.forceActivationState(ISLAND_SLEEPING);
        add_proxy(to, role == ColliderRole::Static ? kGroupStatic : kGroupStaticTrigger,
                  role == ColliderRole::Static ? kStaticMask : kStaticTriggerMask);
    }
    switch (role) {
        case ColliderRole::Static:
            add_object(o, kGroupStatic, kStaticMask);
            break;
        case ColliderRole::StaticTrigger:
            add_object(o, kGroupStaticTrigger, kStaticTriggerMask);
            break;
        case ColliderRole::BodyTrigger:
            add_object(o, kGroupBodyTrigger, kBodyTriggerMask);
            owner->triggers.push_back(&p);
            break;
        case ColliderRole::BodyPart:
            owner->compound->addChildShape(part_local(p), p.shape.get());
            owner->parts.push_back(&p);
            owner->shape_changed = true;
            ++stats.body_shape_edits;
            add_object(o, kGroupShadow, kShadowMask);
            break;
        case ColliderRole::None:
            break;
    }
    // Marks the transform set above as current, so place() returns early until the object moves.
    p.object_in_world = true;
    p.pose_version = p.collider->object().pose_version();
    // Sleepers around it see it: one it holds up, or one inside a new trigger.
    wake_near(o);
    for (auto& t : p.tiles) wake_near(*t.object);
}

void PhysicsWorldImpl::detach(ColliderProxy& p) {
    // What rested on it falls.
    // What rested on it falls; what was inside a trigger leaves it.
    if (p.object_in_world) {
        wake_near(*p.object);
        for (auto& t : p.tiles) wake_near(*t.object);
    }
    if (p.object_in_world) {
        remove_object(*p.object);
        for (auto& t : p.tiles) remove_proxy(*t.object);
        p.object_in_world = false;
    }
    if (p.role == ColliderRole::BodyPart && p.body) {
        BodyProxy& b = *p.body;
        // The child is found by its shape pointer. Each proxy owns its shape, so this takes out
        // this part and no other.
        b.compound->removeChildShape(p.shape.get());
        erase_one(b.parts, &p);
        b.shape_changed = true;
        ++stats.body_shape_edits;
        if (b.in_world) {
            // Contacts cached against the old compound go; the next step finds them afresh.
            world.getPairCache()->cleanProxyFromPairs(b.body->getBroadphaseHandle(), &dispatcher);
            world.updateSingleAabb(b.body.get());
        }
    } else if (p.role == ColliderRole::BodyTrigger && p.body) {
        erase_one(p.body->triggers, &p);
    }
    // The proxy, its shape and its objects stay, so attach can bring the collider back without a
    // build.
    p.role = ColliderRole::None;
    p.body = nullptr;
}

// A collider moved by game code (its object or a parent): static ones and triggers take the new
// pose; a body part also moves within its body's compound.
void PhysicsWorldImpl::place(ColliderProxy& p) {
    uint32_t v = p.collider->object().pose_version();
    if (v == p.pose_version || p.role == ColliderRole::None) return;
    p.pose_version = v;
    if (p.role == ColliderRole::BodyPart && p.body) {
        BodyProxy& b = *p.body;
        // Worked out from the scene poses of both, so a part that moved together with its body
        // comes out where it was in the compound.
        btTransform local = part_local(p);
        for (int i = 0; i < b.compound->getNumChildShapes(); ++i)
            if (b.compound->getChildShape(i) == p.shape.get())
                b.compound->updateChildTransform(i, local, true);
        if (b.in_world) world.updateSingleAabb(b.body.get());
    }
    auto each = [&](auto&& f) {
        f(*p.object);
        for (auto& t : p.tiles) f(*t.object);
    };
    // Once with the old bounds and, after the move, again with the new: a body that rested on the
    // old spot may fall, and one at the new spot may be pushed.
    each([&](btCollisionObject& o) { wake_near(o); });
    btTransform at = collider_world(*p.collider);
    each([&](btCollisionObject& o) {
        o.setWorldTransform(at);
        world.updateSingleAabb(&o);
    });
    each([&](btCollisionObject& o) { wake_near(o); });
}

// A known collider against what the world holds of it: switched on or off (so a switch costs nothing
// until here, and a switch undone in between costs nothing at all), moved by game code while static,
// or changed in shape or trigger flag.
void PhysicsWorldImpl::recheck(ColliderProxy& p) {
    Collider& c = *p.collider;
    bool live = c.live();
    // Not in the world: it comes in if live, except when its shape failed and is still the same.
    // Without that, a bad collider on the failed list would be built again every step.
    if (p.role == ColliderRole::None) {
        if (live && (!p.failed || !(c.shape() == p.failed_shape))) update_collider(c);
        return;
    }
    if (!live) {
        detach(p);
        return;
    }
    // A part that was moved on its body is left to sync_body, which places it in the compound
    // later in the step; static ones have no such pass.
    bool moved = c.object().pose_version() != p.pose_version;
    bool static_role = p.role == ColliderRole::Static || p.role == ColliderRole::StaticTrigger;
    if (c.isTrigger != is_trigger(p.role) || !(c.shape() == p.built) || (moved && static_role))
        update_collider(c);
}

// Colliders on and under the objects that game code moved since the last step.
void PhysicsWorldImpl::follow_moved() {
    engine().take_moved_objects(moved);
    thread_local std::vector<SceneObject*> stack;
    thread_local std::vector<Collider*> found;
    // A collider turns up twice when both its object and a parent were moved; by the second look a
    // static one's pose version is up to date.
    found.clear();
    for (SceneObject* root : moved) {
        stack.assign(1, root);
        while (!stack.empty()) {
            SceneObject* o = stack.back();
            stack.pop_back();
            for (const auto& comp : o->components())
                if (comp->type().is_a(Collider::static_type())) {
                    auto* c = static_cast<Collider*>(comp.get());
                    if (c->m_proxy) found.push_back(c);
                }
            stack.insert(stack.end(), o->children().begin(), o->children().end());
        }
    }
    for (Collider* c : found) {
        ColliderProxy& p = *c->m_proxy;
        // One on a body may have been moved off it, or onto another.
        if (p.body && find_owner(c->object()) != p.body)
            update_collider(*c);
        else
            recheck(p);
    }
}

// Colliders on bodies are few: their shape and trigger flag are looked at every step.
void PhysicsWorldImpl::check_body_colliders() {
    thread_local std::vector<ColliderProxy*> changed;
    // Collected before any update, because update_collider detaches and attaches and so edits the
    // lists being walked.
    changed.clear();
    for (auto& b : bodies) {
        if (!b->wanted) continue;
        for (auto* list : {&b->parts, &b->triggers})
            for (ColliderProxy* c : *list)
                if (c->collider->isTrigger != is_trigger(c->role) || !(c->collider->shape() == c->built))
                    changed.push_back(c);
    }
    for (ColliderProxy* c : changed) update_collider(*c->collider);
}

// A slice of the colliders per step, a whole pass every four seconds: the shape or trigger flag that
// game code edited in place on a static collider without switching or moving it. Switches and moves
// are taken as they come, and colliders on bodies are looked at every step.
void PhysicsWorldImpl::sweep_statics() {
    // With 10,000 colliders the slice is 50 + 8 = 58, about 173 steps for a pass. The 8 keeps a
    // small world from waiting long, and min keeps a collider from being looked at twice in one
    // step.
    size_t slice = std::min(colliders.size(), colliders.size() / 200 + 8);
    for (size_t k = 0; k < slice; ++k) {
        if (sweep_next >= colliders.size()) sweep_next = 0;
        ColliderProxy& p = *colliders[sweep_next++];
        if (p.role != ColliderRole::Static && p.role != ColliderRole::StaticTrigger) continue;
        const Collider& c = *p.collider;
        if (c.isTrigger != is_trigger(p.role) || !(c.shape() == p.built)) update_collider(*p.collider);
    }
}

// --- bodies --------------------------------------------------------------------------------------

// A body may fall asleep at rest unless code moves it (kinematic). One on wheels sleeps only while no
// wheel drives it, and wakes when its wheels are driven, braked, steered or sprung otherwise.
void PhysicsWorldImpl::refresh_sleep(BodyProxy& p) {
    btRigidBody& b = *p.body;
    if (p.kinematic) {
        b.forceActivationState(DISABLE_DEACTIVATION);
        return;
    }
    // Bullet ignores an ordinary change away from DISABLE_DEACTIVATION, hence the forced one.
    // Without it, a body that was kinematic or has just been created would not fall asleep.
    if (b.getActivationState() == DISABLE_DEACTIVATION) b.forceActivationState(ACTIVE_TAG);
    b.activate();
}

namespace {
// Wakes the body whether its compound, a shadow or a trigger was met. in_world is asked because
// colliders are attached to a body before it enters.
struct WakeBodies : btBroadphaseAabbCallback {
    bool process(const btBroadphaseProxy* proxy) override {
        BodyProxy* b = owner_of(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        if (b && b->in_world) b->body->activate();
        return true;
    }
};
}  // namespace

// Wakes the sleeping bodies around a collider that appears, goes or moves, and the vehicles whose
// wheels stand on it.
void PhysicsWorldImpl::wake_near(const btCollisionObject& o) {
    bool any_asleep = false;
    // With no body asleep, a newly loaded collider costs one pass over the bodies and no
    // broadphase query.
    for (auto& b : bodies) any_asleep = any_asleep || (b->in_world && !b->body->isActive());
    if (!any_asleep) return;
    btVector3 lo, hi;
    o.getCollisionShape()->getAabb(o.getWorldTransform(), lo, hi);
    WakeBodies cb;
    broadphase.aabbTest(lo, hi, cb);
    // Wheels touch the ground by rays alone, so a sleeping bus may have no object near the road it
    // stands on; the box of its last rays is asked instead.
    for (auto& b : bodies)
        if (b->in_world && b->raycaster && !b->body->isActive() && b->raycaster->reaches(lo, hi))
            b->body->activate();
}

// The shadows and triggers of a sleeping body sleep with it: a trigger pair of two sleepers keeps what
// it found when they last moved.
void PhysicsWorldImpl::sync_followers(BodyProxy& p) {
    int want = p.body->isActive() ? DISABLE_DEACTIVATION : ISLAND_SLEEPING;
    for (auto* list : {&p.parts, &p.triggers})
        for (ColliderProxy* c : *list)
            if (c->object->getActivationState() != want) c->object->forceActivationState(want);
}

void PhysicsWorldImpl::enter_world(BodyProxy& p) {
    // Settings go first: body_frame needs the centre of mass they bring, and Bullet decides
    // whether a body is movable at the moment it is added.
    update_body_settings(p, true);
    btTransform t = body_frame(p);
    p.body->setWorldTransform(t);
    p.body->setInterpolationWorldTransform(t);
    p.held = t;
    p.pose_version = p.rb->object().pose_version();
    p.body->setLinearVelocity(btVector3(0, 0, 0));
    p.body->setAngularVelocity(btVector3(0, 0, 0));
    p.body->clearForces();
    world.addRigidBody(p.body.get(), kGroupBody, kBodyMask);
    if (!p.gravity) p.body->setGravity(btVector3(0, 0, 0));
    p.in_world = true;
    ++stats.bodies_added;
    ++bodies_in_world;

    // What game code asked for before the body was in the world is applied now, after the reset to
    // zero above; a kinematic body gets none of it. Clearing it also drops at_rest, so sync_body
    // does not wipe the new velocity in this same step.
    Rigidbody::Pending& pend = p.rb->m_pending;
    if (pend.has_velocity && !p.kinematic)
        p.body->setLinearVelocity(to_bt(pend.velocity) * p.body->getLinearFactor());
    if (pend.has_angular && !p.kinematic)
        p.body->setAngularVelocity(to_bt(pend.angular) * p.body->getAngularFactor());
    if (!p.kinematic) {
        p.body->applyCentralForce(to_bt(pend.force));
        p.body->applyTorque(to_bt(pend.torque));
    }
    pend = {};
    p.wheels_changed = true;
    place_followers(p);
}

void PhysicsWorldImpl::leave_world(BodyProxy& p) {
    // Follows who points at whom: joints hold the body, and the vehicle holds the raycaster and
    // the body. Colliders are not touched here, so detach_all must run first.
    drop_joints(p);
    p.vehicle.reset();
    p.raycaster.reset();
    if (p.in_world) {
        world.removeRigidBody(p.body.get());
        p.in_world = false;
        ++stats.bodies_removed;
        --bodies_in_world;
    }
}

void PhysicsWorldImpl::detach_all(BodyProxy& p) {
    PhysicsWorld* w = engine().find_system<PhysicsWorld>();
    // Copies, since detach erases from the lists. The requeued colliders join a parent's body,
    // turn static or, if no longer live, stay out.
    auto parts = p.parts;
    auto triggers = p.triggers;
    for (ColliderProxy* c : parts) {
        detach(*c);
        if (w) w->queue(*c->collider);
    }
    for (ColliderProxy* c : triggers) {
        detach(*c);
        if (w) w->queue(*c->collider);
    }
    for (WheelProxy* wp : p.wheels) {
        wp->body = nullptr;
        wp->index = -1;
        if (w) w->queue(*wp->wheel);
    }
    p.wheels.clear();
    p.wheels_changed = true;
}

void PhysicsWorldImpl::refresh_mass(BodyProxy& p) {
    btRigidBody& b = *p.body;
    // Zero mass marks a body that pushes cannot move. Without a solid collider there is no volume
    // to take inertia from, so a tenth of the mass is used on each axis, 100 for a mass of 1000.
    if (p.kinematic) {
        b.setMassProps(0, btVector3(0, 0, 0));
    } else {
        btVector3 inertia(1, 1, 1);
        if (p.compound->getNumChildShapes() > 0)
            p.compound->calculateLocalInertia(p.mass, inertia);
        else
            inertia = btVector3(1, 1, 1) * (0.1f * p.mass);
        b.setMassProps(p.mass, inertia);
    }
    b.updateInertiaTensor();
    b.activate();
    if (p.in_world) {
        world.updateSingleAabb(&b);
        world.getPairCache()->cleanProxyFromPairs(b.getBroadphaseHandle(), &dispatcher);
    }
}

// Takes the Rigidbody's fields into Bullet where they changed.
void PhysicsWorldImpl::update_body_settings(BodyProxy& p, bool entering) {
    Rigidbody& rb = *p.rb;
    btRigidBody& b = *p.body;
    float mass = rb.mass;
    // apply_wheel divides by p.mass, so zero must not get through. The log line comes once until a
    // good mass is seen again.
    if (!std::isfinite(mass) || mass <= 0) {
        if (!p.logged_mass)
            log_line("Physics: " + where(rb) + " has mass " + std::to_string(mass) + "; using 1");
        p.logged_mass = true;
        mass = 1;
    } else {
        p.logged_mass = false;
    }
    Vec3 com = finite(rb.centerOfMass) ? rb.centerOfMass : Vec3(0);
    bool kinematic = rb.isKinematic;
    bool kinematic_changed = kinematic != p.kinematic;
    if (entering || kinematic_changed || mass != p.mass || com != p.com) {
        // Bullet sorts a body into its list of movable ones when it is added, so a change of
        // kinematic takes it out and puts it back.
        bool re_add = p.in_world && kinematic_changed;
        if (re_add) {
            world.removeRigidBody(&b);
            ++stats.bodies_removed;
        }
        if (com != p.com) {
            // The parts shift within the compound and the body's frame shifts the other way, so
            // nothing moves in the world.
            p.com = com;
            for (ColliderProxy* part : p.parts) {
                btTransform local = part_local(*part);
                for (int i = 0; i < p.compound->getNumChildShapes(); ++i)
                    if (p.compound->getChildShape(i) == part->shape.get())
                        p.compound->updateChildTransform(i, local, true);
            }
            if (p.in_world) {
                btTransform t = body_frame(p);
                b.setWorldTransform(t);
                b.setInterpolationWorldTransform(t);
            }
            p.wheels_changed = true;
        }
        p.mass = mass;
        p.kinematic = kinematic;
        int flags = b.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
        if (kinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        b.setCollisionFlags(flags);
        refresh_mass(p);
        refresh_sleep(p);
        if (re_add) {
            world.addRigidBody(&b, kGroupBody, kBodyMask);
            ++stats.bodies_added;
            p.gravity = !rb.useGravity;  // set again below
            p.wheels_changed = true;
        }
    }
    if (entering || rb.useGravity != p.gravity) {
        p.gravity = rb.useGravity;
        b.activate();
        // The flag is needed besides the zero vector, because Bullet gives its own gravity to
        // unflagged bodies when they are added.
        if (p.gravity) {
            b.setFlags(b.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
            b.setGravity(to_bt(gravity));
        } else {
            b.setFlags(b.getFlags() | BT_DISABLE_WORLD_GRAVITY);
            b.setGravity(btVector3(0, 0, 0));
        }
    }
    // Negative or non-finite drag counts as 0. A drag of 0.7 becomes a damping of 1 - exp(-0.7),
    // about 0.5, so half the speed is left after a second.
    float drag = std::max(0.0f, finite_or(rb.drag, 0));
    float angular = std::max(0.0f, finite_or(rb.angularDrag, 0));
    if (entering || drag != p.drag || angular != p.angular_drag) {
        b.activate();
        p.drag = drag;
        p.angular_drag = angular;
        // Our drag is a rate per second; Bullet keeps (1 - d) of the velocity per second.
        b.setDamping(1 - std::exp(-drag), 1 - std::exp(-angular));
    }
    if (entering || rb.constraints != p.constraints) {
        b.activate();
        p.constraints = rb.constraints;
        bool hold_position = p.constraints != RigidbodyConstraints::None;
        bool hold_rotation = p.constraints == RigidbodyConstraints::FreezeAll;
        // A position hold keeps the linear factor: Bullet turns a body by an off-centre push only
        // through it (the wheels must still roll a held bus); the step's drift is undone after it.
        b.setLinearFactor(hold_rotation ? btVector3(0, 0, 0) : btVector3(1, 1, 1));
        b.setAngularFactor(hold_rotation ? btVector3(0, 0, 0) : btVector3(1, 1, 1));
        if (hold_position) b.setLinearVelocity(btVector3(0, 0, 0));
        if (hold_rotation) b.setAngularVelocity(btVector3(0, 0, 0));
        // The pose write_back returns to after each step. On entering it is provisional:
        // enter_world sets the real transform, and held with it, right after.
        p.held = b.getWorldTransform();
    }
}

void PhysicsWorldImpl::teleport(BodyProxy& p, bool at_rest) {
    btTransform t = body_frame(p);
    btRigidBody& b = *p.body;
    b.setWorldTransform(t);
    // Bullet takes a kinematic body's velocity from the gap between this pose and the new one:
    // moved 0.1 m in a step of 0.02 s, it pushes at 5 m/s. Setting it here would make such a body
    // push as if it stood still.
    if (!p.kinematic) b.setInterpolationWorldTransform(t);
    p.held = t;
    p.pose_version = p.rb->object().pose_version();
    b.activate();
    if (at_rest) {
        b.setLinearVelocity(btVector3(0, 0, 0));
        b.setAngularVelocity(btVector3(0, 0, 0));
        b.clearForces();
    }
    world.updateSingleAabb(&b);
    // The springs start again from rest length instead of the compression they had at the old
    // place.
    if (p.vehicle) p.vehicle->resetSuspension();
    place_followers(p);
}

// Shadows and triggers of a body take their objects' poses.
void PhysicsWorldImpl::place_followers(BodyProxy& p) {
    // Recording the pose version marks the move as the simulation's own. Otherwise sync_body would
    // take the parts of a driving bus for moved by code and place them again each step.
    for (ColliderProxy* c : p.parts) {
        c->object->setWorldTransform(collider_world(*c->collider));
        world.updateSingleAabb(c->object.get());
        c->pose_version = c->collider->object().pose_version();
    }
    for (ColliderProxy* c : p.triggers) {
        c->object->setWorldTransform(collider_world(*c->collider));
        world.updateSingleAabb(c->object.get());
        c->pose_version = c->collider->object().pose_version();
    }
}

void PhysicsWorldImpl::sync_body(BodyProxy& p, float dt) {
    // Settings come first because teleport needs the centre of mass and apply_wheel the mass.
    update_body_settings(p, false);
    Rigidbody& rb = *p.rb;
    // write_back records the version it caused, so a difference here means that something else has
    // moved the object since.
    if (rb.object().pose_version() != p.pose_version || rb.m_pending.at_rest)
        teleport(p, rb.m_pending.at_rest);
    rb.m_pending.at_rest = false;
    if (p.constraints != RigidbodyConstraints::None) p.body->setLinearVelocity(btVector3(0, 0, 0));
    // Colliders moved on the body by game code since the last step.
    for (ColliderProxy* c : p.parts)
        if (c->collider->object().pose_version() != c->pose_version) place(*c);
    for (ColliderProxy* c : p.triggers)
        if (c->collider->object().pose_version() != c->pose_version) place(*c);
    if (p.vehicle)
        for (WheelProxy* w : p.wheels) apply_wheel(p, *w, dt);
}

// A kinematic body gets no pose back, as the scene is its source. For the others the pose goes to
// the object first and then to shadows and triggers, which are placed from the scene.
void PhysicsWorldImpl::write_back(BodyProxy& p, float dt) {
    btRigidBody& b = *p.body;
    // Asleep, it has not moved, and its wheels have not turned.
    if (!b.isActive()) return;
    if (!p.kinematic) {
        btTransform t = b.getWorldTransform();
        // The drift of the step is thrown away and the speed with it, so nothing builds up from
        // one step to the next.
        if (p.constraints == RigidbodyConstraints::FreezeAll) {
            t = p.held;
            b.setLinearVelocity(btVector3(0, 0, 0));
            b.setAngularVelocity(btVector3(0, 0, 0));
        } else if (p.constraints == RigidbodyConstraints::FreezePosition) {
            t.setOrigin(p.held.getOrigin());
            b.setLinearVelocity(btVector3(0, 0, 0));
        }
        if (p.constraints != RigidbodyConstraints::None) {
            b.setWorldTransform(t);
            b.setInterpolationWorldTransform(t);
        }
        Quat r = glm::normalize(to_quat(t.getRotation()));
        Vec3 pos = to_vec(t.getOrigin()) - r * p.com;
        SceneObject& o = p.rb->object();
        o.set_pose_from_simulation(pos, r);
        p.pose_version = o.pose_version();
        place_followers(p);
    }
    if (!p.vehicle) return;
    const auto* hits = p.raycaster ? &p.raycaster->hits : nullptr;
    for (WheelProxy* w : p.wheels) {
        if (w->index < 0) continue;
        const btWheelInfo& info = p.vehicle->getWheelInfo(w->index);
        // rpm comes from the angle turned in this step: 0.1 rad in 0.02 s is 5 rad/s, about 48
        // turns a minute.
        WheelCollider& wc = *w->wheel;
        // The ray's findings first: placing the wheel for drawing clears the contact flag.
        wc.isGrounded = info.m_raycastInfo.m_isInContact;
        wc.m_suspension_length = info.m_raycastInfo.m_suspensionLength;
        wc.m_hit.point = to_vec(info.m_raycastInfo.m_contactPointWS);
        wc.m_hit.normal = to_vec(info.m_raycastInfo.m_contactNormalWS);
        w->ground = hits && static_cast<size_t>(w->index) < hits->size() ? (*hits)[w->index] : nullptr;
        wc.m_hit.collider = wc.isGrounded && w->ground && w->ground->getUserIndex() == kTagCollider
                                ? static_cast<ColliderProxy*>(w->ground->getUserPointer())->collider
                                : nullptr;
        // Bullet keeps the last step's turn of the wheel, already damped by 1 %.
        wc.rpm = info.m_deltaRotation / 0.99f / dt * 60.0f / glm::two_pi<float>();
        p.vehicle->updateWheelTransform(w->index, false);
        wc.m_has_pose = true;
        wc.m_pose_position = to_vec(info.m_worldTransform.getOrigin());
        wc.m_pose_rotation = glm::normalize(to_quat(info.m_worldTransform.getRotation()));
        w->pose_version = wc.object().pose_version();
    }
}

// --- wheels --------------------------------------------------------------------------------------

void PhysicsWorldImpl::update_wheel(WheelCollider& w) {
    // A wheel gets its proxy when it first finds a body and keeps it from then on. One that is
    // switched off counts as having no owner, so it leaves the body's list and settle_bodies
    // rebuilds the vehicle without it.
    WheelProxy* p = w.m_proxy;
    BodyProxy* owner = w.live() ? find_owner(w.object()) : nullptr;
    if (!p) {
        if (!owner) return;
        auto owned = std::make_unique<WheelProxy>();
        p = owned.get();
        p->wheel = &w;
        w.m_proxy = p;
        wheels.push_back(std::move(owned));
    }
    if (p->body == owner) return;
    if (p->body) {
        erase_one(p->body->wheels, p);
        p->body->wheels_changed = true;
    }
    p->body = owner;
    p->index = -1;
    if (owner) {
        owner->wheels.push_back(p);
        owner->wheels_changed = true;
    }
}

void PhysicsWorldImpl::rebuild_vehicle(BodyProxy& p) {
    // Bullet's vehicle can add wheels but not remove them, so a change to the set means a new one.
    // The old vehicle goes before the raycaster it points to.
    p.vehicle.reset();
    p.raycaster.reset();
    for (WheelProxy* w : p.wheels) w->index = -1;
    // A kinematic body is moved by code; its wheels only roll along.
    if (p.wheels.empty() || p.kinematic) return;
    btRaycastVehicle::btVehicleTuning tuning;
    p.raycaster = std::make_unique<VehicleRaycaster>(world, p);
    p.vehicle = std::make_unique<btRaycastVehicle>(tuning, p.body.get(), p.raycaster.get());
    // Right, up and forward, as indices into x, y and z.
    p.vehicle->setCoordinateSystem(0, 1, 2);
    btTransform frame_inv = body_frame(p).inverse();
    for (size_t i = 0; i < p.wheels.size(); ++i) {
        WheelProxy& w = *p.wheels[i];
        WheelCollider& wc = *w.wheel;
        // The connection point is measured from the centre of mass. A wheel 3 m ahead of it has
        // cs.z() = 3 and counts as a front wheel.
        Vec3 top = wc.object().position() + wc.object().rotation() * wc.center;
        btVector3 cs = frame_inv * to_bt(top);
        p.vehicle->addWheel(cs, btVector3(0, -1, 0), btVector3(-1, 0, 0),
                            std::max(0.0f, wc.suspensionDistance), std::max(0.01f, wc.radius), tuning,
                            cs.z() > 0);
        w.index = static_cast<int>(i);
        w.pose_version = wc.object().pose_version();
    }
    ++stats.vehicles_built;
    for (WheelProxy* w : p.wheels) apply_wheel(p, *w, engine().time().fixed_delta_time);
    p.vehicle->resetSuspension();
}

void PhysicsWorldImpl::apply_wheel(BodyProxy& p, WheelProxy& w, float dt) {
    if (w.index < 0) return;
    WheelCollider& wc = *w.wheel;
    btWheelInfo& info = p.vehicle->getWheelInfo(w.index);
    btRigidBody& b = *p.body;
    if (wc.object().pose_version() != w.pose_version) {
        Vec3 top = wc.object().position() + wc.object().rotation() * wc.center;
        info.m_chassisConnectionPointCS = body_frame(p).inverse() * to_bt(top);
        w.pose_version = wc.object().pose_version();
        b.activate();
    }
    float radius = std::max(0.01f, finite_or(wc.radius, 0.5f));
    float rest = std::max(0.0f, finite_or(wc.suspensionDistance, 0));
    // With mass 1000, radius 0.5 and dt 0.02: a rest length of 0.3 allows 30 cm of travel, a
    // spring of 35,000 becomes 35, a motor torque of 400 a force of 800, and a brake torque of
    // 1000 an impulse of 40. The floor under the radius keeps the divisions finite.
    const float settings[] = {
        radius,
        rest,
        // The spring may close fully, never further.
        std::max(rest, 0.01f) * 100.0f,
        // Bullet's spring and damper are per kilogram of the whole body.
        std::max(0.0f, finite_or(wc.spring, 0)) / p.mass,
        std::max(0.0f, finite_or(wc.damper, 0)) / p.mass,
        std::max(0.0f, finite_or(wc.frictionSlip, 0)),
        clamp01(finite_or(wc.rollInfluence, 0)),
        glm::radians(std::clamp(finite_or(wc.steerAngle, 0), -80.0f, 80.0f)),
        finite_or(wc.motorTorque, 0) / radius,
        // Bullet's brake is the most impulse per step the tyre may take off its rolling speed.
        std::abs(finite_or(wc.brakeTorque, 0)) / radius * dt,
    };
    // Must match settings entry for entry, as the loops below pair the two by index; index 8 is
    // the drive force.
    btScalar* fields[] = {&info.m_wheelsRadius,
                          &info.m_suspensionRestLength1,
                          &info.m_maxSuspensionTravelCm,
                          &info.m_suspensionStiffness,
                          &info.m_wheelsDampingCompression,
                          &info.m_frictionSlip,
                          &info.m_rollInfluence,
                          &info.m_steering,
                          &info.m_engineForce,
                          &info.m_brake};
    // A driven wheel keeps its vehicle awake; asleep, a vehicle wakes for any other change beyond the
    // last digits of the floats, and otherwise keeps what it stood with.
    if (settings[8] != 0) b.activate();
    // The allowance is relative but at least 1e-5: a stiffness of 35 may differ by 0.00035.
    // Returning early leaves the old values in place, so slow changes add up against them until
    // they count.
    if (!b.isActive()) {
        bool changed = false;
        for (size_t i = 0; i < std::size(settings) && !changed; ++i)
            changed = std::abs(settings[i] - *fields[i]) >
                      1e-5f * std::max({1.0f, std::abs(settings[i]), std::abs(*fields[i])});
        if (!changed) return;
        b.activate();
    }
    for (size_t i = 0; i < std::size(settings); ++i) *fields[i] = settings[i];
    // One damper value serves both directions, and the force limit is set so high that the spring
    // alone decides what a wheel carries.
    info.m_wheelsDampingRelaxation = info.m_wheelsDampingCompression;
    info.m_maxSuspensionForce = 1e12f;
}

// --- joints --------------------------------------------------------------------------------------

void PhysicsWorldImpl::drop_joints(BodyProxy& p) {
    // Both bodies are woken, since the one left behind may have hung on the joint.
    for (auto it = joints.begin(); it != joints.end();) {
        if (it->a == &p || it->b == &p) {
            world.removeConstraint(it->constraint.get());
            it->a->body->activate();
            it->b->body->activate();
            it = joints.erase(it);
        } else {
            ++it;
        }
    }
}

// --- triggers ------------------------------------------------------------------------------------

void PhysicsWorldImpl::send(Collider& to, Collider& other, int kind) {
    SceneObject& o = to.object();
    // Taken up front: after a handler has run, neither object may be touched until the table says
    // that both still exist.
    ObjectId object_id = o.id(), other_id = other.id();
    const ObjectTable& table = ObjectTable::current();
    // Handlers may add components to the object (index, and re-read the size), and one that loads a
    // scene at once frees the object or the other collider under our feet.
    for (size_t i = 0; i < o.components().size(); ++i) {
        Component* c = o.components()[i].get();
        if (!c->type().has_trigger || !c->live()) continue;
        switch (kind) {
            case kEnter:
                c->OnTriggerEnter(other);
                break;
            case kStay:
                c->OnTriggerStay(other);
                break;
            default:
                c->OnTriggerExit(other);
                break;
        }
        if (!table.get(object_id) || !table.get(other_id)) return;
    }
}

void PhysicsWorldImpl::send_trigger_events() {
    // Compares the pairs of this step with those of the step before: with A and B then and B and C
    // now, A gets an exit, B a stay and C an enter. The set operations need both lists sorted by
    // the same rule, and seq makes the order of events independent of memory addresses.
    std::vector<OverlapPair>& now = scratch;
    now.swap(touching);
    touching.clear();
    std::sort(now.begin(), now.end());
    // A mesh in tiles reports the same pair once per tile it overlaps; left in, one overlap would
    // send several events.
    now.erase(std::unique(now.begin(), now.end()), now.end());

    std::vector<OverlapPair> exits, enters, stays;
    std::set_difference(overlaps.begin(), overlaps.end(), now.begin(), now.end(), std::back_inserter(exits));
    std::set_difference(now.begin(), now.end(), overlaps.begin(), overlaps.end(), std::back_inserter(enters));
    std::set_intersection(now.begin(), now.end(), overlaps.begin(), overlaps.end(),
                          std::back_inserter(stays));
    // Swapped before the handlers run, so that a drop() called from one edits the list the next
    // step compares with.
    overlaps.swap(now);

    // Destroys wait for the end of the frame, but a handler may still load a scene at once: a pair
    // whose collider went meanwhile is skipped.
    delivering = true;
    auto both = [this](const OverlapPair& e, int kind) {
        // Tested again for the second send, since handlers of the first may have freed either
        // collider.
        if (e.trigger->collider && e.other->collider) send(*e.trigger->collider, *e.other->collider, kind);
        if (e.trigger->collider && e.other->collider) send(*e.other->collider, *e.trigger->collider, kind);
    };
    // Exits go first: a collider that passes from one trigger to the next leaves the old one
    // before it enters the new.
    for (auto& e : exits) both(e, kExit);
    for (auto& e : enters) both(e, kEnter);
    for (auto& e : stays) both(e, kStay);
    delivering = false;
    graveyard.clear();
}

// --- PhysicsWorld --------------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld() : m(std::make_unique<PhysicsWorldImpl>()) { engine().track_moved_objects(); }
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::fixed_step(float dt) { m->step(dt); }

Vec3 PhysicsWorld::gravity() const { return m->gravity; }

void PhysicsWorld::set_gravity(const Vec3& g) {
    if (!finite(g)) return;
    m->gravity = g;
    m->world.setGravity(to_bt(g));
    // Bullet's own setGravity passes over sleeping bodies, so those that use gravity are set here
    // and woken to feel it.
    for (auto& b : m->bodies)
        if (b->in_world && b->gravity) {
            b->body->setGravity(to_bt(g));
            b->body->activate();
        }
}

bool PhysicsWorld::raycast(const Vec3& origin, const Vec3& direction, float max_distance, RaycastHit& hit,
                           const RaycastQuery& query) const {
    // The direction may have any length but zero. Colliders are met in the poses of the last step,
    // while layers and the ignored subtree are read from the scene at the time of the call.
    float len = glm::length(direction);
    if (!finite(origin) || !std::isfinite(len) || len < 1e-6f || !std::isfinite(max_distance) ||
        max_distance <= 0)
        return false;
    Vec3 dir = direction / len;
    int groups = kGroupStatic | kGroupShadow;
    if (query.hitTriggers) groups |= kGroupStaticTrigger | kGroupBodyTrigger;
    RayResult ray;
    bool found = cast_ray(
        m->world, to_bt(origin), to_bt(origin + dir * max_distance),
        [&](const btCollisionObject* o) {
            if (!(o->getBroadphaseHandle()->m_collisionFilterGroup & groups) ||
                o->getUserIndex() != kTagCollider)
                return false;
            const SceneObject& so = static_cast<ColliderProxy*>(o->getUserPointer())->collider->object();
            // One bit per layer: layer 3 needs the bit of value 8. The & 31 keeps the shift within
            // the width of the mask.
            if (!(query.layerMask & (1u << (static_cast<unsigned>(so.layer()) & 31u)))) return false;
            return !(query.ignore && (&so == query.ignore || so.is_descendant_of(*query.ignore)));
        },
        ray);
    if (!found) return false;
    auto* p = static_cast<ColliderProxy*>(ray.object->getUserPointer());
    hit.collider = p->collider;
    hit.rigidbody = p->body ? p->body->rb : nullptr;
    hit.point = to_vec(ray.point);
    hit.normal = glm::normalize(to_vec(ray.normal));
    // A fraction of 0.25 with a max_distance of 80 is a distance of 20.
    hit.distance = ray.fraction * max_distance;
    return true;
}

// Bodies enter the world during a step, so two just enabled cannot be joined until one has run.
// The 0 returned then is no valid id, as numbering starts at 1. Anchors count from the objects'
// origins and are shifted to the centre of mass: (0, 0, -5) with com (0, -1, 0) becomes (0, 1,
// -5).
JointId PhysicsWorld::connect(Rigidbody& a, const Vec3& local_a, Rigidbody& b, const Vec3& local_b) {
    BodyProxy* pa = a.m_proxy;
    BodyProxy* pb = b.m_proxy;
    if (!pa || !pb || !pa->in_world || !pb->in_world || pa == pb) {
        log_line("Physics: cannot join \"" + a.object().name() + "\" and \"" + b.object().name() +
                 "\": both bodies must be in the world");
        return 0;
    }
    JointRecord j;
    j.id = m->next_joint++;
    j.a = pa;
    j.b = pb;
    j.constraint = std::make_unique<btPoint2PointConstraint>(*pa->body, *pb->body, to_bt(local_a - pa->com),
                                                             to_bt(local_b - pb->com));
    // true keeps the two bodies from colliding with each other while they are joined.
    m->world.addConstraint(j.constraint.get(), true);
    pa->body->activate();
    pb->body->activate();
    m->joints.push_back(std::move(j));
    return m->joints.back().id;
}

// An id that is unknown, or whose joint went when a body left the world, is ignored.
void PhysicsWorld::disconnect(JointId id) {
    for (auto it = m->joints.begin(); it != m->joints.end(); ++it) {
        if (it->id != id) continue;
        m->world.removeConstraint(it->constraint.get());
        it->a->body->activate();
        it->b->body->activate();
        m->joints.erase(it);
        return;
    }
}

// Turns false by itself when either body leaves the world, because drop_joints removes the record.
bool PhysicsWorld::connected(JointId id) const {
    if (id == 0) return false;
    for (const auto& j : m->joints)
        if (j.id == id) return true;
    return false;
}

const PhysicsStats& PhysicsWorld::stats() const { return m->stats; }
size_t PhysicsWorld::body_count() const { return m->bodies_in_world; }
size_t PhysicsWorld::collider_count() const { return m->colliders_in_world; }

// The flag keeps an id from being listed twice; take_changes clears it just before the update.
// Bullet is not touched until then.
void PhysicsWorld::queue(Collider& c) {
    if (c.m_queued) return;
    c.m_queued = true;
    m->dirty_colliders.push_back(c.id());
}

void PhysicsWorld::queue_switch(Collider& c) {
    if (c.m_switch_queued) return;
    c.m_switch_queued = true;
    m->switched_colliders.push_back(c.id());
}

void PhysicsWorld::queue(Rigidbody& rb) {
    if (rb.m_queued) return;
    rb.m_queued = true;
    m->dirty_bodies.push_back(rb.id());
}

void PhysicsWorld::queue(WheelCollider& w) {
    if (w.m_queued) return;
    w.m_queued = true;
    m->dirty_wheels.push_back(w.id());
}

// Acts at once and not at the next step, because the component is going away. OnDestroy asks for
// exit events; the destructor does not, as the collider is already half gone.
void PhysicsWorld::drop(Collider& c, bool send_exits) {
    ColliderProxy* p = c.m_proxy;
    if (!p) return;
    // The pairs leave overlaps before any handler runs, so the next step does not compare against
    // a freed proxy or report the exits again.
    std::vector<OverlapPair> gone;
    auto& ov = m->overlaps;
    for (auto it = ov.begin(); it != ov.end();) {
        if (it->trigger == p || it->other == p) {
            gone.push_back(*it);
            it = ov.erase(it);
        } else {
            ++it;
        }
    }
    if (p->role != ColliderRole::None) m->detach(*p);
    if (send_exits)
        for (auto& e : gone) {
            m->send(*e.trigger->collider, *e.other->collider, kExit);
            m->send(*e.other->collider, *e.trigger->collider, kExit);
        }
    auto& list = m->colliders;
    // Looked up only now, since the exit handlers may have dropped other colliders and shifted the
    // list.
    auto it = std::find_if(list.begin(), list.end(), [p](auto& u) { return u.get() == p; });
    c.m_proxy = nullptr;
    if (it == list.end()) return;
    // The event lists in send_trigger_events may still point to this proxy. The cleared collider
    // makes them skip the pair, and the erase below removes just the emptied slot.
    if (m->delivering) {
        p->collider = nullptr;
        m->graveyard.push_back(std::move(*it));
    }
    list.erase(it);
}

// detach_all empties the compound and the wheel list, leave_world takes the body and its joints
// out of Bullet, and only then can the proxy be freed. The colliders stay queued and look for a
// new owner at the next step.
void PhysicsWorld::drop(Rigidbody& rb) {
    BodyProxy* p = rb.m_proxy;
    if (!p) return;
    m->detach_all(*p);
    m->leave_world(*p);
    auto& list = m->bodies;
    auto it = std::find_if(list.begin(), list.end(), [p](auto& u) { return u.get() == p; });
    rb.m_proxy = nullptr;
    if (it != list.end()) list.erase(it);
}

void PhysicsWorld::drop(WheelCollider& w) {
    WheelProxy* p = w.m_proxy;
    if (!p) return;
    // The vehicle still holds the wheel until settle_bodies rebuilds it, which comes before the
    // vehicle is next updated.
    if (p->body) {
        erase_one(p->body->wheels, p);
        p->body->wheels_changed = true;
    }
    auto& list = m->wheels;
    auto it = std::find_if(list.begin(), list.end(), [p](auto& u) { return u.get() == p; });
    w.m_proxy = nullptr;
    if (it != list.end()) list.erase(it);
}

}  // namespace citybus
