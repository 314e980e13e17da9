/*
 * Switches the object's smoke with the engine and scales its rate with the throttle each fixed
 * step, looking for a controller while none is set.
 */
#include "platform/kits/vehicle/vehicle_exhaust.h"

#include "platform/kits/vehicle/vehicle_controller.h"
#include "platform/kits/vehicle/vehicle_light.h"
#include "platform/render/particle_emitter.h"

namespace citybus {

CITYBUS_COMPONENT(VehicleExhaust);

void VehicleExhaust::describe(Describe<VehicleExhaust>& d) {
    d.field("vehicle", &VehicleExhaust::vehicle)
        .field("idleRate", &VehicleExhaust::idleRate)
        .field("fullRate", &VehicleExhaust::fullRate);
}

void VehicleExhaust::FixedUpdate() {
    auto* smoke = get_component<ParticleEmitter>();
    if (!smoke) return;
    if (!vehicle) vehicle = vehicle_of(object());
    VehicleController* v = vehicle.get();
    smoke->emission = v && v->engineRunning;
    // Half throttle at the default rates gives 12 + 33 * 0.5 = 28.5; without a vehicle the rate
    // stays as it was.
    if (v) smoke->rate = idleRate + (fullRate - idleRate) * clamp01(v->throttleInput);
}

}  // namespace citybus
