/*
 * Ties a wheel component to the physics world. Enabling and disabling both queue the wheel there,
 * and destruction drops it. The getters read the proxy and the stored pose and hit, so their
 * answers depend on whether the wheel is in the world.
 */
#include "platform/physics/wheel_collider.h"

#include "platform/physics/physics_internal.h"

namespace citybus {

CITYBUS_COMPONENT(WheelCollider);

void WheelCollider::describe(Describe<WheelCollider>& d) {
    d.field("center", &WheelCollider::center)
        .field("radius", &WheelCollider::radius)
        .field("suspensionDistance", &WheelCollider::suspensionDistance)
        .field("spring", &WheelCollider::spring)
        .field("damper", &WheelCollider::damper)
        .field("frictionSlip", &WheelCollider::frictionSlip)
        .field("rollInfluence", &WheelCollider::rollInfluence)
        .field("motorTorque", &WheelCollider::motorTorque)
        .field("brakeTorque", &WheelCollider::brakeTorque)
        .field("steerAngle", &WheelCollider::steerAngle)
        .field("rpm", &WheelCollider::rpm)
        .field("isGrounded", &WheelCollider::isGrounded);
}

// Proxy, queue flag, pose, hit, rpm and isGrounded keep their defaults, so a copy never shares the
// original's place in the world.
WheelCollider::WheelCollider(const WheelCollider& o)
    : Behaviour<WheelCollider>(o),
      center(o.center),
      radius(o.radius),
      suspensionDistance(o.suspensionDistance),
      spring(o.spring),
      damper(o.damper),
      frictionSlip(o.frictionSlip),
      rollInfluence(o.rollInfluence),
      motorTorque(o.motorTorque),
      brakeTorque(o.brakeTorque),
      steerAngle(o.steerAngle) {}

WheelCollider::~WheelCollider() {
    // The engine or its physics system may already be gone at this point, so both are looked up
    // first.
    if (m_proxy && Engine::exists())
        if (auto* w = engine().find_system<PhysicsWorld>()) w->drop(*this);
}

void WheelCollider::get_world_pose(Vec3& position, Quat& rotation) const {
    if (m_has_pose && m_proxy && m_proxy->index >= 0) {
        position = m_pose_position;
        rotation = m_pose_rotation;
        return;
    }
    const SceneObject& o = object();
    rotation = o.rotation();
    // With no rotation, a zero center and a suspensionDistance of 0.3, an object at height 1 puts
    // the wheel at 0.7.
    position = o.position() + rotation * center - o.up() * suspensionDistance;
}

bool WheelCollider::get_ground_hit(WheelHit& hit) const {
    if (!isGrounded) return false;
    hit = m_hit;
    return true;
}

Rigidbody* WheelCollider::attached_rigidbody() const {
    return m_proxy && m_proxy->body ? m_proxy->body->rb : nullptr;
}

bool WheelCollider::in_world() const { return m_proxy && m_proxy->index >= 0; }

void WheelCollider::OnEnable() { physics().queue(*this); }

void WheelCollider::OnDisable() {
    physics().queue(*this);
    // m_hit keeps its old contents, so clearing this flag is what makes get_ground_hit() return
    // false.
    isGrounded = false;
    rpm = 0;
}

void WheelCollider::OnDestroy() {
    if (m_proxy) physics().drop(*this);
}

}  // namespace citybus
