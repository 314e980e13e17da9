/*
 * Gives game code one way to push, read and move a body whether or not it is in the Bullet world
 * yet. While the proxy is in the world, calls go straight to its Bullet body; otherwise
 * velocities, forces and plain torques are kept in m_pending, and the getters answer from there.
 * Enabling and disabling only queue the component, so entering or leaving the world is left to the
 * physics step.
 */
#include "platform/physics/rigidbody.h"

#include "platform/physics/physics_internal.h"

namespace citybus {

CITYBUS_COMPONENT(Rigidbody);

void Rigidbody::describe(Describe<Rigidbody>& d) {
    d.field("mass", &Rigidbody::mass)
        .field("isKinematic", &Rigidbody::isKinematic)
        .field("useGravity", &Rigidbody::useGravity)
        .field("drag", &Rigidbody::drag)
        .field("angularDrag", &Rigidbody::angularDrag)
        .field("constraints", &Rigidbody::constraints)
        .field("centerOfMass", &Rigidbody::centerOfMass);
}

// m_proxy and m_pending are left out on purpose: a copy must not share the source's Bullet body or
// inherit its waiting pushes.
Rigidbody::Rigidbody(const Rigidbody& o)
    : Behaviour<Rigidbody>(o),
      mass(o.mass),
      isKinematic(o.isKinematic),
      useGravity(o.useGravity),
      drag(o.drag),
      angularDrag(o.angularDrag),
      constraints(o.constraints),
      centerOfMass(o.centerOfMass) {}

// find_system is used because physics() would make a world during teardown, and the engine itself
// may already be gone.
Rigidbody::~Rigidbody() {
    if (m_proxy && Engine::exists())
        if (auto* w = engine().find_system<PhysicsWorld>()) w->drop(*this);
}

namespace {
// Null means "not in the world", even if a proxy exists, and sends callers down their pending
// path.
btRigidBody* body_of(const Rigidbody& rb, BodyProxy* p) { return p && p->in_world ? p->body.get() : nullptr; }
// A push or a new velocity wakes a sleeping body.
btRigidBody* awake_body_of(const Rigidbody& rb, BodyProxy* p) {
    btRigidBody* b = body_of(rb, p);
    if (b) b->activate();
    return b;
}
}  // namespace

bool Rigidbody::in_world() const { return m_proxy && m_proxy->in_world; }

bool Rigidbody::sleeping() const { return in_world() && !m_proxy->body->isActive(); }

Vec3 Rigidbody::velocity() const {
    if (btRigidBody* b = body_of(*this, m_proxy)) return to_vec(b->getLinearVelocity());
    return m_pending.has_velocity ? m_pending.velocity : Vec3(0);
}

void Rigidbody::set_velocity(const Vec3& v) {
    if (btRigidBody* b = awake_body_of(*this, m_proxy)) {
        bool held = m_proxy->constraints != RigidbodyConstraints::None;
        b->setLinearVelocity(held ? btVector3(0, 0, 0) : to_bt(v));
        return;
    }
    m_pending.has_velocity = true;
    m_pending.velocity = v;
}

Vec3 Rigidbody::angular_velocity() const {
    if (btRigidBody* b = body_of(*this, m_proxy)) return to_vec(b->getAngularVelocity());
    return m_pending.has_angular ? m_pending.angular : Vec3(0);
}

void Rigidbody::set_angular_velocity(const Vec3& w) {
    if (btRigidBody* b = awake_body_of(*this, m_proxy)) {
        // The angular factor scales each axis, so a factor of (0, 1, 0) turns a spin of (3, 2, 1)
        // into (0, 2, 0).
        b->setAngularVelocity(to_bt(w) * b->getAngularFactor());
        return;
    }
    m_pending.has_angular = true;
    m_pending.angular = w;
}

Vec3 Rigidbody::world_center_of_mass() const {
    if (btRigidBody* b = body_of(*this, m_proxy)) return to_vec(b->getCenterOfMassPosition());
    return object().position() + object().rotation() * centerOfMass;
}

Vec3 Rigidbody::point_velocity(const Vec3& world_point) const {
    // Adds the spin's share at the arm from the centre of mass: a spin of (0, 2, 0) at an arm of
    // (0, 0, 3) adds (6, 0, 0).
    return velocity() + glm::cross(angular_velocity(), world_point - world_center_of_mass());
}

void Rigidbody::add_force(const Vec3& f, ForceMode mode) {
    btRigidBody* b = awake_body_of(*this, m_proxy);
    // Keeps the impulse division below defined when mass is zero or negative.
    float m = mass > 0 ? mass : 1;
    switch (mode) {
        case ForceMode::Force:
        case ForceMode::Acceleration: {
            Vec3 force = mode == ForceMode::Acceleration ? f * m : f;
            if (b)
                b->applyCentralForce(to_bt(force));
            else
                m_pending.force += force;
            break;
        }
        case ForceMode::Impulse:
        case ForceMode::VelocityChange: {
            Vec3 dv = mode == ForceMode::Impulse ? f / m : f;
            // Going through velocity() makes pushes add up both in and out of the world: at mass
            // 1000, two impulses of 500 give 0.5, then 1.
            set_velocity(velocity() + dv);
            break;
        }
    }
}

void Rigidbody::add_force_at_position(const Vec3& f, const Vec3& world_point, ForceMode mode) {
    Vec3 arm = world_point - world_center_of_mass();
    add_force(f, mode);
    add_torque(glm::cross(arm, f), mode);
}

void Rigidbody::add_torque(const Vec3& t, ForceMode mode) {
    btRigidBody* b = awake_body_of(*this, m_proxy);
    switch (mode) {
        case ForceMode::Force:
            if (b)
                b->applyTorque(to_bt(t));
            else
                m_pending.torque += t;
            break;
        case ForceMode::Acceleration:
            // Inverting the world inverse inertia gives the inertia tensor, which turns an angular
            // acceleration into the torque that causes it.
            if (b) b->applyTorque(b->getInvInertiaTensorWorld().inverse() * to_bt(t));
            break;
        case ForceMode::Impulse:
            if (b) b->applyTorqueImpulse(to_bt(t));
            break;
        case ForceMode::VelocityChange:
            set_angular_velocity(angular_velocity() + t);
            break;
    }
}

void Rigidbody::teleport(const Vec3& position, const Quat& rotation) {
    object().set_pose(position, rotation);
    // Motion asked for before the move is forgotten; a velocity meant for the new place must be
    // set after this call.
    m_pending.has_velocity = m_pending.has_angular = false;
    m_pending.force = m_pending.torque = Vec3(0);
    if (m_proxy && m_proxy->in_world) {
        if (auto* w = engine().find_system<PhysicsWorld>()) w->impl().teleport(*m_proxy, true);
    } else {
        m_pending.at_rest = true;
    }
}

void Rigidbody::OnEnable() { physics().queue(*this); }

// Same call as OnEnable: the world reads the active flag at its next step, so a quick off and on
// cancels out.
void Rigidbody::OnDisable() { physics().queue(*this); }

void Rigidbody::OnDestroy() {
    if (m_proxy) physics().drop(*this);
}

}  // namespace citybus
