#pragma once
// A wheel on a Rigidbody (on its object or a parent): a ray-cast wheel with a suspension, driven and
// braked by torque and steered by angle. Its object's position (plus center) is the top of the
// suspension; with the spring at rest the wheel's centre hangs suspensionDistance below it, so the
// suspension distance sets the ride height. Written by the physics world after each step: rpm,
// isGrounded and the wheel's world pose for drawing.

#include "platform/engine.h"
#include "platform/math.h"

namespace citybus {

class Rigidbody;
class Collider;
struct WheelProxy;

struct WheelHit {
    Vec3 point{0};
    Vec3 normal{0, 1, 0};
    Collider* collider = nullptr;  // what the wheel stands on, if it is a collider of the world
};

class WheelCollider : public Behaviour<WheelCollider> {
public:
    Vec3 center{0};
    float radius = 0.5f;
    float suspensionDistance = 0.3f;  // rest length of the suspension, m; may change while driving
    float spring = 35000;             // N/m
    float damper = 4500;              // N·s/m
    float frictionSlip = 1.5f;        // grip: the most the tyre passes on, as a share of its load
    float rollInfluence = 0.1f;       // how much of the side force rolls the body (0..1)
    float motorTorque = 0;            // N·m, + drives forward
    float brakeTorque = 0;            // N·m
    float steerAngle = 0;             // degrees, + turns right
    float rpm = 0;                    // written by the physics world
    bool isGrounded = false;          // written by the physics world

    static void describe(Describe<WheelCollider>& d);

    WheelCollider() = default;
    WheelCollider(const WheelCollider& other);
    ~WheelCollider() override;

    // Where the wheel is drawn: its centre, turned by steering and rolling. Before the first step, the
    // rest position under the object.
    void get_world_pose(Vec3& position, Quat& rotation) const;
    // Length of the suspension now (0 .. suspensionDistance and a little more when pressed down).
    float suspension_length() const { return m_suspension_length; }
    bool get_ground_hit(WheelHit& hit) const;
    Rigidbody* attached_rigidbody() const;
    bool in_world() const;

    void OnEnable() final;
    void OnDisable() final;
    void OnDestroy() final;

private:
    friend class PhysicsWorld;
    friend struct PhysicsWorldImpl;
    WheelProxy* m_proxy = nullptr;
    bool m_queued = false;
    bool m_has_pose = false;
    Vec3 m_pose_position{0};
    Quat m_pose_rotation{1, 0, 0, 0};
    float m_suspension_length = 0;
    WheelHit m_hit;
};

}  // namespace citybus
