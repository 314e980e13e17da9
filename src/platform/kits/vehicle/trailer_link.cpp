/*
 * Couples a trailer to a vehicle whose hitch comes within reach, and lets it go again. While free,
 * a fixed step compares the two coupling points in world space and, on a match, creates the joint,
 * stores the vehicle and tells its cameras. While attached, a step just checks that the joint
 * still exists. detach() undoes all of this and also runs when the component is disabled.
 */
#include "platform/kits/vehicle/trailer_link.h"

#include "platform/kits/vehicle/vehicle_camera.h"
#include "platform/kits/vehicle/vehicle_controller.h"
#include "platform/physics/rigidbody.h"

namespace citybus {

CITYBUS_COMPONENT(TrailerLink);

void TrailerLink::describe(Describe<TrailerLink>& d) {
    d.field("attached", &TrailerLink::attached)
        .field("hitchPoint", &TrailerLink::hitchPoint)
        .field("attachDistance", &TrailerLink::attachDistance)
        .field("vehicle", &TrailerLink::vehicle)
        .op("detach", &TrailerLink::detach);
}

void TrailerLink::tell_cameras(bool on) {
    VehicleController* v = vehicle.get();
    if (!v) return;
    for (VehicleCamera* cam : engine().find_all<VehicleCamera>())
        if (cam->followed() == &v->object()) cam->trailerAttached = on;
}

void TrailerLink::detach() {
    if (m_joint) physics().disconnect(m_joint);
    m_joint = 0;
    // The cameras are told before vehicle is cleared, because tell_cameras() finds them through
    // it.
    if (attached) tell_cameras(false);
    attached = false;
    vehicle = nullptr;
}

void TrailerLink::OnDisable() { detach(); }

void TrailerLink::FixedUpdate() {
    PhysicsWorld& world = physics();
    if (attached) {
        // The joint goes when either body leaves the world.
        if (m_joint && !world.connected(m_joint)) detach();
        return;
    }
    Rigidbody* own = get_component<Rigidbody>();
    if (!own || !own->in_world()) return;
    Vec3 coupling = object().transform_point(hitchPoint);
    for (VehicleController* v : engine().find_all<VehicleController>()) {
        Rigidbody* rb = v->rigidbody();
        if (!v->live() || !rb || rb == own || !rb->in_world()) continue;
        Vec3 hitch = v->object().transform_point(v->hitchPoint);
        // forward_speed() is in km/h and negative when backing, so a bus at -3 may couple while
        // one driving forward at 2 is passed over.
        if (distance(hitch, coupling) > attachDistance || v->forward_speed() > 0.5f) continue;
        // Joined where the trailer's coupling is now, so the hitch does not jerk the two together.
        m_joint = world.connect(*rb, v->object().inverse_transform_point(coupling), *own, hitchPoint);
        // No joint was made: attached stays false, so the next fixed step tries again.
        if (!m_joint) return;
        attached = true;
        vehicle = v;
        tell_cameras(true);
        return;
    }
}

}  // namespace citybus
