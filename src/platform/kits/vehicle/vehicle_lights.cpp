/*
 * Passes the controller's low-beam flag on to a headlight group and a list of lights, touching
 * them only when the flag changes.
 */
#include "platform/kits/vehicle/vehicle_lights.h"

namespace citybus {

CITYBUS_COMPONENT(VehicleLights);

void VehicleLights::describe(Describe<VehicleLights>& d) {
    d.field("controller", &VehicleLights::controller)
        .field("headlights", &VehicleLights::headlights)
        .field("lights", &VehicleLights::lights)
        .field("intensity", &VehicleLights::intensity);
}

void VehicleLights::Start() {
    if (!controller) controller = get_component<VehicleController>();
}

void VehicleLights::FixedUpdate() {
    if (!controller) return;
    const bool on = controller->lowBeam;
    // m_lit starts false and would match an unlit beam, so m_applied forces the first pass and
    // lights configured as on still go dark.
    if (m_applied && on == m_lit) return;
    apply(on);
}

void VehicleLights::apply(bool on) {
    m_lit = on;
    m_applied = true;
    for (const Ref<Light>& l : lights)
        if (l) l->intensity = on ? intensity : 0;
    if (headlights) headlights->set_active(on);
}

}  // namespace citybus
