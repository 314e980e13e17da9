/*
 * Copies the vehicle's steering input to the driver figure's animator every physics step. Start
 * takes the controller from its own object, replacing whatever carcode was wired to.
 */
#include "missions/driver.h"

#include "platform/kits/vehicle/vehicle_controller.h"

namespace citybus {

CITYBUS_COMPONENT(Driver);

void Driver::describe(Describe<Driver>& d) {
    d.field("Driveranimator", &Driver::Driveranimator).field("carcode", &Driver::carcode);
}

void Driver::Start() {
    carcode = get_component<VehicleController>();
    if (!carcode) log_line("Driver: no VehicleController on " + object().name());
}

void Driver::FixedUpdate() {
    if (carcode && Driveranimator) Driveranimator->set_float("steer", carcode->steerInput);
}

}  // namespace citybus
