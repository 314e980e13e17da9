/*
 * Start replaces a wired carcode with the controller it finds and clears engineRunning once;
 * nothing here sets it again.
 */
#include "bus/carstop.h"

#include "platform/kits/vehicle/vehicle_controller.h"

namespace citybus {

CITYBUS_COMPONENT(carstop);

void carstop::describe(Describe<carstop>& d) { d.field("carcode", &carstop::carcode); }

void carstop::Start() {
    carcode = engine().find<VehicleController>();
    if (!carcode) {
        log_line("carstop: no bus in the scene");
        return;
    }
    carcode->engineRunning = false;
}

}  // namespace citybus
