#pragma once
// A simulated body. The colliders on its object and below (down to the next Rigidbody) make up its
// shape; its WheelColliders make it a wheeled vehicle. The physics world steps it on the engine's
// fixed step and writes the result into the object's pose; a pose set by game code moves the body
// there (a teleport that keeps the velocity; teleport() also brings it to rest).

#include "platform/engine.h"
#include "platform/enum_field.h"
#include "platform/log.h"
#include "platform/math.h"

namespace citybus {

struct BodyProxy;

// The three holds the game puts on a body.
enum class RigidbodyConstraints : int {
    None = 0,            // free
    FreezePosition = 1,  // cannot translate on any axis, still turns
    FreezeAll = 2,       // does not move at all
};

template <>
struct FieldTraits<RigidbodyConstraints> : EnumFieldTraits<RigidbodyConstraints, 3> {
    static bool set(RigidbodyConstraints& v, const Value& x) {
        if (EnumFieldTraits::set(v, x)) return true;
        const int* i = std::get_if<int>(&x);
        log_line("Rigidbody: constraints " + (i ? std::to_string(*i) : std::string("of another kind")) +
                 " is not 0, 1 or 2; kept");
        return false;
    }
};

enum class ForceMode {
    Force,           // newtons, over the next step
    Acceleration,    // m/s², over the next step, whatever the mass
    Impulse,         // newton-seconds, at once
    VelocityChange,  // m/s, at once, whatever the mass
};

class Rigidbody : public Behaviour<Rigidbody> {
public:
    float mass = 1;            // kg
    bool isKinematic = false;  // moved only by game code; pushes others, is not pushed
    bool useGravity = true;
    float drag = 0;  // linear damping, 1/s
    float angularDrag = 0.05f;
    RigidbodyConstraints constraints = RigidbodyConstraints::None;
    Vec3 centerOfMass{0};  // local offset of the centre of mass from the object's origin

    static void describe(Describe<Rigidbody>& d);

    Rigidbody() = default;
    Rigidbody(const Rigidbody& other);
    ~Rigidbody() override;

    // World velocity of the centre of mass, m/s; angular velocity in rad/s about world axes. Held
    // bodies read zero on the held axes. Set before the body is in the world, they apply when it enters.
    Vec3 velocity() const;
    void set_velocity(const Vec3& v);
    Vec3 angular_velocity() const;
    void set_angular_velocity(const Vec3& w);
    // Velocity of a world point fixed to the body.
    Vec3 point_velocity(const Vec3& world_point) const;
    Vec3 world_center_of_mass() const;

    // Forces act in the next fixed step; impulses and velocity changes at once.
    void add_force(const Vec3& force, ForceMode mode = ForceMode::Force);
    void add_force_at_position(const Vec3& force, const Vec3& world_point, ForceMode mode = ForceMode::Force);
    void add_torque(const Vec3& torque, ForceMode mode = ForceMode::Force);

    // Moves the object (and the body) to a pose and brings it to rest there.
    void teleport(const Vec3& position, const Quat& rotation);

    // Whether the physics world simulates it (as of its last step).
    bool in_world() const;
    // At rest for two seconds, a body falls asleep and costs the world nothing until something touches
    // it, code pushes or moves it, or what it rests on goes or moves. One on wheels sleeps only while
    // none of them drives, and wakes when they are driven, braked, steered or sprung otherwise.
    bool sleeping() const;

    void OnEnable() final;
    void OnDisable() final;
    void OnDestroy() final;

private:
    friend class PhysicsWorld;
    friend struct PhysicsWorldImpl;
    // What was asked of the body before it entered the world.
    struct Pending {
        bool has_velocity = false, has_angular = false, at_rest = false;
        Vec3 velocity{0}, angular{0};
        Vec3 force{0}, torque{0};
    };
    BodyProxy* m_proxy = nullptr;
    bool m_queued = false;
    Pending m_pending;
};

}  // namespace citybus
