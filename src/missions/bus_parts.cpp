/*
 * Looks up the bus's parts for the mission components and switches its cameras, body constraints
 * and engine. The lookups accept a null bus and return null, so callers must check the result.
 */
#include "missions/bus_parts.h"

#include "missions/door_open.h"
#include "platform/kits/vehicle/vehicle_controller.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/camera.h"

namespace citybus {

bool is_bus_body(const Collider& other) { return other.object().name() == kBusBody; }

// Only the Camera component is switched; the object itself stays active or inactive as it was.
void camera_on(const Ref<SceneObject>& camera, bool on) {
    if (!camera) return;
    if (auto* c = camera->get_component<Camera>()) c->set_enabled(on);
}

DoorOpen* bus_door(SceneObject* bus) {
    if (!bus) return nullptr;
    auto* door = bus->get_component_in_children<DoorOpen>(true);
    if (!door) log_line("bus " + bus->name() + " has no DoorOpen");
    return door;
}

VehicleController* bus_controller(SceneObject* bus) {
    if (!bus) return nullptr;
    auto* c = bus->get_component_in_children<VehicleController>(true);
    if (!c) log_line("bus " + bus->name() + " has no VehicleController");
    return c;
}

void hold_body(SceneObject* body, RigidbodyConstraints constraints) {
    if (!body) return;
    // The new constraints replace the old ones entirely rather than adding to them.
    if (auto* rb = body->get_component<Rigidbody>())
        rb->constraints = constraints;
    else
        log_line(body->name() + " has no Rigidbody to hold");
}

void restart_engine(SceneObject* bus) {
    if (auto* c = bus_controller(bus)) {
        c->startOrStopEngine();
        // Set after the call, so the flag ends up true whatever the start sequence left in it.
        c->engineRunning = true;
    }
}

}  // namespace citybus
